// The progress bar's text and widths, particle views that loop, the scale-in animation and the
// authoring bounds.

#include <gtest/gtest.h>

#include "library/views/progress_view.h"
#include "library/views/shared_views.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using corvane::views::ProgressView;

// Builds a canvas holding a bar 400 units wide, with a fill and a label below it, and wires them
// into the view by hand. The tests then read progress straight off the fill: at 400 units full
// width, 0.5 must measure 200.
class ProgressViewTest : public ::testing::Test {
protected:
    ProgressViewTest() {
        world.MakeCurrent();
        auto* canvas = world.CreateObject("UI");
        canvas->AddComponent<platform::RectTransform>();
        canvas->AddComponent<platform::Canvas>();
        auto* bar = world.CreateObject("Bar", &canvas->transform());
        bar->AddComponent<platform::RectTransform>()->SetSizeDelta({400, 40});
        auto* fillObject = world.CreateObject("Fill", &bar->transform());
        fill = fillObject->AddComponent<platform::RectTransform>();
        // Both anchors sit on the bar's left edge and span its height, and the pivot is on the
        // left too, so the fill's width is independent of the bar's and grows rightwards from a
        // fixed edge.
        fill->SetAnchors({0, 0}, {0, 1});
        fill->SetPivot({0, 0.5f});
        fillObject->AddComponent<platform::Image>();
        label = world.CreateObject("Label", &bar->transform())->AddComponent<platform::Text>();
        view = bar->AddComponent<ProgressView>();
        view->fill = fill;
        view->text = label;
        // The minimum is in the bar's units, not a percentage: at progress 0 the fill still shows
        // 30 of its 400 units unless the caller ignores the minimum.
        view->minimum = 30;
    }
    platform::World world;
    platform::RectTransform* fill = nullptr;
    platform::Text* label = nullptr;
    ProgressView* view = nullptr;
};

// No tick runs between the update and the checks, so an instant update must take effect at once.
// 12.5 reads as 12% and 13.5 as 14%, which plain rounding up of halves would not give, while the
// widths stay unrounded: 0.125 * 400 = 50 and 0.135 * 400 = 54. The zero cases differ only in
// whether the minimum of 30 applies.
TEST_F(ProgressViewTest, TextAndWidthFollowTheClampedProgress) {
    struct Case {
        float progress;
        bool ignoreMinimum;
        const char* text;
        float width;
    } cases[] = {
        {1.2f, false, "100%", 400}, {0.5f, false, "50%", 200},  {0, false, "0%", 30},
        {0, true, "0%", 0},         {0.125f, false, "12%", 50}, {0.135f, false, "14%", 54},
    };
    for (const Case& c : cases) {
        view->UpdateProgress(c.progress, true, c.ignoreMinimum).Done();
        EXPECT_EQ(label->GetText(), c.text) << c.progress;
        EXPECT_NEAR(fill->Width(), c.width, 0.01f) << c.progress;
    }
}

TEST_F(ProgressViewTest, AnAnimatedUpdateResolvesWhenTheBarArrives) {
    // Starts from a true zero width; with the minimum left on, the fill would already measure 30
    // and the check for a width above 0 would prove nothing.
    view->UpdateProgress(0, true, true).Done();
    bool arrived = false;
    view->UpdateProgress(0.75f, false, false).Then([&] { arrived = true; }).Done();
    world.Tick(0.1f);
    EXPECT_FALSE(arrived);
    EXPECT_GT(fill->Width(), 0);
    EXPECT_LT(fill->Width(), 300);
    // Thirty more frames add half a second, so the bar has 0.6 seconds in all to reach 0.75 * 400
    // = 300.
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60);
    EXPECT_TRUE(arrived);
    EXPECT_NEAR(fill->Width(), 300, 0.01f);
    EXPECT_EQ(label->GetText(), "75%");
}

TEST(ParticleSystemViewTest, ALoopingSystemNeverDestroysItself) {
    platform::World world;
    world.MakeCurrent();
    auto* once = world.CreateObject("Once");
    once->AddComponent<platform::ParticleSystem>()->looping = false;
    once->AddComponent<corvane::views::ParticleSystemView>();
    auto* loop = world.CreateObject("Loop");
    loop->AddComponent<platform::ParticleSystem>()->looping = true;
    loop->AddComponent<corvane::views::ParticleSystemView>();
    // The references can be asked whether their object still exists; the raw pointer to a
    // destroyed object could not be.
    platform::Ref<platform::GameObject> onceRef(once), loopRef(loop);
    for (int i = 0; i < 60 * 5; ++i) world.Tick(1.0f / 60);
    EXPECT_FALSE(onceRef) << "played on creation, then gone after its life";
    EXPECT_TRUE(loopRef);
}

// Each time it is enabled the object grows from its start scale to its end scale; disabled
// half-way it stops there.
TEST(ScaleInAnimationTest, GrowsOnEveryEnableAndStopsWhenDisabled) {
    platform::World world;
    world.MakeCurrent();
    auto* object = world.CreateObject("Popup");
    // Inactive while the component is added and set up, so the first enable already sees the
    // scales and the duration given below.
    object->SetActive(false);
    auto* grow = object->AddComponent<corvane::views::ScaleInAnimation>();
    grow->startScale = 0.2f;
    grow->endScale = 1.5f;
    grow->duration = 0.5f;
    // The second round begins at the end scale of 1.5, so finding 0.2 again shows that enabling
    // restarts the growth.
    for (int round = 0; round < 2; ++round) {
        object->SetActive(true);
        EXPECT_NEAR(object->transform().LocalScale().x, 0.2f, 1e-4f) << "round " << round;
        // Forty frames are about 0.67 seconds, past the duration of 0.5.
        for (int i = 0; i < 40; ++i) world.Tick(1.0f / 60);
        EXPECT_NEAR(object->transform().LocalScale().y, 1.5f, 1e-4f) << "round " << round;
        object->SetActive(false);
    }
    object->SetActive(true);
    // Ten frames are about 0.17 seconds, a third of the duration, so the object is caught between
    // its two scales.
    for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60);
    object->SetActive(false);
    float stopped = object->transform().LocalScale().z;
    for (int i = 0; i < 40; ++i) world.Tick(1.0f / 60);
    EXPECT_GT(stopped, 0.2f);
    EXPECT_FLOAT_EQ(object->transform().LocalScale().z, stopped) << "went on while disabled";
}

// The box holds everything drawn below the object; with nothing drawn there is none.
TEST(RenderBoundsViewTest, TheBoxHoldsEveryRendererBelow) {
    platform::World world;
    world.MakeCurrent();
    auto* root = world.CreateObject("Prop");
    auto* view = root->AddComponent<corvane::views::RenderBoundsView>();
    EXPECT_FALSE(view->CombinedBounds().has_value());
    // The boxes reach half a unit from their centres, so the smallest x is -2 - 0.5 = -2.5 and the
    // largest z is 4 + 0.5 = 4.5.
    for (platform::Vec3 at : {platform::Vec3{-2, 0, 0}, platform::Vec3{3, 1, 4}}) {
        auto* part = world.CreateObject("Part", &root->transform());
        part->transform().SetPosition(at);
        part->AddComponent<platform::MeshRenderer>()->SetShape(platform::MeshKind::Box);
    }
    auto box = view->CombinedBounds();
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->Min().x, -2.5f, 1e-4f);
    EXPECT_NEAR(box->Max().z, 4.5f, 1e-4f);
}

}  // namespace
