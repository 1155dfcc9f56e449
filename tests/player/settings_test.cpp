/*
 * Checks how settings are read from JSON and what happens to input that cannot be used.
 * SettingsFromJson lays a document over a base record: a bad value costs one logged error and
 * leaves that field at the base's value. For whole files there are two policies, since
 * TryLoadSettings returns nothing and fills in an error text, while LoadSettings logs and returns
 * the base. Log captures are created before the call under test so that they see its messages.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/flow/settings.h"
#include "platform/core/log.h"

using namespace stumbrix;

namespace {

TEST(SettingsTest, TheAuthoredFileReadsWithoutErrors) {
    platform::LogCapture log;
    Settings s = LoadDefaultSettings();
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    // Only the sign is checked, so these numbers can be tuned freely as long as they stay above
    // zero.
    EXPECT_GT(s.footZ.X(), 0);
    EXPECT_GT(s.maxStepSize, 0);
    EXPECT_GT(s.staggerTimeoutDuration, 0);
    EXPECT_TRUE(s.HasBodyPartDeath(platform::BodyPartGroup::Head));
    EXPECT_EQ(s.playerControllerTemplate, "player");
    EXPECT_EQ(s.levelStartZoomCurveShort, platform::Ease::OutCubic);
}

// Constructs the record directly, without reading a file, so these are the values a field has
// before any document is applied.
TEST(SettingsTest, DefaultsMatchTheFreshRecord) {
    Settings s;
    EXPECT_EQ(s.showExtendedSkipAfterRetries, 6);
    EXPECT_EQ(s.showMinimizedSkipAfterRetries, 1);
    EXPECT_EQ(s.resetTriesAfterIgnores, 2);
    EXPECT_FALSE(s.enableBlood);
}

TEST(SettingsTest, BadValuesAreLoggedAndKeepTheirDefaults) {
    struct Case {
        const char* doc;
        const char* field;
    };
    // Each document holds one bad value, which is why exactly one error is expected per case. They
    // cover a wrong type, an unknown name, a malformed colour, a short vector and a fraction where
    // a whole number is needed.
    const Case cases[] = {
        {R"({"maxStepSize": "long"})", "maxStepSize"},
        {R"({"bodyPartDeath": ["Head", "Tentacle"]})", "bodyPartDeath"},
        {R"({"footZ": {"curve": 5}})", "footZ"},
        {R"({"finishColor1": "#12"})", "finishColor1"},
        {R"({"footRaycastOffset": [1, 2]})", "footRaycastOffset"},
        {R"({"levelStartZoomCurveShort": "Wobbly"})", "levelStartZoomCurveShort"},
        {R"({"propCount": 2.5})", "propCount"},
        {R"({"cameraModel": {"updateMode": "Sometimes"}})", "cameraModel"},
    };
    Settings base;
    base.maxStepSize = 0.4f;
    // A list is taken whole or not at all: Head is valid, yet Tentacle beside it makes the result
    // stay at Spine alone.
    base.bodyPartDeath = {platform::BodyPartGroup::Spine};
    for (const Case& c : cases) {
        platform::LogCapture log;
        Settings s = SettingsFromJson(nlohmann::json::parse(c.doc), base);
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << c.doc;
        EXPECT_TRUE(log.Contains(c.field)) << c.doc;
        EXPECT_FLOAT_EQ(s.maxStepSize, 0.4f);
        EXPECT_EQ(s.bodyPartDeath, base.bodyPartDeath);
        // 2.5 is refused, not cut down to 2, so the count stays at the fresh record's 0.
        EXPECT_EQ(s.propCount, 0);
    }
}

// Values of the right kind but out of all reason are reported with their field and file and
// replaced by the default: a duration that would hold a screen for ever, a fraction beyond 1.
TEST(SettingsTest, OutOfRangeValuesAreReportedWithFieldAndFileAndKeepTheirDefaults) {
    struct Case {
        const char* doc;
        const char* field;
    };
    // Every value here has the right JSON type and fails on size alone. 100000000000 does not fit
    // in 32 bits, so it must be judged before any narrowing, and the single 0 in levelsPerWorld
    // rejects the whole list.
    const Case cases[] = {
        {R"({"staggerTimeoutDuration": 1e30})", "staggerTimeoutDuration"},
        {R"({"showWorldProgressDuration": 86400})", "showWorldProgressDuration"},
        {R"({"delayAfterCollectCurrency": -1})", "delayAfterCollectCurrency"},
        {R"({"minStepProgressPerTouch": 3})", "minStepProgressPerTouch"},
        {R"({"maxStepSize": 1e12})", "maxStepSize"},
        {R"({"cameraModel": {"smoothTime": 1e9}})", "smoothTime"},
        {R"({"footRaycastOffset": [0, 1e20, 0]})", "footRaycastOffset"},
        {R"({"propCount": -4})", "propCount"},
        {R"({"propCount": 100000000000})", "propCount"},
        {R"({"levelsPerWorld": [3, 0, 3]})", "levelsPerWorld"},
    };
    Settings base;
    base.staggerTimeoutDuration = 2;
    base.showWorldProgressDuration = 2;
    base.delayAfterCollectCurrency = 0.5f;
    base.minStepProgressPerTouch = 0.6f;
    base.maxStepSize = 0.45f;
    base.cameraModel.smoothTime = 0.2f;
    base.propCount = 4;
    base.levelsPerWorld = {3, 3, 3};
    for (const Case& c : cases) {
        platform::LogCapture log;
        Settings s = SettingsFromJson(nlohmann::json::parse(c.doc), base, "content/settings.json");
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << c.doc;
        // The closing quote and file name are part of the match. For the nested camera value the
        // quoted name must be the inner key, smoothTime.
        EXPECT_TRUE(log.Contains(std::string("\"") + c.field + "\" in content/settings.json"))
            << c.doc;
        // All fields are compared for each case, so a refused value may not disturb its neighbours
        // either.
        EXPECT_EQ(s.staggerTimeoutDuration, 2) << c.doc;
        EXPECT_EQ(s.showWorldProgressDuration, 2);
        EXPECT_EQ(s.delayAfterCollectCurrency, 0.5f);
        EXPECT_EQ(s.minStepProgressPerTouch, 0.6f);
        EXPECT_EQ(s.maxStepSize, 0.45f);
        EXPECT_EQ(s.cameraModel.smoothTime, 0.2f);
        EXPECT_EQ(s.footRaycastOffset.y, 0);
        EXPECT_EQ(s.propCount, 4);
        EXPECT_EQ(s.levelsPerWorld, (std::vector<int>{3, 3, 3}));
    }
}

// A file the game cannot take its settings from at all is an error to stop on, with its name.
TEST(SettingsTest, AnUnreadableEmptyOrWrongTypedFileIsRefusedByName) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stx-settings-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place and returns the same buffer, so the
    // pattern has to be a writable string.
    const std::filesystem::path folder = mkdtemp(pattern.data());
    // An empty object is valid JSON but is refused as well, like the array, the bare string and
    // the cut-off document.
    for (const char* text : {"", "[1, 2, 3]", "{}", "\"settings\"", "{\"maxStepSize\": "}) {
        const auto file = folder / "settings.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load. Opening it again truncates what the previous round wrote.
        std::ofstream(file) << text;
        std::string error;
        platform::LogCapture log;
        EXPECT_FALSE(TryLoadSettings(file.string(), error).has_value()) << text;
        EXPECT_NE(error.find(file.string()), std::string::npos) << text << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(TryLoadSettings((folder / "missing.json").string(), error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

TEST(SettingsTest, AMissingOrBrokenFileGivesTheBase) {
    Settings base;
    base.footToRootHeight = 0.9f;
    platform::LogCapture log;
    Settings s = LoadSettings("/nonexistent/settings.json", base);
    EXPECT_FLOAT_EQ(s.footToRootHeight, 0.9f);
    // Counted before the next call, so only the error from the missing file is included.
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(SettingsFromJson(nlohmann::json::array(), base).footToRootHeight, 0.9f);
}

}  // namespace
