/*
 * Builds UI screens from JSON scene descriptions and checks the resulting objects through the
 * world and the UI system. The good scene is loaded, ticked once, then checked for component
 * values, screen placement, clicks and drawing. The bad one must stop the load with an exception
 * that names the faulty value. A log capture is opened before the good load so that errors from
 * building it are counted at the end.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

using namespace platform;

namespace {

// The scaler matches width only (0), so the scale is the screen width over 1080. The list's
// ScrollRect names its content by a path to an object that appears later in the document.
const char* kScreen = R"({
  "name": "Menu",
  "objects": [{
    "name": "Canvas",
    "components": [
      {"type": "Canvas", "sortOrder": 5},
      {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0}
    ],
    "children": [
      {"name": "Play",
       "components": [
         {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
          "pivot": [0.5, 0], "anchoredPosition": [0, 200], "sizeDelta": [600, 180]},
         {"type": "Image", "sprite": "rounded:48", "color": "#FFB000"},
         {"type": "Button", "pressScale": 0.9}
       ],
       "children": [
         {"name": "Label",
          "components": [
            {"type": "RectTransform", "stretch": true},
            {"type": "Text", "text": "?", "font": "Comfortaa-Bold", "fontSize": 80,
             "alignment": "MiddleCenter"},
            {"type": "LocalizedText", "key": "MainScreen/Play"}
          ]}
       ]},
      {"name": "List",
       "components": [
         {"type": "RectTransform", "sizeDelta": [800, 600]},
         {"type": "RectMask"},
         {"type": "ScrollRect", "content": "Canvas/List/Content", "vertical": true,
          "movementType": "Clamped"}
       ],
       "children": [
         {"name": "Content",
          "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1]},
            {"type": "GridLayoutGroup", "cellSize": [380, 500], "spacing": [40, 40],
             "constraint": "FixedColumnCount", "constraintCount": 2},
            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}
          ]}
       ]}
    ]
  }]
})";

TEST(UiScene, ScreensBuildFromSceneFiles) {
    World world;
    auto& ui = world.GetSystem<UiSystem>();
    // Keeps real pointer input out, so the only clicks are those the test makes.
    ui.readInput = false;
    // 540 / 1080 gives a scale of 0.5 for the sizes checked below.
    ui.SetScreenSize({540, 960});
    LogCapture log;
    Scene* scene = world.scenes().LoadSceneFromJson(nlohmann::json::parse(kScreen), "Menu");
    ASSERT_NE(scene, nullptr);
    world.Tick(1.0f / 60);

    GameObject* play = world.Find("Play");
    ASSERT_NE(play, nullptr);
    auto* image = play->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, Image::Type::Sliced);  // rounded sprites slice by themselves
    auto* label = world.Find("Label")->GetComponent<Text>();
    // The scene gives the text as "?", so reading "Play" shows that the LocalizedText beside it
    // looked up its key and replaced it.
    EXPECT_EQ(label->GetText(), "Play");
    EXPECT_EQ(label->fontName, "Comfortaa-Bold");

    auto rect = ui.ScreenRectOf(*play);
    ASSERT_TRUE(rect);
    // Half-size screen: scale 0.5; the button sits 100 px above the bottom, centred.
    EXPECT_NEAR(rect->x, 270 - 150, 1e-3f);
    // The pivot is at the button's bottom edge, so y is its offset scaled: 200 * 0.5 = 100. The
    // width is likewise 600 * 0.5 = 300.
    EXPECT_NEAR(rect->y, 100, 1e-3f);
    EXPECT_NEAR(rect->width, 300, 1e-3f);

    int clicks = 0;
    play->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(ui.ClickOnScreen(*play->GetComponent<Button>()));
    EXPECT_EQ(clicks, 1);

    auto* scroll = world.Find("List")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // A null here would mean the content path was not resolved, which can only be done once the
    // child object exists.
    ASSERT_NE(scroll->content, nullptr);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FALSE(ui.BuildDrawList().Empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(UiScene, UnknownValuesFailTheLoadWithThePlace) {
    World world;
    LogCapture log;
    // The document is valid JSON, so parsing passes and the failure has to come from turning
    // "Sideways" into an alignment.
    auto doc = nlohmann::json::parse(R"({"name": "Bad", "objects": [{"name": "T",
        "components": [{"type": "Text", "alignment": "Sideways"}]}]})");
    // Building from memory throws with the file and place, as the async loader reports them.
    try {
        world.scenes().LoadSceneFromJson(doc, "Bad");
        // Reached only if nothing was thrown; without it a load that quietly accepted the value
        // would pass.
        ADD_FAILURE() << "the load should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Sideways"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("alignment"), std::string::npos) << e.what();
    }
}

}  // namespace
