// The world position over a real store: sizes, the last world, worlds past the authored
// levels, and the records read from content files.

#include "game/world/world_controller.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/flow/settings.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_model.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

namespace {

using stumbrix::WorldController;
using stumbrix::WorldStylingModel;

// Builds a world that differs from the defaults only in its title and in whether a second
// playthrough offers it.
WorldStylingModel World(std::string title, bool again = true) {
    WorldStylingModel w;
    w.title = std::move(title);
    w.includeOnSecondPlaythrough = again;
    return w;
}

class WorldControllerTest : public ::testing::Test {
protected:
    WorldControllerTest() : store(folder / "prefs.sqlite3"), container(world) {
        // Signals and the store are set up before Start, because the data model is not lazy and is
        // created there.
        container.Signals().Declare<corvane::SaveDataSignal>();
        container.Signals().Declare<corvane::ClearDataSignal>();
        container.Bind<platform::PreferenceStore>().FromInstance(store);
        container.Bind<corvane::DataModel>().AsSingle().NonLazy();
        container.Start();
        // Progress counts from the first level, so no level stands outside the worlds unless a
        // test changes this.
        settings.showWorldProgressFromLevel = 1;
    }
    corvane::DataModel& data() { return container.Resolve<corvane::DataModel>(); }
    // Sizes go into the settings before Configure reads them. With authoredLevels left at 0 the
    // sizes hold as given, without being cut to a level list.
    WorldController& Make(std::vector<int> sizes, std::vector<WorldStylingModel> worlds,
                          int authoredLevels = 0) {
        settings.levelsPerWorld = std::move(sizes);
        auto* c = world.CreateObject("Worlds")->AddComponent<WorldController>();
        c->Configure(settings, data(), std::move(worlds), authoredLevels);
        return *c;
    }

    // Members are built in this order: the store opens a file in folder, and the container is
    // constructed from world.
    TempFolder folder;
    platform::PreferenceStore store;
    platform::World world;
    platform::di::Container container;
    stumbrix::Settings settings;
};

TEST_F(WorldControllerTest, WinsMoveThroughTheWorldsAndTheLastWorldWrapsToTheFirstAgain) {
    auto& worlds = Make({2, 3}, {World("A", false), World("B"), World("C")});
    // Before each win: index, completed, last of its world. The third world has no size of its
    // own and takes the last entry (3); past it comes the first world offered again (B).
    struct Step {
        int index, completed;
        bool last;
    } steps[] = {{0, 0, false}, {0, 1, true},  {1, 0, false}, {1, 1, false}, {1, 2, true},
                 {2, 0, false}, {2, 1, false}, {2, 2, true},  {1, 0, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(worlds.WorldIndex(), s.index);
        EXPECT_EQ(worlds.LevelsCompletedSinceNewWorld(), s.completed);
        EXPECT_EQ(worlds.IsLastLevelOfWorld(), s.last) << "index " << s.index;
        if (s.index == 2) {
            EXPECT_FALSE(worlds.HasNewWorlds());
            EXPECT_FALSE(worlds.ShowWorldProgression()) << "no bar in the last world";
            EXPECT_EQ(worlds.NextWorldStyle().title, "B");
        }
        worlds.TryIncreaseProgress();
    }
    EXPECT_EQ(worlds.CurrentWorldStyle().title, "B");
    EXPECT_TRUE(worlds.HasNewWorlds());
    EXPECT_EQ(data().WorldIndex(), 1) << "stored through the data model";
}

TEST_F(WorldControllerTest, TheBarShowsOnlyBetweenTheFirstAndTheLastWorld) {
    // The single size of 1 serves all three worlds, so one win moves on to the second, which is
    // neither first nor last.
    auto& worlds = Make({1}, {World("A"), World("B"), World("C")});
    EXPECT_FALSE(worlds.ShowWorldProgression());
    EXPECT_FALSE(worlds.ShowWorldInMainMenu());
    worlds.TryIncreaseProgress();
    EXPECT_TRUE(worlds.ShowWorldProgression());
    EXPECT_TRUE(worlds.ShowWorldInMainMenu());
}

TEST_F(WorldControllerTest, PastTheLastWorldTheNextIsTheFirstOfferedAgain) {
    auto& worlds = Make({1}, {World("A", false), World("B"), World("C")});
    // In the first world the next one is simply the one that follows it.
    EXPECT_EQ(worlds.NextWorldStyle().title, "B");
    data().SetWorldIndex(2);
    EXPECT_EQ(worlds.CurrentWorldStyle().title, "C");
    // Index 2 is the last world, so the search starts again from the front, skips A because of its
    // flag and finds B.
    EXPECT_EQ(worlds.NextWorldStyle().title, "B") << "A is not offered on a second playthrough";
    data().SetWorldIndex(-1);
    EXPECT_EQ(worlds.CurrentWorldStyle().title, "C") << "a negative index loops to the last";
}

// A damaged store may hold any index: far past the list it reads as its looped position, with
// no overflow (the sanitizer build) and no walk over millions of worlds.
TEST_F(WorldControllerTest, AnIndexFarPastTheListLoopsWithoutOverflow) {
    auto& worlds = Make({3, 4}, {World("A", false), World("B"), World("C")}, 5);
    for (int stored : {2147483647, 2147483646, 400000000}) {
        SCOPED_TRACE(stored);
        data().SetWorldIndex(stored);
        const char* current = stored % 3 == 0 ? "A" : stored % 3 == 1 ? "B" : "C";
        EXPECT_EQ(worlds.CurrentWorldStyle().title, current);
        EXPECT_EQ(worlds.NextWorldStyle().title, stored % 3 == 1 ? "C" : "B");
        EXPECT_EQ(worlds.LevelsInCurrentWorld(), 4);
        EXPECT_FALSE(worlds.HasNewWorlds());
        data().SetLevelsCompletedSinceNewWorld(0);
        for (int win = 0; win < 4; ++win) worlds.TryIncreaseProgress();
        EXPECT_EQ(worlds.WorldIndex(), stored % 3 == 1 ? 2 : 1) << "completes onto the next world";
        EXPECT_EQ(worlds.LevelsCompletedSinceNewWorld(), 0);
    }
}

TEST_F(WorldControllerTest, AWorldIsJudgedOnTheLevelsThatExist) {
    // Five authored levels over worlds of 3 and 4: the second world ends with level 5; the
    // third lies past the list (only replays reach it) and keeps its size.
    auto& worlds = Make({3, 4, 4}, {World("A"), World("B"), World("C"), World("D")}, 5);
    // Of the five levels three belong to the first world, which leaves 5 - 3 = 2 for the second
    // instead of its 4.
    EXPECT_EQ(worlds.LevelsInWorld(0), 3);
    EXPECT_EQ(worlds.LevelsInWorld(1), 2);
    EXPECT_EQ(worlds.LevelsInWorld(2), 4);
    // Three wins close the first world and the fourth counts in the second, leaving one of its two
    // levels.
    for (int i = 0; i < 4; ++i) worlds.TryIncreaseProgress();
    EXPECT_EQ(worlds.WorldIndex(), 1);
    EXPECT_TRUE(worlds.IsLastLevelOfWorld()) << "the fifth level closes the second world";
    worlds.TryIncreaseProgress();
    EXPECT_EQ(worlds.WorldIndex(), 2);
    EXPECT_EQ(worlds.LevelsCompletedSinceNewWorld(), 0);
}

TEST_F(WorldControllerTest, LevelsBeforeProgressCountsBelongToNoWorld) {
    settings.showWorldProgressFromLevel = 3;  // the two tutorials stand outside the worlds
    auto& worlds = Make({3, 4}, {World("A"), World("B"), World("C")}, 7);
    EXPECT_EQ(worlds.LevelsInWorld(0), 3);
    // Two of the seven levels come before progress counts, which leaves five: three for the first
    // world and two, not four, for the second.
    EXPECT_EQ(worlds.LevelsInWorld(1), 2);
}

TEST(WorldStylingModelTest, RecordsReadFromContentAndBrokenOnesFallBackToAPlainWorld) {
    TempFolder folder;
    platform::World world;
    world.MakeCurrent();
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(folder / "good.json")
            << R"({"title": "Beach", "groundColor": "#F6DDAA", "props": ["world/palm"],
                  "palette": {"water": "#2FCFC8"}, "includeOnSecondPlaythrough": false})";
        std::ofstream(folder / "broken.json") << R"({"title": "Oops", "groundColor": 7})";
    }
    // The path is given without an extension; the loader adds .json itself.
    auto good = stumbrix::LoadWorldStyle((folder / "good").string());
    EXPECT_EQ(good.title, "Beach");
    EXPECT_EQ(good.groundColor, platform::Color::FromHex("#F6DDAA"));
    ASSERT_EQ(good.props.size(), 2u) << "one template is used twice: the pool takes a second";
    EXPECT_EQ(good.palette.at("water"), platform::Color::FromHex("#2FCFC8"));
    EXPECT_FALSE(good.includeOnSecondPlaythrough);

    std::vector<std::string> errors;
    int sink = platform::Log::AddSink([&](platform::LogLevel level, const std::string& line) {
        // Only errors are collected, so other log lines cannot change the count below.
        if (level == platform::LogLevel::Error) errors.push_back(line);
    });
    // Neither a malformed record nor an absent file throws: each gives a usable world and logs one
    // error.
    auto broken = stumbrix::LoadWorldStyle((folder / "broken").string());
    auto missing = stumbrix::LoadWorldStyle((folder / "missing").string());
    platform::Log::RemoveSink(sink);
    EXPECT_EQ(broken.title, "broken") << "titled after its file";
    EXPECT_EQ(missing.title, "missing");
    ASSERT_EQ(errors.size(), 2u);
    // The broken record was loaded first, so its message is first; it must name both the file and
    // the field at fault.
    EXPECT_NE(errors[0].find("broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("groundColor"), std::string::npos) << errors[0];
}

TEST(WorldStylingModelTest, DamagedRecordsNameTheFileAndThePlace) {
    TempFolder folder;
    platform::World world;
    world.MakeCurrent();
    struct Case {
        const char* name;
        const char* text;
        const char* title;   // the title the world gets
        const char* logged;  // in the error, besides the file's name
    };
    // The expected title shows how much of a record was kept. Where it equals the file name the
    // whole record was dropped for a plain world; only huge keeps its own title, because just the
    // one field is refused: 1e300 is far above the largest float, about 3.4e38.
    const Case cases[] = {
        // Cut short: a plain world titled after its file.
        {"cut", "{\"title\": \"Cut\",\n \"fogEnd\": ", "cut", "line 2"},
        // A number no float holds: that field is left at its default, the rest is read.
        {"huge", R"({"title": "Huge", "fogEnd": 1e300})", "Huge", "fogEnd is 1e+300"},
        // A colour that is not one read as white before, without a word: now a plain world.
        {"notHex", R"({"title": "Grey", "skyTop": "#GG0000"})", "notHex", "skyTop"},
        {"wordsInColour", R"({"title": "Grey", "palette": {"water": [0.1, "blue", 1]}})",
         "wordsInColour", "water"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure reported in this pass.
        SCOPED_TRACE(c.name);
        std::ofstream(folder / (std::string(c.name) + ".json")) << c.text;
        // A fresh capture for each case, so an error logged by an earlier one cannot satisfy the
        // checks.
        platform::LogCapture log;
        auto style = stumbrix::LoadWorldStyle((folder / c.name).string());
        EXPECT_EQ(style.title, c.title);
        // Holds for each case: the number is cut off, out of range or not given, so the default
        // must remain.
        EXPECT_EQ(style.fogEnd, stumbrix::WorldStylingModel{}.fogEnd);
        EXPECT_TRUE(log.Contains(std::string(c.name) + ".json", platform::LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.logged, platform::LogLevel::Error));
    }
}

}  // namespace
