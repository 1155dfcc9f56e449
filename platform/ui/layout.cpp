/*
 * Computes sizes and positions for UI rectangles: rows, columns, grids, and rectangles that fit
 * their content. Rebuild walks the tree from parent to child; at each node it fits the size,
 * arranges the children and writes the transform, so a child is handled after its parent has
 * placed it. Measuring runs the other way: the functions in the layout namespace ask a group for
 * its size, and a row or column asks its children through the same functions. Both kinds of group
 * position children with LayoutGroup::Place, in offsets from the top-left corner. Axis 0 is
 * horizontal and axis 1 vertical throughout.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fields.h"

namespace platform {

namespace {

float Axis(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

const LayoutElement* ElementOf(const RectTransform& rt) {
    auto* e = rt.gameObject().GetComponent<LayoutElement>();
    // A disabled element counts as absent, so its sizes and its ignoreLayout flag have no effect.
    return e && e->Enabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const RectTransform& rt) {
    auto* g = rt.gameObject().GetComponent<LayoutGroup>();
    return g && g->Enabled() ? g : nullptr;
}

// Fraction of the free space before the block: 0 at the start (left or top), 1 at the end.
float AlignFraction(int alignment, int axis) {
    // The nine anchors are numbered row by row from the upper left. Number 5 has column 5 % 3 = 2
    // and row 5 / 3 = 1, giving 1 across (right) and 0.5 down (middle).
    int a = std::clamp(alignment, 0, 8);
    return (axis == 0 ? a % 3 : a / 3) * 0.5f;
}

}  // namespace

namespace layout {

float MinSize(const RectTransform& rt, int axis) {
    if (auto* e = ElementOf(rt)) {
        float v = axis == 0 ? e->minWidth : e->minHeight;
        // Zero is a real setting and overrides the group's minimum; a negative value falls through
        // to it.
        if (v >= 0) return v;
    }
    if (auto* g = GroupOf(rt)) return g->Minimum(axis);
    return 0;
}

float PreferredSize(const RectTransform& rt, int axis) {
    // The minimum is a floor for each result below, so callers can count on preferred >= minimum.
    // The first source that has an answer wins: the element, then a group, then text, then the
    // current size.
    float mn = MinSize(rt, axis);
    if (auto* e = ElementOf(rt)) {
        float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return std::max(v, mn);
    }
    if (auto* g = GroupOf(rt)) return std::max(g->Preferred(axis), mn);
    if (auto* t = rt.gameObject().GetComponent<Text>(); t && t->Enabled())
        return std::max(Axis(t->PreferredSize(), axis), mn);
    // Anything else wants the size it was given.
    return std::max(Axis(rt.Size(), axis), mn);
}

float FlexibleSize(const RectTransform& rt, int axis) {
    // Flexibility comes only from an element. A group does not pass on that of its children, so a
    // nested group that should grow needs its own element or the parent's force-expand option.
    if (auto* e = ElementOf(rt)) {
        float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    return 0;
}

void Rebuild(RectTransform& rt) {
    // The order matters: Arrange divides up the size that Fit has just set, and the transform is
    // written once this node's own size is final.
    if (auto* f = rt.gameObject().GetComponent<ContentSizeFitter>(); f && f->Enabled()) f->Fit();
    if (auto* g = rt.gameObject().GetComponent<LayoutGroup>(); g && g->Enabled()) g->Arrange();
    rt.WriteTransform();
    for (Transform* child : rt.transform().Children()) {
        GameObject& go = child->gameObject();
        if (!go.ActiveSelf() || go.IsDestroyed()) continue;
        // Recursing after Arrange lets a nested group lay out its children within the size it was
        // given here. A child without a RectTransform ends the walk for its whole branch.
        if (auto* crt = go.GetComponent<RectTransform>()) Rebuild(*crt);
    }
}

}  // namespace layout

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().Children()) {
        GameObject& go = child->gameObject();
        if (!go.ActiveSelf() || go.IsDestroyed()) continue;
        auto* rt = go.GetComponent<RectTransform>();
        if (!rt) continue;
        // An ignored child takes no space and keeps its own anchors and position, but Rebuild
        // still visits it.
        if (auto* e = ElementOf(*rt); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float yFromTop, float w, float h) {
    Vec2 pivot = child.Pivot();
    // Both anchors sit on the parent's top-left corner, so the size delta is the full size and the
    // position is measured from that corner. This replaces whatever anchors the child had.
    child.SetAnchors({0, 1}, {0, 1});
    child.SetSizeDelta({w, h});
    // The anchored position is that of the pivot, with y up, hence the minus sign. For x 10, y 20,
    // size 100x40 and a centred pivot it is (10 + 50, -(20 + 20)) = (60, -40).
    child.SetAnchoredPosition({x + pivot.x * w, -(yFromTop + (1 - pivot.y) * h)});
}

// Size the group needs on one axis: the sum of the children plus gaps along its main axis, or the
// largest child across it, plus padding in both cases. Three children of 50 with spacing 10 and
// padding 5 + 5 need 150 + 20 + 10 = 180 along the main axis. With no children only the padding
// remains.
float HorizontalOrVerticalLayoutGroup::Total(int axis, bool minimum) const {
    auto children = LayoutChildren();
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float total = 0;
    for (RectTransform* c : children) {
        // A child whose size the group does not control counts with its current size, for the
        // minimum as well as the preferred total.
        float v = control ? (minimum ? layout::MinSize(*c, axis) : layout::PreferredSize(*c, axis))
                          : Axis(c->Size(), axis);
        if (axis == axis_)
            total += v;
        else
            total = std::max(total, v);
    }
    if (axis == axis_ && children.size() > 1)
        total += spacing * static_cast<float>(children.size() - 1);
    return total + pad;
}

float HorizontalOrVerticalLayoutGroup::Preferred(int axis) const {
    return Total(axis, false);
}
float HorizontalOrVerticalLayoutGroup::Minimum(int axis) const {
    return Total(axis, true);
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    // Only the order is reversed; the block still starts from the same side and follows the same
    // alignment.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    RectTransform& self = RectOf(gameObject());
    Vec2 size = self.Size();
    const int main = axis_, cross = 1 - axis_;
    bool control[2] = {childControlWidth, childControlHeight};
    bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    float inner[2] = {size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    size_t n = children.size();

    // Sizes along the main axis, shared out as a game UI layout does: between min and preferred
    // when space is short, extra space to the flexible children when there is more.
    std::vector<float> mainSize(n), crossSize(n);
    float totalMin = 0, totalPref = 0, totalFlex = 0;
    for (size_t i = 0; i < n; ++i) {
        RectTransform& c = *children[i];
        if (control[main]) {
            float mn = layout::MinSize(c, main), pref = layout::PreferredSize(c, main);
            // Force-expand gives each child a weight of at least 1, while a larger flexible size
            // set on its element still counts.
            float flex = std::max(layout::FlexibleSize(c, main), expand[main] ? 1.0f : 0.0f);
            totalMin += mn;
            totalPref += pref;
            totalFlex += flex;
        } else {
            float v = Axis(c.Size(), main);
            totalMin += v;
            totalPref += v;
            totalFlex += expand[main] ? 1.0f : 0.0f;
        }
    }
    float gaps = spacing * static_cast<float>(n - 1);
    float avail = inner[main] - gaps;
    // How far all children move from minimum to preferred size. Two children with minimum 50 and
    // preferred 100 in 150 units give (150 - 100) / (200 - 100) = 0.5, so 75 each. Below the total
    // minimum it stays at 0 and the children overflow; equal totals skip the division by zero.
    float shortT = totalPref > totalMin
                       ? std::clamp((avail - totalMin) / (totalPref - totalMin), 0.0f, 1.0f)
                       : 1.0f;
    // Space beyond the preferred total, shared by weight: 100 spare units with weights 1 and 3 add
    // 25 and 75.
    float extra = std::max(0.0f, avail - totalPref);
    float used = 0;
    // All sizes are settled before anything is placed, because the aligned start depends on the
    // sum of them.
    for (size_t i = 0; i < n; ++i) {
        RectTransform& c = *children[i];
        float flex;
        float v;
        if (control[main]) {
            float mn = layout::MinSize(c, main), pref = layout::PreferredSize(c, main);
            flex = std::max(layout::FlexibleSize(c, main), expand[main] ? 1.0f : 0.0f);
            v = mn + (pref - mn) * shortT;
            if (totalFlex > 0) v += extra * flex / totalFlex;
        } else {
            v = Axis(c.Size(), main);
        }
        mainSize[i] = v;
        used += v;
        if (control[cross]) {
            float mn = layout::MinSize(c, cross), pref = layout::PreferredSize(c, cross);
            float cflex = std::max(layout::FlexibleSize(c, cross), expand[cross] ? 1.0f : 0.0f);
            // A flexible child fills the cross axis. Otherwise it takes the space there is,
            // between its minimum and preferred size: with 20 and 60, an inner size of 100 gives
            // 60, 40 gives 40 and 10 gives 20.
            crossSize[i] = cflex > 0 ? std::max(mn, inner[cross])
                                     : std::clamp(inner[cross], mn, std::max(mn, pref));
        } else {
            crossSize[i] = Axis(c.Size(), cross);
        }
    }
    used += gaps;
    float startPad[2] = {padding.left, padding.top};
    float pos = startPad[main];
    // When controlled children are flexible they absorb the spare space, so there is nothing to
    // align. Otherwise the whole block is shifted: 300 inside, 200 used and centred moves it by
    // 50. A block that is too long gives a negative shift and, when centred, spills over both
    // ends.
    if (totalFlex <= 0 || !control[main])
        pos += (inner[main] - used) * AlignFraction(childAlignment, main);
    for (size_t i = 0; i < n; ++i) {
        float crossPos =
            startPad[cross] + (inner[cross] - crossSize[i]) * AlignFraction(childAlignment, cross);
        float x = main == 0 ? pos : crossPos;
        float y = main == 0 ? crossPos : pos;
        float w = main == 0 ? mainSize[i] : crossSize[i];
        float h = main == 0 ? crossSize[i] : mainSize[i];
        Place(*children[i], x, y, w, h);
        pos += mainSize[i] + spacing;
    }
}

void GridLayoutGroup::GridSize(int n, int& columns, int& rows) const {
    // Both counts come out as at least 1, even for an empty grid, so callers can divide by them.
    // Adding the divisor minus one rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
    n = std::max(n, 0);
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
        rows = std::max(1, (n + columns - 1) / columns);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = std::max(1, (n + rows - 1) / rows);
    } else {
        float width = RectOf(gameObject()).Size().x - padding.left - padding.right;
        // The last column needs no gap after it, so one spacing is added to the width first: 320
        // wide with cells of 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps an
        // exact fit from rounding down to 2.
        columns = std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) /
                                                          (cellSize.x + spacing.x))));
        rows = std::max(1, (n + columns - 1) / columns);
    }
}

float GridLayoutGroup::Preferred(int axis) const {
    int n = static_cast<int>(LayoutChildren().size());
    int cols, rows;
    GridSize(n, cols, rows);
    // GridSize reports at least one row and column, so an empty grid is reset here to need only
    // its padding.
    if (n == 0) cols = rows = 0;
    if (axis == 0)
        return padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Arrange() {
    auto children = LayoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int cols, rows;
    GridSize(n, cols, rows);
    RectTransform& self = RectOf(gameObject());
    Vec2 size = self.Size();
    // The block actually used, aligned in the free space.
    int usedCols = startAxis == StartAxis::Horizontal ? std::min(cols, n) : (n + rows - 1) / rows;
    int usedRows = startAxis == StartAxis::Horizontal ? (n + cols - 1) / cols : std::min(rows, n);
    // Here the full grid counts instead. With 5 cells and 4 columns there are 2 rows; filling
    // downwards reaches only 3 columns, yet the block is aligned as 4 wide.
    if (startAxis == StartAxis::Vertical && constraint == Constraint::Flexible) {
        usedRows = rows;
        usedCols = cols;
    }
    float blockW = usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
    float blockH = usedRows * cellSize.y + std::max(0, usedRows - 1) * spacing.y;
    float innerW = size.x - padding.left - padding.right;
    float innerH = size.y - padding.top - padding.bottom;
    float x0 = padding.left + (innerW - blockW) * AlignFraction(childAlignment, 0);
    float y0 = padding.top + (innerH - blockH) * AlignFraction(childAlignment, 1);
    bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int col, row;
        if (startAxis == StartAxis::Horizontal) {
            col = i % cols;
            row = i / cols;
        } else {
            row = i % rows;
            col = i / rows;
        }
        // Mirrors within the used block, so with 3 columns the first cell goes to column 2 and a
        // short last row stays against the right side.
        if (flipX) col = usedCols - 1 - col;
        if (flipY) row = usedRows - 1 - row;
        Place(*children[static_cast<size_t>(i)], x0 + col * (cellSize.x + spacing.x),
              y0 + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

void ContentSizeFitter::Fit() {
    RectTransform& rt = RectOf(gameObject());
    // The size is measured on the fitter's own object, so it comes from an element, group or text
    // beside it. With none of these the preferred size is the current one and nothing changes.
    auto fit = [&](FitMode mode, int axis) {
        if (mode == FitMode::Unconstrained) return;
        float v =
            mode == FitMode::MinSize ? layout::MinSize(rt, axis) : layout::PreferredSize(rt, axis);
        // Leaves the rectangle untouched when it already fits, apart from rounding noise.
        if (std::abs(v - Axis(rt.Size(), axis)) > 1e-4f)
            rt.SetSizeWithCurrentAnchors(
                axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, v);
    };
    // Width goes first because height can depend on it: a flexible grid counts its columns, and so
    // its rows, from the current width.
    fit(horizontalFit, 0);
    fit(verticalFit, 1);
}

void LayoutElement::Describe(Fields<LayoutElement> f) {
    f.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    f.Field("minWidth", &LayoutElement::minWidth).Note("below 0: not set");
    f.Field("minHeight", &LayoutElement::minHeight);
    f.Field("preferredWidth", &LayoutElement::preferredWidth);
    f.Field("preferredHeight", &LayoutElement::preferredHeight);
    f.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    f.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutGroup::Describe(Fields<LayoutGroup> f) {
    f.Custom("padding", "number, [left, right, top, bottom] or {left, right, top, bottom}",
             [](LayoutGroup& g, const FieldReader& r) { g.padding = ui_fields::ReadPadding(r); })
        .Shown("0");
    // Kept as the anchor's number; always read, so an unset one is UpperLeft.
    f.Custom("childAlignment", "UpperLeft | UpperCenter | ... | LowerRight, or a number",
             [](LayoutGroup& g, const FieldReader& r) {
                 TextAnchor anchor = TextAnchor::UpperLeft;
                 // Names follow the anchor numbering that AlignFraction splits into column and
                 // row.
                 fields::ReadEnum(r, "childAlignment", ui_fields::Anchors(), anchor);
                 g.childAlignment = static_cast<int>(anchor);
             })
        .Shown("UpperLeft");
}

void HorizontalOrVerticalLayoutGroup::Describe(Fields<HorizontalOrVerticalLayoutGroup> f) {
    // Describe is static, so the shared padding and childAlignment fields are registered only
    // through this call.
    LayoutGroup::Describe(f);
    f.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    f.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    f.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
    f.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
    f.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    f.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

void GridLayoutGroup::Describe(Fields<GridLayoutGroup> f) {
    LayoutGroup::Describe(f);
    f.Field("cellSize", &GridLayoutGroup::cellSize);
    f.Field("spacing", &GridLayoutGroup::spacing);
    f.Enum("startCorner", &GridLayoutGroup::startCorner,
           {{"UpperLeft", Corner::UpperLeft},
            {"UpperRight", Corner::UpperRight},
            {"LowerLeft", Corner::LowerLeft},
            {"LowerRight", Corner::LowerRight}});
    f.Enum("startAxis", &GridLayoutGroup::startAxis,
           {{"Horizontal", StartAxis::Horizontal}, {"Vertical", StartAxis::Vertical}});
    f.Enum("constraint", &GridLayoutGroup::constraint,
           {{"Flexible", Constraint::Flexible},
            {"FixedColumnCount", Constraint::FixedColumnCount},
            {"FixedRowCount", Constraint::FixedRowCount}});
    f.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::Describe(Fields<ContentSizeFitter> f) {
    // One table serves both axes, so they accept the same names.
    const std::vector<std::pair<std::string, FitMode>> modes = {
        {"Unconstrained", FitMode::Unconstrained},
        {"MinSize", FitMode::MinSize},
        {"PreferredSize", FitMode::PreferredSize}};
    f.Enum("horizontalFit", &ContentSizeFitter::horizontalFit, modes);
    f.Enum("verticalFit", &ContentSizeFitter::verticalFit, modes);
}

}  // namespace platform
