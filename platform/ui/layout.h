#pragma once
// Automatic layout: groups place their children in a row, a column or a grid; a layout element
// overrides a child's sizes; a size fitter makes a rectangle as big as its content.
//
// The UiSystem lays out every canvas before it draws, hit-tests or answers a rectangle query
// through UiSystem::ForceUpdateLayout; groups drive their children's anchors, positions and
// (when told to control them) sizes, as a layout engine of a game UI does.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Component {
public:
    static void Describe(Fields<LayoutElement> f);
    bool ignoreLayout = false;
    // Negative: not set.
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

// Alignment of the children block inside the group: 0 = upper-left ... 8 = lower-right, as
// TextAnchor.
class LayoutGroup : public Component {
public:
    static void Describe(Fields<LayoutGroup> f);
    Padding padding;
    int childAlignment = 0;
    // Lays out the children in the group's current rectangle.
    virtual void Arrange() = 0;
    // The size the children want along an axis (0 = width, 1 = height), padding included.
    virtual float Preferred(int axis) const = 0;
    virtual float Minimum(int axis) const { return Preferred(axis); }

protected:
    // Children that take part: active, with a rectangle, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;
    // Places a child: top-left anchored, at (x, y) from the group's top-left, with a size.
    static void Place(RectTransform& child, float x, float yFromTop, float w, float h);
};

// Children in a row (Horizontal) or a column (Vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    static void Describe(Fields<HorizontalOrVerticalLayoutGroup> f);
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

    void Arrange() override;
    float Preferred(int axis) const override;
    float Minimum(int axis) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}

private:
    float Total(int axis, bool minimum) const;
    int axis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    static void Describe(Fields<GridLayoutGroup> f);
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Arrange() override;
    float Preferred(int axis) const override;
    // Columns and rows for n children in the current width.
    void GridSize(int n, int& columns, int& rows) const;
};

class ContentSizeFitter : public Component {
public:
    static void Describe(Fields<ContentSizeFitter> f);
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void Fit();
};

namespace layout {
// A child's minimum, preferred and flexible size along an axis (0 = width, 1 = height).
float MinSize(const RectTransform& rt, int axis);
float PreferredSize(const RectTransform& rt, int axis);
float FlexibleSize(const RectTransform& rt, int axis);
// Lays out the tree below a rectangle: fitters first, then groups, parents before children.
void Rebuild(RectTransform& root);
}  // namespace layout

}  // namespace platform
