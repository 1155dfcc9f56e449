// Screens built from a scene document and wired by the scene's container, as the game's are.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/di/scene_context.h"
#include "screens/screen_fixture.h"

namespace stx_test {
namespace {

using platform::FieldReader;
using platform::Promise;

// Loads a menu scene from JSON text and drives its two screens through hide and show, checking
// that the scene's own wiring yields working controllers. SetUp registers the component types,
// installs the wiring on the fixture's world, loads the scene, ticks once and then looks the
// controllers up by object name. Registration has to come before loading, because the JSON names
// its components by the strings given here. The component registry is a single shared instance
// while each test gets a fresh world, so the static flag lets registration run once per process.
void RegisterScreenComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::RegisterUiComponents();
    auto& r = platform::ComponentRegistry::Instance();
    r.Register<cs::ScreenController>("ScreenController", [](auto& s, const FieldReader& f) {
        // The scene leaves this field out, so both screens take the default and hide their last
        // element first: Settings, Play, Title.
        s.hideInReverseOrder = f.Bool("hideInReverseOrder", true);
    });
    r.Register<cs::ScreenElementController>(
        "ScreenElementController", [](auto& e, const FieldReader& f) {
            e.animationDuration = f.Float("animationDuration", 0.3f);
            e.hasDelay = f.Bool("hasDelay", false);
            e.delayShow = f.Float("delayShow", 0);
        });
    r.Register<cs::ScaleScreenElementAnimator>("ScaleScreenElementAnimator");
    r.Register<cs::FadeScreenElementAnimator>("FadeScreenElementAnimator",
                                              [](auto& a, const FieldReader& f) {
                                                  // The pair is hidden alpha, then shown alpha: with
                                                  // [0, 0.8] the Title ends a hide at 0 and a show at
                                                  // 0.8.
                                                  a.fade = f.Vector2("fade", {0, 1});
                                              });
    r.Register<cs::HorizontalScreenElementAnimator>("HorizontalScreenElementAnimator");
}

// The element durations differ within the main screen, and only Play has a delay, so the expected
// totals depend on which steps ran. Title's colour ends in CC, 204/255 = 0.8, which matches the
// upper end of its fade.
const char* kMenuScene = R"({
  "name": "Menu Scene",
  "objects": [
    {"name": "Context", "components": [{"type": "SceneContext"}]},
    {"name": "Canvas",
     "components": [{"type": "Canvas"},
                    {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}],
     "children": [
       {"name": "Main Screen",
        "components": [{"type": "RectTransform", "stretch": true}, {"type": "ScreenController"}],
        "children": [
          {"name": "Title",
           "components": [
             {"type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [800, 200]},
             {"type": "Image", "color": "#FFFFFFCC"},
             {"type": "ScreenElementController", "animationDuration": 0.3},
             {"type": "FadeScreenElementAnimator", "fade": [0, 0.8]}]},
          {"name": "Play",
           "components": [
             {"type": "RectTransform", "sizeDelta": [600, 180]},
             {"type": "ScreenElementController", "animationDuration": 0.2,
              "hasDelay": true, "delayShow": 0.1},
             {"type": "ScaleScreenElementAnimator"}]},
          {"name": "Settings",
           "components": [
             {"type": "RectTransform", "anchoredPosition": [-400, -800],
              "sizeDelta": [150, 150]},
             {"type": "ScreenElementController", "animationDuration": 0.25},
             {"type": "HorizontalScreenElementAnimator"}]}
        ]},
       {"name": "Win Screen", "active": false,
        "components": [{"type": "RectTransform", "stretch": true}, {"type": "ScreenController"}],
        "children": [
          {"name": "Next",
           "components": [
             {"type": "RectTransform", "sizeDelta": [500, 160]},
             {"type": "ScreenElementController", "animationDuration": 0.3},
             {"type": "ScaleScreenElementAnimator"}]}
        ]}
     ]}
  ]
})";

// The fixture has already put its own "Canvas" object in this world before the scene adds another,
// so lookups by name should stick to names that occur once.
class SceneScreens : public ScreenTest {
protected:
    void SetUp() override {
        RegisterScreenComponents();
        platform::di::InstallSceneWiring(world);
        scene = world.scenes().LoadSceneFromJson(nlohmann::json::parse(kMenuScene), "Menu Scene");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use main
        // and win without checking them again.
        ASSERT_NE(scene, nullptr);
        Tick();
        main = Find<cs::ScreenController>("Main Screen");
        win = Find<cs::ScreenController>("Win Screen");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(win, nullptr);
    }

    template <class T>
    T* Find(const std::string& name) {
        // The first object with the name decides: if it lacks a T the result is null, even when a
        // later namesake has one. Inactive objects are searched too, otherwise Win Screen would
        // not be found.
        for (auto& go : world.Objects())
            if (go->Name() == name) return go->GetComponent<T>();
        return nullptr;
    }

    platform::Scene* scene = nullptr;
    cs::ScreenController* main = nullptr;
    cs::ScreenController* win = nullptr;
};

TEST_F(SceneScreens, WiringTakesTheAuthoredStateAndTheElementsInHierarchyOrder) {
    EXPECT_TRUE(main->IsShowing());
    EXPECT_FALSE(win->IsShowing());
    std::vector<std::string> names;
    for (auto* e : main->Elements()) names.push_back(e->gameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Play", "Settings"}));
    // Next is registered although its screen is authored inactive.
    ASSERT_EQ(win->Elements().size(), 1u);
    EXPECT_EQ(win->Elements()[0]->gameObject().Name(), "Next");
    EXPECT_TRUE(main->Toggle(true).IsResolved());  // already shown
}

TEST_F(SceneScreens, TheFlowChainsOneScreenAfterTheOther) {
    auto* title = Find<platform::Image>("Title");
    auto* next = Find<cs::ScreenElementController>("Next");
    auto* settings = Find<platform::RectTransform>("Settings");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(settings, nullptr);

    double start = Now();
    double mainHidden = -1;
    // The callback returns the second toggle's promise, so flow settles only once the win screen
    // is shown, while mainHidden is taken between the two.
    Promise<> flow = main->Toggle(false).Then([&] {
        mainHidden = Now();
        return win->Toggle(true);
    });
    Run(0.4);
    // Settings first (the reverse of the authored order), already off the right edge.
    EXPECT_FLOAT_EQ(settings->AnchoredPosition().x, 1080 + 150);
    EXPECT_TRUE(main->gameObject().ActiveSelf());
    ASSERT_TRUE(Settle(flow));
    EXPECT_NEAR(mainHidden - start, 0.25 + 0.2 + 0.3, kSlack);  // no delay when hiding
    EXPECT_NEAR(Now() - mainHidden, 0.3, kSlack);
    EXPECT_FALSE(main->gameObject().ActiveSelf());
    EXPECT_TRUE(win->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(title->color.a, 0);
    EXPECT_EQ(next->transform().LocalScale(), (platform::Vec3{1, 1, 1}));

    // And back: the title fades in to its authored shown alpha.
    start = Now();
    flow = win->Toggle(false).Then([this] { return main->Toggle(true); });
    ASSERT_TRUE(Settle(flow));
    // Win hides in 0.3, then Title 0.3, Play 0.2 after its 0.1 delay, and Settings 0.25: 1.15 s in
    // all. Two toggles are measured together, hence twice the slack.
    EXPECT_NEAR(Now() - start, 0.3 + 0.3 + 0.2 + 0.1 + 0.25, 2 * kSlack);
    EXPECT_NEAR(title->color.a, 0.8f, 1e-2);
    EXPECT_FLOAT_EQ(settings->AnchoredPosition().x, -400);
    EXPECT_FALSE(win->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace stx_test
