#pragma once
// Slides an element in and out along the anchored x (horizontal) or y (vertical) of its rectangle.

#include "library/screens/animators/abstract_screen_element_animator.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace platform {
class Canvas;
class CanvasScaler;
}  // namespace platform

namespace corvane::screens {

// The slide both kinds share: shown from a point off the element's place back to where it was
// authored, hidden to another; only the axis and the two points differ.
class MoveScreenElementAnimator : public AbstractBasicTweenScreenElementAnimator {
public:
    enum class Axis { X, Y };
    void OnInitialize() override;
    void Show(bool instantly) override;
    void Hide(bool instantly) override;

    platform::Ease easeShow = platform::Ease::OutBack;
    platform::Ease easeHide = platform::Ease::InBack;
    // Resting position, overwritten in OnInitialize.
    platform::Vec3 defaultPosition{};

protected:
    explicit MoveScreenElementAnimator(Axis axis) : axis_(axis) {}
    // Where the slide in starts and where the slide out ends.
    virtual platform::Vec2 ShowFrom() const = 0;
    virtual platform::Vec2 HideTo() const = 0;

private:
    Axis axis_;
};

class HorizontalScreenElementAnimator : public MoveScreenElementAnimator {
public:
    static void Describe(platform::Fields<HorizontalScreenElementAnimator> f);
    static constexpr const char* Title = "Horizontal Move";
    enum class Directions { Left = 0, Right = 1 };

    HorizontalScreenElementAnimator() : MoveScreenElementAnimator(Axis::X) {}
    platform::Vec2 GetDirectionPosition(Directions direction) const;

    Directions showFrom = Directions::Left;
    Directions hideTo = Directions::Right;

protected:
    platform::Vec2 ShowFrom() const override { return GetDirectionPosition(showFrom); }
    platform::Vec2 HideTo() const override { return GetDirectionPosition(hideTo); }
};

class VerticalScreenElementAnimator : public MoveScreenElementAnimator {
public:
    static void Describe(platform::Fields<VerticalScreenElementAnimator> f);
    static constexpr const char* Title = "Vertical Move";
    enum class Directions { Up = 0, Down = 1 };

    VerticalScreenElementAnimator() : MoveScreenElementAnimator(Axis::Y) {}
    void OnInitialize() override;
    platform::Vec2 GetDirectionPosition(Directions direction) const;
    // The canvas scaler's reference resolution.
    platform::Vec2 ScreenSize() const;

    Directions showFrom = Directions::Up;
    Directions hideTo = Directions::Down;
    // Both canvas pointers are looked up again in OnInitialize, which replaces earlier values.
    platform::Canvas* canvas = nullptr;
    platform::CanvasScaler* canvasScaler = nullptr;

protected:
    platform::Vec2 ShowFrom() const override { return GetDirectionPosition(showFrom); }
    platform::Vec2 HideTo() const override { return GetDirectionPosition(hideTo); }
};

}  // namespace corvane::screens
