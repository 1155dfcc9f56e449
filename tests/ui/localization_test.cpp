/*
 * Loads small language files from a temporary folder and checks which text comes back and what is
 * logged on the way. The fixture writes the files and points its Localization at them before a
 * test body runs, and its log capture lets a test count warnings and errors next to the returned
 * values. The last two tests do without the fixture: one feeds patterns straight to Format, the
 * other asks a Localization with no folder set for texts of the game's screens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/localization/localization.h"
#include "store/temp_folder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class LocalizationTables : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempFolder("stx-loc");
        Write("en.json", R"({"language": "en", "texts": {"WinScreen/Title": "Level {0} done!",
                             "Only/English": "Hello"}})");
        Write("fr.json", R"({"texts": {"WinScreen/Title": "Niveau {0} !"}})");
        // Cut off after a comma, so this is not valid JSON; the test of broken files selects it as
        // language xx.
        Write("xx.json", R"({"texts": {"A": "b", )");
        loc.SetDirectory(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& body) {
        std::ofstream(dir / name) << body;
    }
    fs::path dir;
    Localization loc;
    // A member, so it already listens while SetUp runs; the first test's count of zero covers that
    // too.
    LogCapture log;
};

TEST_F(LocalizationTables, FindsTextsAndFormatsThem) {
    EXPECT_EQ(loc.Get("WinScreen/Title").value_or(""), "Level {0} done!");
    EXPECT_EQ(loc.GetFormatted("WinScreen/Title", {"7"}).value_or(""), "Level 7 done!");
    EXPECT_EQ(loc.Count("en"), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(LocalizationTables, AMissingKeyGivesNothingAndOneWarning) {
    EXPECT_FALSE(loc.Get("Nope/Missing"));
    EXPECT_FALSE(loc.Get("Nope/Missing"));
    EXPECT_FALSE(loc.GetFormatted("Nope/Missing", {"1"}));
    // Three lookups of the key, one of them through GetFormatted, share a single warning; the
    // second key below gets its own, so the limit is per key.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Nope/Missing", LogLevel::Warning));
    EXPECT_FALSE(loc.Get("Other/Missing"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(LocalizationTables, OtherLanguagesFallBackToEnglish) {
    loc.SetLanguage("fr");
    EXPECT_EQ(loc.Get("WinScreen/Title").value_or(""), "Niveau {0} !");
    EXPECT_EQ(loc.Get("Only/English").value_or(""), "Hello");
    // A text found through the fallback is still reported as a warning, though Get returns it.
    EXPECT_TRUE(log.Contains("Only/English", LogLevel::Warning));
    EXPECT_TRUE(loc.Has("Only/English"));
}

TEST_F(LocalizationTables, MissingOrBrokenFilesLogAnErrorAndActEmpty) {
    struct Case {
        const char* language;
        const char* logged;
    };
    for (Case c : {Case{"de", "No language file"}, Case{"xx", "Broken language file"},
                   Case{"../en", "Not a language code"}}) {
        log.Clear();
        loc.SetLanguage(c.language);
        EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error)) << c.language;
        EXPECT_EQ(loc.Count(c.language), 0);
        // English still answers behind the empty table.
        EXPECT_EQ(loc.Get("Only/English").value_or(""), "Hello");
    }
    Localization elsewhere;
    elsewhere.SetDirectory((dir / "nothing_here").string());
    log.Clear();
    EXPECT_FALSE(elsewhere.Get("WinScreen/Title"));
    EXPECT_TRUE(log.Contains("No language file", LogLevel::Error));
}

TEST_F(LocalizationTables, NonTextEntriesAreLeftOut) {
    loc.LoadFromJson("en", nlohmann::json::parse(R"({"texts": {"A": "a", "B": 3, "C": null}})"));
    // Two of the three entries are dropped with an error apiece, and the two texts of en.json are
    // not counted in either: 1, not 3.
    EXPECT_EQ(loc.Count("en"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(LocalizationFormat, ReplacesNumberedPlaceholders) {
    const std::tuple<const char*, std::vector<std::string>, const char*> cases[] = {
        {"Level {0}", {"3"}, "Level 3"},
        {"{1} of {0}", {"a", "b"}, "b of a"},
        {"{0}% unlocked", {"50"}, "50% unlocked"},
        {"{{0}} stays", {"x"}, "{0} stays"},
        {"{5} has no argument", {"x"}, "{5} has no argument"},
        {"{name} is not a number", {"x"}, "{name} is not a number"},
        {"open {0", {"x"}, "open {0"},
    };
    for (auto& [pattern, args, expected] : cases) {
        std::string out;
        // The arguments go in as a braced list whose length is fixed when compiled, hence a branch
        // per length. A row must hold one or two arguments: an empty one would read past the
        // vector's end, a third would be ignored.
        if (args.size() == 1)
            out = Localization::Format(pattern, {args[0]});
        else
            out = Localization::Format(pattern, {args[0], args[1]});
        EXPECT_EQ(out, expected) << pattern;
    }
}

TEST(LocalizationContent, EnglishHasEveryScreenText) {
    Localization loc;
    LogCapture log;
    for (const char* key :
         {"GameplayScreen/Level", "WinScreen/Title", "WinScreen/NextLevel", "WinScreen/NextWorld",
          "WinScreen/WorldCompleted", "WinScreen/NewCharacter", "WinScreen/Unlocked",
          "UltimateCharacterScreen/NewCharacter", "Objectives/Tutorial_Tap",
          "Objectives/Tutorial_Hold", "Objectives/Gap_And_Ramp", "Notifications/Title1",
          "Notifications/Message1", "Skins/Male_Police_Skin", "Skins/Male_Astronaut_Skin"})
        EXPECT_TRUE(loc.Get(key)) << key;
    // Texts with a placeholder keep it.
    for (const char* key : {"GameplayScreen/Level", "WinScreen/Title", "WinScreen/WorldCompleted",
                            "WinScreen/Unlocked"})
        EXPECT_NE(loc.Get(key).value_or("").find("{0}"), std::string::npos) << key;
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

}  // namespace
