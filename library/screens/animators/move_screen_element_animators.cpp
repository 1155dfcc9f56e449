/*
 * Moves a UI element along one anchored axis between its authored place and an outer point.
 * Initialization records the authored position, which Show uses as its destination, so
 * OnInitialize has to run before the first Show. The subclasses supply the axis and the outer
 * points, worked out from the rectangle's size at the moment of the call. Animated calls hand
 * their tween to the base class through SetTween, while instant ones write the position and call
 * Finish directly.
 */
#include "library/screens/animators/move_screen_element_animators.h"

#include <optional>
#include <stdexcept>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace corvane::screens {
namespace {

// Turns a missing rectangle into an exception naming the object, so callers can hold a reference
// without testing it.
platform::RectTransform& Need(platform::RectTransform* rect, const platform::GameObject& go) {
    if (!rect) throw std::runtime_error("No layout rectangle on " + go.Name());
    return *rect;
}

using Axis = MoveScreenElementAnimator::Axis;

// Slides one axis of the anchored position; the tween targets the rectangle so a later hide
// can kill it, and does nothing once the rectangle is gone.
platform::TweenPtr SlideAxis(platform::World& world, platform::RectTransform& rect, Axis axis,
                             std::optional<float> from, float to, float duration,
                             platform::Ease ease) {
    // The tween may outlive the rectangle, so the getter and setter hold a Ref and test it on
    // every call.
    platform::Ref<platform::RectTransform> r(&rect);
    auto tween = world.GetSystem<platform::TweenEngine>().To<float>(
        [r, axis] {
            if (!r) return 0.0f;
            return axis == Axis::X ? r->AnchoredPosition().x : r->AnchoredPosition().y;
        },
        [r, axis](float v) {
            if (!r) return;
            if (axis == Axis::X)
                r->SetAnchoredX(v);
            else
                r->SetAnchoredY(v);
        },
        to, duration);
    // Show passes the outer point as the start; Hide passes none, which leaves the getter's
    // current coordinate as the starting point.
    if (from) tween->SetFrom(*from);
    tween->SetEase(ease);
    // The target is the rectangle as an Object pointer, the same cast Hide gives to KillTarget;
    // the two must match for the kill to find this tween.
    tween->SetTarget(static_cast<const platform::Object*>(&rect));
    return tween;
}

}  // namespace

void MoveScreenElementAnimator::OnInitialize() {
    AbstractBasicTweenScreenElementAnimator::OnInitialize();
    platform::Vec2 p = Need(RectTransform(), gameObject()).AnchoredPosition();
    defaultPosition = {p.x, p.y, 0};
}

void MoveScreenElementAnimator::Show(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    if (instantly) {
        // Restores both coordinates, whereas the tween below writes just the slide axis.
        rect.SetAnchoredPosition({defaultPosition.x, defaultPosition.y});
        Finish();
        return;
    }
    platform::Vec2 from = ShowFrom();
    SetTween(SlideAxis(world(), rect, axis_, axis_ == Axis::X ? from.x : from.y,
                       axis_ == Axis::X ? defaultPosition.x : defaultPosition.y,
                       RealAnimationDuration(), easeShow));
}

void MoveScreenElementAnimator::Hide(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    // Stops a slide still running on this rectangle before a new position is set, since its next
    // update would overwrite that value.
    world().GetSystem<platform::TweenEngine>().KillTarget(
        static_cast<const platform::Object*>(&rect));
    platform::Vec2 to = HideTo();
    if (instantly) {
        rect.SetAnchoredPosition(to);
        Finish();
        return;
    }
    SetTween(SlideAxis(world(), rect, axis_, std::nullopt, axis_ == Axis::X ? to.x : to.y,
                       RealAnimationDuration(), easeHide));
}

platform::Vec2 HorizontalScreenElementAnimator::GetDirectionPosition(Directions direction) const {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    platform::Vec2 current = rect.AnchoredPosition();
    switch (direction) {
        case Directions::Left:
            // The coordinate off the slide axis is kept: a 200 wide rectangle at y 40 gives (-200,
            // 40).
            return {-rect.Width(), current.y};
        case Directions::Right: {
            float screenWidth = world().GetSystem<platform::Input>().ScreenSize().x;
            // With a 1080 wide screen and a 200 wide rectangle, x becomes 1280.
            return {screenWidth + rect.Width(), current.y};
        }
    }
    return {0, 0};
}

void VerticalScreenElementAnimator::OnInitialize() {
    canvas = nullptr;
    // The climb starts at the parent and stops at the nearest canvas; one on the element's own
    // object is not considered.
    for (platform::Transform* t = transform().Parent(); t && !canvas; t = t->Parent())
        canvas = t->gameObject().GetComponent<platform::Canvas>();
    canvasScaler = canvas ? canvas->gameObject().GetComponent<platform::CanvasScaler>() : nullptr;
    MoveScreenElementAnimator::OnInitialize();
}

platform::Vec2 VerticalScreenElementAnimator::ScreenSize() const {
    if (!canvasScaler) throw std::runtime_error("No canvas scaler above " + gameObject().Name());
    return canvasScaler->referenceResolution;
}

platform::Vec2 VerticalScreenElementAnimator::GetDirectionPosition(Directions direction) const {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    platform::Vec2 current = rect.AnchoredPosition();
    switch (direction) {
        case Directions::Down:
            // This direction needs the scaler and throws without it; Up does not. A reference
            // height of 1920 and a 300 high rectangle give y = -2220.
            return {current.x, -ScreenSize().y - rect.Height()};
        case Directions::Up:
            return {current.x, rect.Height()};
    }
    return {0, 0};
}

void HorizontalScreenElementAnimator::Describe(
    platform::Fields<HorizontalScreenElementAnimator> f) {
    AbstractScreenElementAnimator::Describe(f);
    f.Enum("showFrom", &HorizontalScreenElementAnimator::showFrom,
           {{"Left", Directions::Left}, {"Right", Directions::Right}});
    f.Enum("hideTo", &HorizontalScreenElementAnimator::hideTo,
           {{"Left", Directions::Left}, {"Right", Directions::Right}});
    DescribeEases(f);
}

void VerticalScreenElementAnimator::Describe(platform::Fields<VerticalScreenElementAnimator> f) {
    AbstractScreenElementAnimator::Describe(f);
    f.Enum("showFrom", &VerticalScreenElementAnimator::showFrom,
           {{"Up", Directions::Up}, {"Down", Directions::Down}});
    f.Enum("hideTo", &VerticalScreenElementAnimator::hideTo,
           {{"Up", Directions::Up}, {"Down", Directions::Down}});
    DescribeEases(f);
}

}  // namespace corvane::screens
