/*
 * Presses, drags and releases simulated pointers on a small canvas and checks which control
 * reacts. Most tests call the UI system's pointer methods directly; two switch on readInput and
 * send finger events through Input, where a world tick has to carry them to the UI. Clicks are
 * counted in local integers that button listeners increment. Positions are canvas units with y
 * growing upwards.
 */
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

class PointerRouting : public stx_test::UiWorld {
protected:
    // A button with an image filling a rectangle centred at (x, y) on the 1080 x 1920 canvas.
    Button* MakeButton(const std::string& name, Vec2 centre, Vec2 size,
                       GameObject* parent = nullptr, int* clicks = nullptr) {
        auto& rt = Add(name, parent);
        // With both anchors on the parent's lower-left corner, the anchored position is an offset
        // from there, so centre reads as canvas coordinates.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(centre);
        rt.gameObject().AddComponent<Image>();
        auto* b = rt.gameObject().AddComponent<Button>();
        // The listener keeps the bare pointer, so the counter must outlive every press that can
        // reach the button.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

// A translation may put link markup in a button's label: with nothing to follow the link, the
// label must not take the press from its button (links that are followed: rich_text_test).
TEST_F(PointerRouting, LinkMarkupInAButtonsLabelLeavesThePressToTheButton) {
    int clicks = 0;
    Button* next = MakeButton("Next", {540, 960}, {600, 200}, nullptr, &clicks);
    auto& label = Add("Label", &next->gameObject());
    label.SetAnchors({0, 0}, {1, 1});
    label.SetSizeDelta({0, 0});
    auto* text = label.gameObject().AddComponent<Text>();
    text->fontSize = 60;
    text->SetText("<link=\"x\">Next level</link>");
    ASSERT_EQ(text->Links().size(), 1u);
    // Aims at the middle of the link's first rectangle, not of the button; the assertion above
    // keeps this from indexing an empty list.
    const Vec2 onLink = label.LocalToScreen(text->Links()[0].rects[0].Center());
    EXPECT_TRUE(ui->SimulateClick(onLink));
    EXPECT_EQ(clicks, 1) << "the label's link swallowed the button's press";
}

TEST_F(PointerRouting, TheTopmostTargetTakesTheClick) {
    int below = 0, above = 0;
    // Below spans 350 to 650 on both axes and Above 450 to 750, so (400, 400) lies in Below alone
    // and (50, 50) in neither.
    MakeButton("Below", {500, 500}, {300, 300}, nullptr, &below);
    MakeButton("Above", {600, 600}, {300, 300}, nullptr, &above);
    EXPECT_TRUE(ui->SimulateClick({650, 650}));  // both overlap here; the later sibling is on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(ui->SimulateClick({400, 400}));  // only the lower one
    EXPECT_EQ(below, 1);
    EXPECT_FALSE(ui->SimulateClick({50, 50}));  // nothing there
    EXPECT_FALSE(ui->IsPointerOverUi({50, 50}));
    EXPECT_TRUE(ui->IsPointerOverUi({400, 400}));
}

TEST_F(PointerRouting, GroupsThatStopRaycastsLetThePointerThrough) {
    int below = 0, above = 0;
    MakeButton("Below", {500, 500}, {300, 300}, nullptr, &below);
    auto* top = MakeButton("Above", {500, 500}, {300, 300}, nullptr, &above);
    auto* group = top->gameObject().AddComponent<CanvasGroup>();
    // Both buttons cover the same rectangle, so once the group lets the pointer through, the click
    // falls to the one beneath.
    group->blocksRaycasts = false;
    ui->SimulateClick({500, 500});
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 0);
    // Not interactable: the button still blocks the pointer but does not click.
    group->blocksRaycasts = true;
    group->interactable = false;
    ui->SimulateClick({500, 500});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(PointerRouting, HigherSortOrderCanvasesAreOnTop) {
    int low = 0, high = 0;
    auto* overlay = world.CreateObject("Overlay");
    overlay->AddComponent<Canvas>()->sortOrder = 10;
    MakeButton("High", {500, 500}, {200, 200}, overlay, &high);
    canvas->sortOrder = 0;
    // Made after High, so creation order would favour it; the canvas order, 10 against 0, has to
    // decide.
    MakeButton("Low", {500, 500}, {200, 200}, nullptr, &low);
    ui->SimulateClick({500, 500});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    overlay->SetActive(false);
    ui->SimulateClick({500, 500});
    EXPECT_EQ(low, 1);
}

TEST_F(PointerRouting, AClickNeedsDownAndUpOnTheSameControlWithoutDragging) {
    int a = 0, b = 0;
    MakeButton("A", {300, 300}, {200, 200}, nullptr, &a);
    MakeButton("B", {700, 300}, {200, 200}, nullptr, &b);
    // A covers x 200 to 400 and B 600 to 800, so the press belongs to A and the release lands on
    // B: neither counts a click.
    ui->PointerDown(0, {300, 300});
    ui->PointerUp(0, {700, 300});  // released over another button
    EXPECT_EQ(a + b, 0);
    ui->PointerDown(0, {300, 300});
    ui->PointerMove(0, {305, 303});  // a little jitter stays a click
    ui->PointerUp(0, {305, 303});
    EXPECT_EQ(a, 1);
}

TEST_F(PointerRouting, LabelsAndChildrenPassClicksToTheirButton) {
    int clicks = 0;
    auto* button = MakeButton("Play", {540, 500}, {400, 150}, nullptr, &clicks);
    auto& label = Add("Label", &button->gameObject());
    label.Stretch();
    label.gameObject().AddComponent<Text>()->SetText("Play");
    auto& icon = Add("Icon", &button->gameObject());
    icon.gameObject().AddComponent<Image>();  // an image child is a target; its parent clicks
    EXPECT_TRUE(ui->ClickOnScreen(*button));
    EXPECT_EQ(clicks, 1);
    auto rect = ui->ScreenRectOf(button->gameObject());
    ASSERT_TRUE(rect);
    // Centre (540, 500) less half of 400 x 150 gives the lower-left corner (340, 425).
    stx_test::ExpectRect(*rect, 340, 425, 400, 150);
}

TEST_F(PointerRouting, ClickOnScreenFailsWhenCoveredHiddenOrDisabled) {
    int clicks = 0;
    auto* button = MakeButton("Next", {540, 500}, {400, 150}, nullptr, &clicks);
    // Added after the button, so as the later sibling it lies on top and takes the click aimed at
    // the button.
    auto& blocker = Add("Blocker");
    blocker.Stretch();
    auto* blockImage = blocker.gameObject().AddComponent<Image>();
    blockImage->color = Color::Clear();  // invisible, still catches the pointer
    EXPECT_FALSE(ui->ClickOnScreen(*button));
    blocker.gameObject().SetActive(false);
    button->interactable = false;
    EXPECT_FALSE(ui->ClickOnScreen(*button));
    button->interactable = true;
    EXPECT_TRUE(ui->ClickOnScreen(*button));
    button->gameObject().SetActive(false);
    EXPECT_FALSE(ui->ClickOnScreen(*button));
    // One success out of four attempts: the refused ones must not reach the listener.
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, TouchesFromInputDriveThePointer) {
    ui->readInput = true;
    int clicks = 0;
    MakeButton("Play", {540, 500}, {400, 150}, nullptr, &clicks);
    auto& input = world.GetSystem<Input>();
    input.FingerDown(0, {540, 500});
    world.Tick(1.0f / 60);
    EXPECT_TRUE(ui->IsPointerPressedOnUi(0));
    // Closes the input frame before the next finger event, so the press and the release are seen
    // in separate ticks.
    input.EndFrame();
    input.FingerUp(0, {540, 500});
    world.Tick(1.0f / 60);
    input.EndFrame();
    world.Tick(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->IsPointerPressedOnUi(0));
}

// An invisible touch area like the touch input's filters, and a reader updating every frame.
struct FilterArea : Component, IPointerDownHandler, IPointerUpHandler {
    bool touching = false;
    void OnPointerDown(PointerEventData&) override { touching = true; }
    void OnPointerUp(PointerEventData&) override { touching = false; }
};
struct FilterReader : Component {
    FilterArea* area = nullptr;
    // One entry per Update, so the index is the frame.
    std::vector<bool> seen;
    void Update() override { seen.push_back(area->touching); }
};

TEST_F(PointerRouting, ComponentsSeeATouchInTheFrameItBegins) {
    ui->readInput = true;
    auto& rt = Add("Filter");
    rt.Stretch();
    rt.gameObject().AddComponent<Image>()->color = Color::Clear();
    auto* area = rt.gameObject().AddComponent<FilterArea>();
    auto* reader = world.CreateObject("Reader")->AddComponent<FilterReader>();
    reader->area = area;
    auto& input = world.GetSystem<Input>();
    input.FingerDown(0, {100, 100});
    world.Tick(1.0f / 60);
    input.EndFrame();
    input.FingerUp(0, {100, 100});
    world.Tick(1.0f / 60);
    input.EndFrame();
    // The first entry is true only if the UI handles the touch before components update within the
    // same tick; the other order would give false, then true.
    EXPECT_EQ(reader->seen, (std::vector<bool>{true, false}));
}

TEST_F(PointerRouting, PressFeedbackShrinksAndRecovers) {
    auto* button = MakeButton("Play", {540, 500}, {400, 150});
    ui->PointerDown(0, {540, 500});
    // Ten frames, about 0.17 s, let the scale settle at its pressed value before it is compared.
    for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60);
    EXPECT_NEAR(RectOf(button->gameObject()).VisualScale(), button->pressScale, 1e-4f);
    EXPECT_NEAR(button->transform().LocalScale().x, 1, 1e-6f);  // tweens of the scale untouched
    ui->PointerUp(0, {540, 500});
    for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60);
    EXPECT_NEAR(RectOf(button->gameObject()).VisualScale(), 1, 1e-4f);
}

TEST_F(PointerRouting, DraggingAScrollViewCancelsTheClickAndScrolls) {
    auto& view = Add("View");
    view.SetSizeDelta({600, 600});
    view.gameObject().AddComponent<Image>();
    // The last check depends on this mask: after the 70 unit drag the item reaches from y 1130 to
    // 1330, so (540, 1270) lies on it but above the view's top edge at 1260.
    view.gameObject().AddComponent<RectMask>();
    auto* scroll = view.gameObject().AddComponent<ScrollRect>();
    auto& content = Add("Content", &view.gameObject());
    // Anchors and pivot sit on the top edge, so y is 0 at the top and grows as the content is
    // pushed up.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 2000});
    scroll->content = &content;
    int clicks = 0;
    // A button in the content at the top of the view (view spans y 660..1260).
    auto& item = Add("Item", &content.gameObject());
    item.SetAnchors({0.5f, 1}, {0.5f, 1});
    item.SetPivot({0.5f, 1});
    item.SetSizeDelta({300, 200});
    item.gameObject().AddComponent<Image>();
    item.gameObject().AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    // The item covers y 1060 to 1260, so the press starts on the button whose click the drag must
    // cancel.
    ui->PointerDown(0, {540, 1200});
    ui->PointerMove(0, {540, 1230});
    ui->PointerMove(0, {540, 1300});
    EXPECT_TRUE(scroll->IsDragging());
    ui->PointerUp(0, {540, 1300});
    EXPECT_EQ(clicks, 0);
    // The drag counts from where it crossed the threshold (1230), not from the press.
    EXPECT_NEAR(content.AnchoredPosition().y, 70, 1e-3f);
    // Masked away: the part of the content outside the view cannot be hit.
    EXPECT_FALSE(ui->IsPointerOverUi({540, 1270}));
}

TEST_F(PointerRouting, ScrollViewGlidesAndSpringsBack) {
    auto& view = Add("View");
    view.SetSizeDelta({600, 600});
    auto* scroll = view.gameObject().AddComponent<ScrollRect>();
    auto& content = Add("Content", &view.gameObject());
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 2000});
    scroll->content = &content;
    // Glide: velocity decays and the content travels on.
    scroll->SetVelocity({0, 1000});
    // Half a second of direct steps; undamped, 1000 units a second would cover 500 here.
    for (int i = 0; i < 30; ++i) scroll->Step(1.0f / 60);
    float y = content.AnchoredPosition().y;
    EXPECT_GT(y, 200);
    EXPECT_LT(scroll->Velocity().y, 1000 * 0.5f);
    // Past the top edge (content pulled down): the spring brings it back within elasticity.
    scroll->StopMovement();
    // The glide was stopped first, so the spring alone moves the content.
    content.SetAnchoredPosition({0, -150});
    for (int i = 0; i < 60; ++i) scroll->Step(1.0f / 60);
    EXPECT_NEAR(content.AnchoredPosition().y, 0, 0.5f);
    // Clamped views never leave the range.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Before any decay, one step at this speed is about 1667 units, more than the whole range of
    // 2000 - 600 = 1400, so the clamp must hold within a single step.
    scroll->SetVelocity({0, 100000});
    for (int i = 0; i < 60; ++i) scroll->Step(1.0f / 60);
    EXPECT_NEAR(content.AnchoredPosition().y, 1400, 0.5f);
    EXPECT_NEAR(scroll->NormalizedPosition().y, 0, 1e-3f);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(content.AnchoredPosition().y, 0, 0.5f);
}

TEST_F(PointerRouting, DestroyedPressTargetIsForgotten) {
    int clicks = 0;
    auto* button = MakeButton("Gone", {540, 500}, {400, 150}, nullptr, &clicks);
    ui->PointerDown(0, {540, 500});
    // The button is gone by the time the release arrives, so the UI must have dropped its press
    // target; the test's own pointer must not be used after this either.
    world.Destroy(&button->gameObject());
    world.Tick(1.0f / 60);
    ui->PointerUp(0, {540, 500});
    EXPECT_EQ(clicks, 0);
}

}  // namespace
