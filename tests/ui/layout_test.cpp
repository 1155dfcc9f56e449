/*
 * Checks where rectangles land on screen and when the layout runs again. The fixture tests build
 * small trees under the canvas that UiWorld provides, then compare rectangles with worked-out
 * positions or with the result of a forced full layout. Screen coordinates start at the bottom
 * left with y upwards, and the expected numbers rest on a reference canvas of 1080 x 1920. One
 * fixture also watches the pass counter, to show that a tree left alone costs no layout. The last
 * test needs no rectangles and asks the scaler for its factor directly.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace platform;
using stx_test::ExpectRect;

namespace {

// Adds nothing to the base fixture; it gives these tests a group name of their own.
class RectLayout : public stx_test::UiWorld {};

struct ScreenCase {
    Vec2 screen;
    // 0 follows the width ratio, 1 the height ratio, and values between blend them geometrically:
    // 2160 x 1920 against 1080 x 1920 has ratios 2 and 1, so 0.5 gives sqrt(2).
    float match;
    float scale;  // expected pixels per canvas unit
};

// The four rectangles are built once and measured again under every case, so a value kept from an
// earlier screen size would show up as a wrong rectangle.
TEST_F(RectLayout, AnchorsAndPivotsMapToScreenForEveryCanvasSize) {
    const ScreenCase cases[] = {
        {{1080, 1920}, 0, 1},        {{540, 960}, 0, 0.5f},
        {{1440, 2560}, 1, 4.0f / 3}, {{1080, 1080}, 0, 1},
        {{1080, 1080}, 1, 0.5625f},  {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1920, 1080}, 1, 0.5625f},
    };
    auto& corner = Add("Corner");
    // With anchor and pivot both at the top right, the offset places the top right corner. At
    // scale 1 on 1080 x 1920 that corner is (1060, 1890), so the rectangle starts at (860, 1790).
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    corner.SetSizeDelta({200, 100});
    corner.SetAnchoredPosition({-20, -30});
    auto& stretched = Add("Stretched");
    stretched.SetPivot({0.5f, 0.5f});
    // The first pair insets the left and bottom edges, the second the right and top, which takes
    // 40 units off the width and 60 off the height.
    stretched.Stretch({10, 20}, {30, 40});
    auto& centred = Add("Centred", &stretched.gameObject());
    centred.SetSizeDelta({50, 60});
    centred.SetAnchoredPosition({5, -5});
    auto& bottom = Add("Bottom");
    // The anchors span the canvas width, so the size delta is added to that width: -100 leaves 980
    // of 1080 units, 50 free on either side. Vertically the anchors meet, so 150 is the height
    // itself.
    bottom.SetAnchors({0, 0}, {1, 0});
    bottom.SetPivot({0.5f, 0});
    bottom.SetSizeDelta({-100, 150});

    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        ui->SetScreenSize(c.screen);
        scaler->matchWidthOrHeight = c.match;
        float s = c.scale;
        EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-4f);
        float W = c.screen.x, H = c.screen.y;
        // These rectangles are read before the layout is forced, so they must follow the new
        // screen size and match value by themselves. Only the Transform check further down has a
        // layout run ahead of it.
        ExpectRect(corner.ScreenRectangle(), W - 220 * s, H - 130 * s, 200 * s, 100 * s, 0.02f);
        ExpectRect(stretched.ScreenRectangle(), 10 * s, 20 * s, W - 40 * s, H - 60 * s, 0.02f);
        // Centred in the stretched rectangle, whose centre is offset by half the inset difference.
        float cx = (10 * s + (W - 30 * s)) / 2 + 5 * s, cy = (20 * s + (H - 40 * s)) / 2 - 5 * s;
        ExpectRect(centred.ScreenRectangle(), cx - 25 * s, cy - 30 * s, 50 * s, 60 * s, 0.02f);
        ExpectRect(bottom.ScreenRectangle(), 50 * s, 0, W - 100 * s, 150 * s, 0.02f);
        // The Transform follows: a root canvas puts pivots at their screen pixels.
        ui->ForceUpdateLayout();
        Vec3 p = corner.transform().Position();
        EXPECT_NEAR(p.x, W - 20 * s, 0.02f);
        EXPECT_NEAR(p.y, H - 30 * s, 0.02f);
    }
}

// No layout is forced here: scale and rotation must show in ScreenRectangle as soon as they are
// set on the Transform.
TEST_F(RectLayout, ScaleAndRotationApplyAboutThePivot) {
    auto& r = Add("Box");
    r.SetSizeDelta({100, 50});
    r.SetPivot({0, 0});
    r.transform().SetLocalScale({2, 2, 1});
    // Pivot at the canvas centre (540, 960); the box grows up and to the right of it.
    ExpectRect(r.ScreenRectangle(), 540, 960, 200, 100);
    r.transform().SetLocalEulerAngles({0, 0, 90});
    // A quarter turn counter-clockwise swings the box to the left of the pivot.
    ExpectRect(r.ScreenRectangle(), 440, 960, 100, 200, 0.05f);
    Vec2 local;
    // The point is (-90, 140) from the pivot. Undoing the quarter turn gives (140, 90), and
    // undoing the scale of 2 gives (70, 45), which lies inside the 100 x 50 rectangle.
    ASSERT_TRUE(r.ScreenToLocal({450, 1100}, local));
    EXPECT_TRUE(r.Rect().Contains(local));
    // Right of the pivot, where the box stood before it was turned.
    EXPECT_FALSE(r.ContainsScreenPoint({560, 970}));
}

TEST_F(RectLayout, MovingTheTransformMovesTheRectangle) {
    auto& r = Add("Coin");
    r.SetSizeDelta({40, 40});
    // Anchored to the bottom left corner, the anchored position equals the pixel position while
    // the scale is 1, so the expected values can be read straight from SetPosition.
    r.SetAnchors({0, 0}, {0, 0});
    r.SetAnchoredPosition({100, 100});
    // Settles the tree first, so the move below acts on a Transform that already agrees with its
    // rectangle.
    ui->ForceUpdateLayout();
    // A flight tweens the world position, in screen pixels under a root canvas.
    r.transform().SetPosition({300, 500, 0});
    EXPECT_NEAR(r.AnchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().y, 500, 1e-3f);
    ui->SetScreenSize({540, 960});  // half size: the same anchored place shows at half the pixels
    ui->ForceUpdateLayout();
    // The move was taken over into the anchored position, so it survives the resize: 300 units at
    // scale 0.5 show at pixel 150.
    EXPECT_NEAR(r.ScreenCenter().x, 150, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().x, 300, 1e-3f);
}

// Inside a layout or draw pass rectangles are remembered; a change to any of them must show at
// once in every rectangle below it, however deep.
TEST_F(RectLayout, RectanglesRememberedInAPassFollowEveryChange) {
    // Three levels deep, so that a change at the top has to pass through the row to reach the
    // cell, which is the only rectangle read.
    auto& panel = Add("Panel");
    panel.SetSizeDelta({400, 300});
    auto& row = Add("Row", &panel.gameObject());
    row.SetAnchors({0, 0}, {1, 1});
    row.SetSizeDelta({-20, -20});
    auto& cell = Add("Cell", &row.gameObject());
    cell.SetAnchors({0, 0}, {0.5f, 1});
    cell.SetSizeDelta({0, 0});
    // Stays open to the end of the test, so every change below is made while rectangles are being
    // remembered.
    RectTransform::PassScope pass;
    // The row is 400 - 20 by 300 - 20, and the cell takes its left half: 190 x 280. Rect is
    // measured from the centred pivot, hence -95 and -140.
    ExpectRect(cell.Rect(), -95, -140, 190, 280);
    panel.SetSizeDelta({200, 100});
    // The row is now 180 x 80, so half of it is 90 x 80.
    ExpectRect(cell.Rect(), -45, -40, 90, 80);
    row.SetAnchors({0, 0}, {0.5f, 1});
    // The row's anchors now cover half of the panel's 200, so it is 100 - 20 = 80 wide and the
    // cell 40.
    ExpectRect(cell.Rect(), -20, -40, 40, 80);
    ui->SetScreenSize({540, 960});
    ui->ForceUpdateLayout();
    ExpectRect(cell.Rect(), -20, -40, 40, 80);  // sizes are in canvas units
}

TEST_F(RectLayout, VerticalGroupSharesHeightAndAligns) {
    auto& panel = Add("Panel");
    panel.SetSizeDelta({400, 1000});
    auto* group = panel.gameObject().AddComponent<VerticalLayoutGroup>();
    // The first two values are the side paddings and the last two those above and below: a 400
    // wide panel leaves 380 for the rows.
    group->padding = {10, 10, 20, 20};
    group->spacing = 10;
    group->childControlHeight = true;
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    float prefs[] = {100, 200, 50};
    std::vector<RectTransform*> rows;
    for (float h : prefs) {
        auto& row = Add("Row", &panel.gameObject());
        row.gameObject().AddComponent<LayoutElement>()->preferredHeight = h;
        rows.push_back(&row);
    }
    // The third row alone may grow, so it takes all the spare height and the other two keep their
    // preferred heights.
    rows[2]->gameObject().GetComponent<LayoutElement>()->flexibleHeight = 1;
    ui->ForceUpdateLayout();
    // Panel spans y 460..1460 on screen; rows go down from its top minus the padding.
    ExpectRect(rows[0]->ScreenRectangle(), 350, 1460 - 20 - 100, 380, 100);
    // 130 is the top padding of 20, the first row's 100 and one spacing of 10.
    ExpectRect(rows[1]->ScreenRectangle(), 350, 1460 - 130 - 200, 380, 200);
    // The flexible row takes what is left: 1000 - 40 padding - 20 spacing - 300.
    ExpectRect(rows[2]->ScreenRectangle(), 350, 460 + 20, 380, 640);
    // Axis 1 is the vertical one. The sum uses the third row's preferred 50, not the 640 it was
    // stretched to.
    EXPECT_NEAR(group->Preferred(1), 40 + 20 + 350, 1e-3f);
}

TEST_F(RectLayout, HorizontalGroupCentresFixedChildren) {
    auto& bar = Add("Bar");
    bar.SetSizeDelta({600, 100});
    auto* group = bar.gameObject().AddComponent<HorizontalLayoutGroup>();
    // With control off in both directions the group only places the children, and they keep their
    // own 100 x 50.
    group->childControlWidth = group->childControlHeight = false;
    group->spacing = 20;
    group->childAlignment = 4;  // middle centre
    std::vector<RectTransform*> items;
    for (int i = 0; i < 2; ++i) {
        auto& item = Add("Item", &bar.gameObject());
        item.SetSizeDelta({100, 50});
        items.push_back(&item);
    }
    ui->ForceUpdateLayout();
    // 220 wide block centred in 600: starts 190 in from the bar's left edge (240).
    ExpectRect(items[0]->ScreenRectangle(), 240 + 190, 960 - 25, 100, 50);
    // One item and one spacing further on: 190 + 100 + 20 = 310.
    ExpectRect(items[1]->ScreenRectangle(), 240 + 310, 960 - 25, 100, 50);
}

TEST_F(RectLayout, GridFillsRowsAndFitterGrowsTheContent) {
    auto& content = Add("Content");
    content.SetAnchors({0, 1}, {0, 1});
    // With the pivot on the top edge, the fitter's growth goes downwards and the top stays at y
    // 1920, which the item positions below rely on.
    content.SetPivot({0, 1});
    // The height of 10 is only a start value, replaced by the fitter. The width of 500 is exactly
    // two cells, one gap and the side paddings.
    content.SetSizeDelta({500, 10});
    auto* grid = content.gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 300};
    grid->spacing = {50, 40};
    grid->padding = {25, 25, 10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    content.gameObject().AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 5; ++i) items.push_back(&Add("Item", &content.gameObject()));
    ui->ForceUpdateLayout();
    // Three rows: 10 + 3 * 300 + 2 * 40 + 10.
    EXPECT_NEAR(content.Height(), 1000, 1e-3f);
    ExpectRect(items[0]->ScreenRectangle(), 25, 1920 - 10 - 300, 200, 300);
    // The second column starts at 25 + 200 + 50 = 275.
    ExpectRect(items[1]->ScreenRectangle(), 275, 1920 - 10 - 300, 200, 300);
    // The fifth item opens the third row, two steps of 300 + 40 below the first.
    ExpectRect(items[4]->ScreenRectangle(), 25, 1920 - 10 - 2 * 340 - 300, 200, 300);
    // An inactive child leaves its place to the next one.
    items[1]->gameObject().SetActive(false);
    ui->ForceUpdateLayout();
    ExpectRect(items[2]->ScreenRectangle(), 275, 1920 - 10 - 300, 200, 300);
}

TEST_F(RectLayout, TextPreferredSizeDrivesAFitter) {
    auto& label = Add("Label");
    auto* text = label.gameObject().AddComponent<Text>();
    text->fontSize = 50;
    text->SetText("Play");
    auto* fitter = label.gameObject().AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    ui->ForceUpdateLayout();
    // The width depends on the font's glyphs, so it is only held to a range; the height must equal
    // what the text itself reports.
    EXPECT_GT(label.Width(), 60);
    EXPECT_LT(label.Width(), 200);
    EXPECT_NEAR(label.Height(), text->PreferredSize().y, 1e-3f);
}

// The layout runs only after something it reads changed, and then lands where a full layout of
// the same tree lands; a tree left alone (or changed only in ways the layout ignores) is not laid
// out again.
class LayoutOnChange : public stx_test::UiWorld {
protected:
    // Builds one tree with everything the cases touch: a fitted column with a text and two rows, a
    // badge outside any group, and an object that has no rectangle.
    void SetUp() override {
        UiWorld::SetUp();
        panel = &Add("Panel");
        panel->SetAnchors({0, 1}, {0, 1});
        panel->SetPivot({0, 1});
        // Only the width matters here, since the fitter sets the height from the column's content.
        panel->SetSizeDelta({600, 10});
        auto* group = panel->gameObject().AddComponent<VerticalLayoutGroup>();
        group->spacing = 10;
        group->childForceExpandWidth = true;
        panel->gameObject().AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        title = &Add("Title", &panel->gameObject());
        text = title->gameObject().AddComponent<Text>();
        text->SetText("Play");
        for (float h : {100.0f, 150.0f}) {
            rows.push_back(&Add("Row", &panel->gameObject()));
            rows.back()->gameObject().AddComponent<LayoutElement>()->preferredHeight = h;
        }
        badge = &Add("Badge");
        badge->SetSizeDelta({80, 80});
        prop = world.CreateObject("Prop");  // a scene object, no rectangle
    }
    // Lays out until a pass moves nothing; the number of passes it took.
    int Settle() {
        // Counts the calls that reported work, so 0 means nothing was waiting. The limit of 10
        // ends the loop for a layout that never comes to rest.
        int passes = 0;
        while (ui->UpdateLayout() && passes < 10) ++passes;
        return passes;
    }
    // The order is fixed, so two snapshots can be compared index by index.
    std::vector<ScreenRect> Rects() {
        std::vector<ScreenRect> out;
        for (RectTransform* r : {panel, title, rows[0], rows[1], badge})
            out.push_back(r->ScreenRectangle());
        return out;
    }

    RectTransform *panel = nullptr, *title = nullptr, *badge = nullptr;
    std::vector<RectTransform*> rows;
    Text* text = nullptr;
    GameObject* prop = nullptr;
};

// The changes pile up on one tree and depend on their order: the row hidden by one case is shown
// again by the next.
TEST_F(LayoutOnChange, EveryChangeTheLayoutReadsLaysOutAgainLikeAFullLayout) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"size",
         [&] {
             panel->SetSizeDelta({500, 10});
         }},
        {"anchors",
         [&] {
             // The badge is in no layout group, yet changing its anchors must still ask for a
             // layout.
             badge->SetAnchors({1, 0}, {1, 0});
         }},
        {"pivot",
         [&] {
             panel->SetPivot({0, 0.5f});
         }},
        {"text", [&] { text->SetText("Play the next level\nnow"); }},
        {"a child hidden", [&] { rows[0]->gameObject().SetActive(false); }},
        {"a child shown", [&] { rows[0]->gameObject().SetActive(true); }},
        {"an element disabled",
         [&] { rows[1]->gameObject().GetComponent<LayoutElement>()->SetEnabled(false); }},
        {"order", [&] { rows[1]->transform().SetSiblingIndex(0); }},
        {"a new child", [&] { Add("Extra", &panel->gameObject()); }},
        {"a child destroyed", [&] { world.Destroy(&rows[0]->gameObject()); }},
        {"a parent", [&] { badge->transform().SetParent(&rows[1]->transform(), false); }},
        {"the screen",
         [&] {
             ui->SetScreenSize({540, 960});
         }},
    };
    // Uses up the layout owed since SetUp; otherwise the first case could pass without its change
    // being noticed.
    EXPECT_GE(Settle(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_GE(Settle(), 1);
        // Taken before the forced layout, so it holds what the change alone brought about.
        const auto laidOut = Rects();
        ui->ForceUpdateLayout();
        const auto full = Rects();
        for (size_t i = 0; i < full.size(); ++i)
            ExpectRect(laidOut[i], full[i].x, full[i].y, full[i].width, full[i].height, 1e-3f);
        // The forced layout must leave nothing pending, so the next case also starts from a
        // settled tree.
        EXPECT_FALSE(ui->UpdateLayout());
    }
}

TEST_F(LayoutOnChange, AnUnchangedTreeIsNotLaidOutAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"frames",
         [&] {
             for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60);
         }},
        {"a draw list and hit tests",
         [&] {
             ui->BuildDrawList();
             ui->Raycast({100, 100});
             ui->ScreenRectOf(title->gameObject());
         }},
        {"the same values",
         [&] {
             // Writing back the current value must not count as a change.
             panel->SetSizeDelta(panel->SizeDelta());
             badge->SetAnchors(badge->AnchorMin(), badge->AnchorMax());
             text->SetText(text->GetText());
             rows[0]->gameObject().SetActive(true);
         }},
        // Moves, turns and scales of a rectangle are read when drawing, not by the layout.
        {"a moved rectangle",
         [&] {
             badge->SetAnchoredPosition({40, -70});
             badge->transform().SetLocalScale({1.2f, 1.2f, 1});
         }},
        {"a scene object",
         [&] {
             prop->SetActive(false);
             prop->AddComponent<LayoutElement>();
             prop->transform().SetParent(nullptr);
         }},
    };
    Settle();
    // Taken once the tree is settled. The counter also catches a pass run inside Tick or
    // BuildDrawList, which the return value of UpdateLayout in the loop would not reveal.
    const int64_t passes = ui->LayoutPasses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(ui->UpdateLayout());
    }
    EXPECT_EQ(ui->LayoutPasses(), passes);
}

}  // namespace

// Portrait screens match the reference's width; with matchHeightWhenWider a screen wider than
// the reference's shape matches its height instead.
TEST(CanvasScalerTest, WiderScreensMatchHeightWhenAsked) {
    platform::World world;
    auto* scaler = world.CreateObject("Canvas")->AddComponent<platform::CanvasScaler>();
    struct Case {
        platform::Vec2 screen;
        bool byShape;
        float factor;
    };
    // 960 x 540 shows the difference: by width 960 / 1080 = 0.8889, by height 540 / 1920 =
    // 0.28125. 720 x 1600 is narrower than the reference shape, so it keeps the width ratio of
    // 0.6667 even with the flag set.
    const Case cases[] = {
        {{540, 960}, false, 0.5f},    {{540, 960}, true, 0.5f},      {{960, 540}, false, 0.8889f},
        {{960, 540}, true, 0.28125f}, {{1080, 1080}, true, 0.5625f}, {{720, 1600}, true, 0.6667f},
    };
    for (const Case& c : cases) {
        scaler->matchHeightWhenWider = c.byShape;
        EXPECT_NEAR(scaler->ScaleFactorFor(c.screen), c.factor, 1e-3f)
            << c.screen.x << "x" << c.screen.y << (c.byShape ? " by shape" : "");
    }
}
