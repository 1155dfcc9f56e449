#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/settings.h"
#include "platform/core/log.h"

using namespace stumbrix;

namespace {

TEST(SettingsTest, TheAuthoredFileReadsWithoutErrors) {
    platform::LogCapture log;
    Settings s = LoadDefaultSettings();
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    EXPECT_GT(s.footZ.X(), 0);
    EXPECT_GT(s.maxStepSize, 0);
    EXPECT_GT(s.staggerTimeoutDuration, 0);
    EXPECT_TRUE(s.HasBodyPartDeath(platform::BodyPartGroup::Head));
    EXPECT_EQ(s.playerControllerTemplate, "player");
    EXPECT_EQ(s.levelStartZoomCurveShort, platform::Ease::OutCubic);
}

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
    base.bodyPartDeath = {platform::BodyPartGroup::Spine};
    for (const Case& c : cases) {
        platform::LogCapture log;
        Settings s = SettingsFromJson(nlohmann::json::parse(c.doc), base);
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1) << c.doc;
        EXPECT_TRUE(log.Contains(c.field)) << c.doc;
        EXPECT_FLOAT_EQ(s.maxStepSize, 0.4f);
        EXPECT_EQ(s.bodyPartDeath, base.bodyPartDeath);
        EXPECT_EQ(s.propCount, 0);
    }
}

TEST(SettingsTest, AMissingOrBrokenFileGivesTheBase) {
    Settings base;
    base.footToRootHeight = 0.9f;
    platform::LogCapture log;
    Settings s = LoadSettings("/nonexistent/settings.json", base);
    EXPECT_FLOAT_EQ(s.footToRootHeight, 0.9f);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(SettingsFromJson(nlohmann::json::array(), base).footToRootHeight, 0.9f);
}

}  // namespace
