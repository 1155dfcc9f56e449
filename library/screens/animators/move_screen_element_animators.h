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

class HorizontalScreenElementAnimator : public AbstractBasicTweenScreenElementAnimator {
public:
    static void Describe(platform::Fields<HorizontalScreenElementAnimator> f);
    static constexpr const char* Title = "Horizontal Move";
    enum class Directions { Left = 0, Right = 1 };

    void OnInitialize() override;
    void Show(bool instantly) override;
    void Hide(bool instantly) override;
    platform::Vec2 GetDirectionPosition(Directions direction) const;

    platform::Ease easeShow = platform::Ease::OutBack;
    Directions showFrom = Directions::Left;
    platform::Ease easeHide = platform::Ease::InBack;
    Directions hideTo = Directions::Right;
    platform::Vec3 defaultPosition{};
};

class VerticalScreenElementAnimator : public AbstractBasicTweenScreenElementAnimator {
public:
    static void Describe(platform::Fields<VerticalScreenElementAnimator> f);
    static constexpr const char* Title = "Vertical Move";
    enum class Directions { Up = 0, Down = 1 };

    void OnInitialize() override;
    void Show(bool instantly) override;
    void Hide(bool instantly) override;
    platform::Vec2 GetDirectionPosition(Directions direction) const;
    // The canvas scaler's reference resolution.
    platform::Vec2 ScreenSize() const;

    platform::Ease easeShow = platform::Ease::OutBack;
    Directions showFrom = Directions::Up;
    platform::Ease easeHide = platform::Ease::InBack;
    Directions hideTo = Directions::Down;
    platform::Vec3 defaultPosition{};
    platform::Canvas* canvas = nullptr;
    platform::CanvasScaler* canvasScaler = nullptr;
};

}  // namespace corvane::screens
