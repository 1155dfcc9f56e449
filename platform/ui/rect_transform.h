#pragma once
// The layout rectangle of a UI object.
//
// Units are canvas units: pixels divided by the canvas scale factor. The rectangle is placed in
// its parent's rectangle by anchors (fractions of the parent's size) and a pivot (a fraction of
// its own size); anchoredPosition is the pivot's offset from the anchor reference point, and
// sizeDelta is the size beyond the anchor span (the size itself when both anchors coincide).
// The object's Transform local rotation and scale apply about the pivot.
//
// The Transform's local position is kept equal to the pivot's place in the parent's space, so a
// Transform position of an object under a root canvas is its pivot in screen pixels. Moving the
// Transform (a tween of the world position) moves the rectangle: the next read of
// anchoredPosition takes the new place.

#include <array>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/draw_list.h"

namespace platform {

class Canvas;

class RectTransform : public Component {
public:
    static void Describe(Fields<RectTransform> f);
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 AnchoredPosition() const;
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetAnchoredX(float x) { SetAnchoredPosition({x, AnchoredPosition().y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({AnchoredPosition().x, y}); }
    // Stretches to fill the parent with the given insets (left, bottom) and (right, top).
    void Stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});
    // Sets the size along one axis keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in its own space, relative to the pivot (x, y are the lower-left corner).
    ScreenRect Rect() const;
    Vec2 Size() const { return Rect().Size(); }
    float Width() const { return Rect().width; }
    float Height() const { return Rect().height; }

    // Placement on the screen, in pixels with the origin at the bottom-left.
    // Corners in order lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> ScreenCorners() const;
    // The axis-aligned box around the corners.
    ScreenRect ScreenRectangle() const;
    Vec2 ScreenCenter() const { return ScreenRectangle().Center(); }
    Vec2 LocalToScreen(Vec2 local) const;
    // False when the rectangle has collapsed (zero scale) and the point cannot be mapped.
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // Local space to screen pixels; z is dropped.
    Mat4 LocalToScreenMatrix() const;

    // The rectangle of the parent, or null at a canvas root or outside any canvas.
    RectTransform* ParentRect() const;
    // The root canvas this rectangle belongs to, or null.
    Canvas* RootCanvas() const;

    // A scale on top of the Transform's, for press feedback, applied about the pivot when drawn
    // and hit-tested; it never touches the Transform so tweens of the scale are not disturbed.
    float VisualScale() const { return visualScale_; }
    void SetVisualScale(float s) { visualScale_ = s; }

    // Where the pivot sits in the parent's space for the current anchors and anchoredPosition.
    Vec2 LocalPivotPosition() const;

    // Puts the pivot's place into the Transform (the layout pass does it after size changes).
    void WriteTransform() const;

    bool IsLayoutRect() const override { return true; }

    // While one lives, Rect() answers from a cache that any layout change clears (a setter here
    // that changes a value, an object's activity, parent or components): for the layout pass,
    // the draw list and hit tests, which read each parent's rectangle many times.
    struct PassScope {
        PassScope();
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
    };

private:
    // Every setter of a size input: tells the layout when the value changes.
    template <class T>
    static void Assign(T& field, const T& value);
    void Sync() const;  // adopt a Transform move made from outside
    Vec2 AnchorReference() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{};
    mutable Vec2 written_{};
    mutable bool hasWritten_ = false;
    float visualScale_ = 1;
    mutable ScreenRect rect_{};
    mutable uint64_t rectEpoch_ = 0, rectPass_ = 0;
};

// The object's rectangle, added when missing (UI components need one).
RectTransform& RectOf(GameObject& go);

}  // namespace platform
