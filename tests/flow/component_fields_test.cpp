// The component field tables of the docs are the ones the classes describe, and what a class
// describes is what a scene file sets.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/flow/game_boot.h"
#include "library/screens/animators/scale_screen_element_animator.h"
#include "library/screens/screen_element_controller.h"
#include "platform/core/fields.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing docs file shows
// up as a mismatch in the comparison below.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ComponentFieldsTest, TheDocsTablesAreTheDescribedFields) {
    // Must come before the tables are built, since ComponentFieldsMarkdown takes no arguments and
    // can only describe what is registered. Both tests register so that each works when run alone,
    // which means the call has to bear being repeated in one process.
    stumbrix::RegisterGameComponents();
    const std::string path = std::string(STX_SOURCE_DIR) + "/docs/components.md";
    // Compares the whole text, so a change in order or spacing fails as much as a changed field.
    EXPECT_EQ(ReadText(path), platform::ComponentFieldsMarkdown())
        << "docs/components.md is out of date: build/component_fields > docs/components.md";
}

// A scene's values land in the members, absent ones keep the class's defaults (or the authored
// default where it differs from code's), and a wrong value fails with its place.
TEST(ComponentFieldsTest, SceneFieldsReadThroughTheDescriptions) {
    stumbrix::RegisterGameComponents();
    platform::World world;
    // A sets fields that B leaves out on the same two component types, so a single load shows both
    // given values and defaults.
    nlohmann::json doc = {
        {"name", "Fields"},
        {"objects",
         {{{"name", "A"},
           {"components",
            {{{"type", "Rigidbody"}, {"mass", 3}, {"isKinematic", true}},
             {{"type", "ScreenElementController"}, {"delayShow", 0.5}},
             {{"type", "ScaleScreenElementAnimator"},
              {"easeShow", "InQuad"},
              {"fromScaleModifier", 0.5}}}}},
          {{"name", "B"},
           {"components", {{{"type", "Rigidbody"}}, {{"type", "ScreenElementController"}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "Fields");
    auto* a = world.Find("A");
    auto* b = world.Find("B");
    ASSERT_TRUE(a && b);
    auto* rigidbody = a->GetComponent<platform::Rigidbody>();
    EXPECT_FLOAT_EQ(rigidbody->Mass(), 3);
    EXPECT_TRUE(rigidbody->IsKinematic());
    EXPECT_FLOAT_EQ(b->GetComponent<platform::Rigidbody>()->Mass(), 1);
    EXPECT_FALSE(b->GetComponent<platform::Rigidbody>()->IsKinematic());
    namespace cs = corvane::screens;
    EXPECT_FLOAT_EQ(a->GetComponent<cs::ScreenElementController>()->delayShow, 0.5f);
    // Neither object names animationDuration, so this reads the default.
    EXPECT_FLOAT_EQ(b->GetComponent<cs::ScreenElementController>()->animationDuration, 0.3f);
    auto* scale = a->GetComponent<cs::ScaleScreenElementAnimator>();
    EXPECT_EQ(scale->easeShow, platform::Ease::InQuad);
    // A's animator gives easeShow but not easeHide: setting one field must leave its neighbours at
    // their defaults.
    EXPECT_EQ(scale->easeHide, platform::Ease::InBack);
    EXPECT_FLOAT_EQ(scale->fromScaleModifier, 0.5f);

    // Pairs a component with the text its problem must contain: one value of the wrong JSON type,
    // then two names their enumerations do not have.
    const std::pair<nlohmann::json, const char*> wrong[] = {
        {{{"type", "Rigidbody"}, {"mass", "heavy"}}, "field \"mass\" must be a number"},
        {{{"type", "ScaleScreenElementAnimator"}, {"easeHide", "Wobbly"}},
         "field \"easeHide\" has an unknown value \"Wobbly\""},
        {{{"type", "HorizontalScreenElementAnimator"}, {"showFrom", "Up"}},
         "field \"showFrom\" has an unknown value \"Up\""},
    };
    for (const auto& [component, message] : wrong) {
        nlohmann::json bad = {{"name", "Bad"},
                              {"objects", {{{"name", "C"}, {"components", {component}}}}}};
        // The document is checked from memory; "bad.json" is just the name passed along, and no
        // such file is written here.
        auto problems = world.scenes().CheckDocument(bad, "bad.json", false);
        // Exactly one problem is expected, so a single bad field must not set off further reports.
        // Stopping here also keeps problems[0] from being read on an empty list.
        ASSERT_EQ(problems.size(), 1u) << component.dump();
        EXPECT_NE(problems[0].find(message), std::string::npos) << problems[0];
    }
}
