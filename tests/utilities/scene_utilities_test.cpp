/*
 * Checks queries over an object tree, the phone or tablet decision with the canvas scaling that
 * follows from it, and the component that sets the quality level. Each test that needs a scene
 * builds a small one in its own World. Components that act on waking are created inside a
 * DeferAwakeScope, so their fields can be filled first and take effect when the scope closes.
 * Screen size and density are set on the World's Input, from where the argument-free device
 * functions read them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library/utilities/iphone_compatibility.h"
#include "library/utilities/scale_canvas_for_tablet.h"
#include "library/utilities/scene_queries.h"
#include "library/utilities/set_quality_settings.h"
#include "library/utilities/utility_components.h"
#include "platform/core/log.h"
#include "platform/core/quality_settings.h"
#include "platform/core/renderer.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

using namespace platform;
using corvane::DeviceTypes;
using corvane::IphoneCompatibility;

namespace {

// Carries a name so that the order of visits can be compared as a list of strings.
class Marker : public Component {
public:
    std::string name;
};

// A renderer whose answers the test sets directly; an unset box means that it draws nothing.
class BoxRenderer : public Renderer {
public:
    std::optional<Bounds> box;
    bool particles = false;
    std::optional<Bounds> WorldBounds() const override { return box; }
    bool IsParticleRenderer() const override { return particles; }
};

Marker* Mark(GameObject* go, std::string name) {
    auto* m = go->AddComponent<Marker>();
    m->name = std::move(name);
    return m;
}

TEST(SceneQueries, ComponentsInChildrenAreDepthFirstPreOrderAndIgnoreActivity) {
    World world;
    GameObject* root = world.CreateObject("root");
    GameObject* a = world.CreateObject("a", &root->transform());
    GameObject* a1 = world.CreateObject("a1", &a->transform());
    GameObject* b = world.CreateObject("b", &root->transform());
    Mark(root, "root");
    Mark(root, "root-second");  // only the first of an object counts
    Mark(a1, "a1");
    Mark(b, "b");
    a->SetActive(false);  // a1 is an inactive grandchild

    std::vector<std::string> names;
    for (auto* m : corvane::GetComponentsInChildrenRecursive<Marker>(*root, false))
        names.push_back(m->name);
    // The object a has no Marker but its child is still visited, and before b, because a branch is
    // finished before the next sibling starts.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a1", "b"}));
}

TEST(SceneQueries, BoundsEncloseActiveNonParticleRenderers) {
    World world;
    GameObject* root = world.CreateObject("root");
    // Without a renderer there is no box at all, rather than an empty one at the origin.
    EXPECT_FALSE(corvane::CalculateBounds(*root).has_value());

    auto* own = root->AddComponent<BoxRenderer>();
    own->box = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    GameObject* child = world.CreateObject("child", &root->transform());
    child->AddComponent<BoxRenderer>()->box = Bounds::FromMinMax({2, 0, 0}, {3, 2, 1});
    GameObject* fx = world.CreateObject("fx", &root->transform());
    auto* particles = fx->AddComponent<BoxRenderer>();
    // If particles counted, the result would stretch to 50 on each axis.
    particles->box = Bounds::FromMinMax({-50, -50, -50}, {50, 50, 50});
    particles->particles = true;
    GameObject* hidden = world.CreateObject("hidden", &root->transform());
    // This box reaches z = 9; the expected maximum of z = 1 shows that inactive objects are left
    // out.
    hidden->AddComponent<BoxRenderer>()->box = Bounds::FromMinMax({0, 0, 0}, {0, 0, 9});
    hidden->SetActive(false);
    GameObject* empty = world.CreateObject("empty", &root->transform());
    empty->AddComponent<BoxRenderer>();  // draws nothing

    auto box = corvane::CalculateBounds(*root);
    ASSERT_TRUE(box.has_value());
    // The two boxes that count span x 0 to 1 and 2 to 3, and the taller one reaches y = 2, so
    // together they give (0,0,0) to (3,2,1).
    EXPECT_EQ(box->Min(), Vec3(0, 0, 0));
    EXPECT_EQ(box->Max(), Vec3(3, 2, 1));
}

struct DeviceCase {
    Vec2 size;
    float dpi;
    DeviceTypes expected;
    const char* what;
};

TEST(IphoneCompatibility, DeviceClassFromSizeAndDensity) {
    // Diagonal and aspect ratio decide together. 1284x2778 at 458 dpi is about 6.7 in but 2.16:1,
    // so it stays a phone; 1080x1920 at 400 dpi is below 2:1 but only 5.5 in, so it is a phone
    // too. A density of 0 gives no usable diagonal and falls back to phone.
    const DeviceCase cases[] = {
        {{1080, 1920}, 400, DeviceTypes::Phone, "ordinary phone (5.5 in)"},
        {{1536, 2048}, 264, DeviceTypes::Tablet, "tablet (9.7 in, 4:3)"},
        {{2048, 1536}, 264, DeviceTypes::Tablet, "tablet held sideways"},
        {{1284, 2778}, 458, DeviceTypes::Phone, "large phone at 2:1 or more"},
        {{1768, 2208}, 300, DeviceTypes::Tablet, "large phone below 2:1 counts as a tablet"},
        {{1080, 1920}, 0, DeviceTypes::Phone, "unknown density"},
        {{0, 0}, 160, DeviceTypes::Phone, "no screen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IphoneCompatibility::GetDeviceType(c.size, c.dpi), c.expected) << c.what;
    // 300 by 400 pixels have a diagonal of 500, which at 100 dpi is 5 inches.
    EXPECT_NEAR(IphoneCompatibility::DeviceDiagonalSizeInInches({300, 400}, 100), 5.0f, 1e-5f);
    EXPECT_FALSE(IphoneCompatibility::Iphone6OrLower());
}

TEST(IphoneCompatibility, ReadsTheWorldsScreenAndScalesCanvases) {
    World world;
    auto& input = world.GetSystem<Input>();
    input.SetScreenSize({1536, 2048});
    input.SetDpi(264);
    EXPECT_EQ(IphoneCompatibility::GetDeviceType(), DeviceTypes::Tablet);
    // The diagonal is 2560 pixels, and 2560 / 264 is about 9.697.
    EXPECT_NEAR(IphoneCompatibility::DeviceDiagonalSizeInInches(), 9.697f, 1e-2f);

    auto makeCanvas = [&] {
        // The scope closes as the lambda returns, so the components have woken by the time the
        // caller reads the scaler.
        World::DeferAwakeScope defer(world);
        GameObject* go = world.CreateObject("canvas");
        go->AddComponent<Canvas>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        // Starts between the two expected results, 1 for a tablet and 0 for a phone, so either one
        // proves that the value was written.
        scaler->matchWidthOrHeight = 0.5f;
        go->AddComponent<corvane::ScaleCanvasForTablet>();
        return scaler;
    };
    EXPECT_EQ(makeCanvas()->matchWidthOrHeight, 1.0f);
    input.SetScreenSize({1080, 1920});
    input.SetDpi(400);
    EXPECT_EQ(makeCanvas()->matchWidthOrHeight, 0.0f);
}

TEST(SetQualitySettings, SwitchesAndLogsOnlyWhenOverriding) {
    World world;
    // Keeps the expected log line off the test output; the capture still receives it. The switch
    // is global, so it is turned on again below.
    Log::SetStderrEnabled(false);
    LogCapture log;
    auto& quality = world.GetSystem<QualitySettings>();
    {
        World::DeferAwakeScope defer(world);
        auto* off = world.CreateObject("off")->AddComponent<corvane::SetQualitySettings>();
        // A level without overrideQualityLevel must change nothing.
        off->qualityLevel = 0;
    }
    EXPECT_EQ(quality.Changes(), 0);
    {
        World::DeferAwakeScope defer(world);
        auto* on = world.CreateObject("on")->AddComponent<corvane::SetQualitySettings>();
        on->overrideQualityLevel = true;
        on->qualityLevel = 2;
    }
    Log::SetStderrEnabled(true);
    EXPECT_EQ(quality.Level(), 2);
    EXPECT_TRUE(quality.ExpensiveChangesApplied());
    EXPECT_TRUE(
        log.Contains("[SetQualitySettings] Setting quality level to: 2 (Medium)", LogLevel::Info));
}

TEST(SetQualitySettings, ReadsItsFieldsFromASceneFile) {
    World world;
    Log::SetStderrEnabled(false);
    // The scene loader finds component types by name, so they must be registered before the scene
    // is loaded.
    corvane::RegisterUtilityComponents();
    // A braced list made up only of pairs that start with a string becomes a JSON object, and
    // other lists become arrays; hence the extra braces around the single object and the single
    // component.
    nlohmann::json doc = {{"objects",
                           {{{"name", "Quality"},
                             {"components",
                              {{{"type", "SetQualitySettings"},
                                {"overrideQualityLevel", true},
                                {"qualityLevel", 1}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "Bootstrap");
    Log::SetStderrEnabled(true);
    EXPECT_EQ(world.GetSystem<QualitySettings>().Level(), 1);
}

}  // namespace
