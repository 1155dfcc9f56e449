#include "library/screens/animators/move_screen_element_animators.h"

#include <stdexcept>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace corvane::screens {
namespace {

platform::RectTransform& Need(platform::RectTransform* rect, const platform::GameObject& go) {
    if (!rect) throw std::runtime_error("No layout rectangle on " + go.Name());
    return *rect;
}

}  // namespace

void HorizontalScreenElementAnimator::OnInitialize() {
    AbstractBasicTweenScreenElementAnimator::OnInitialize();
    platform::Vec2 p = Need(RectTransform(), gameObject()).AnchoredPosition();
    defaultPosition = {p.x, p.y, 0};
}

platform::Vec2 HorizontalScreenElementAnimator::GetDirectionPosition(Directions direction) const {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    platform::Vec2 current = rect.AnchoredPosition();
    switch (direction) {
        case Directions::Left:
            return {-rect.Width(), current.y};
        case Directions::Right: {
            float screenWidth = world().GetSystem<platform::Input>().ScreenSize().x;
            return {screenWidth + rect.Width(), current.y};
        }
    }
    return {0, 0};
}

void HorizontalScreenElementAnimator::Show(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    if (instantly) {
        rect.SetAnchoredPosition({defaultPosition.x, defaultPosition.y});
        Finish();
        return;
    }
    float from = GetDirectionPosition(showFrom).x;
    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Ref<platform::RectTransform> r(&rect);
    auto tween = engine.To<float>([r] { return r ? r->AnchoredPosition().x : 0.0f; },
                                  [r](float x) {
                                      if (r) r->SetAnchoredX(x);
                                  },
                                  defaultPosition.x, RealAnimationDuration());
    tween->SetFrom(from);
    tween->SetEase(easeShow);
    tween->SetTarget(static_cast<const platform::Object*>(&rect));
    SetTween(tween);
}

void HorizontalScreenElementAnimator::Hide(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    world().GetSystem<platform::TweenEngine>().KillTarget(
        static_cast<const platform::Object*>(&rect));
    platform::Vec2 to = GetDirectionPosition(hideTo);
    if (instantly) {
        rect.SetAnchoredPosition(to);
        Finish();
        return;
    }
    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Ref<platform::RectTransform> r(&rect);
    auto tween = engine.To<float>([r] { return r ? r->AnchoredPosition().x : 0.0f; },
                                  [r](float x) {
                                      if (r) r->SetAnchoredX(x);
                                  },
                                  to.x, RealAnimationDuration());
    tween->SetEase(easeHide);
    tween->SetTarget(static_cast<const platform::Object*>(&rect));
    SetTween(tween);
}

void VerticalScreenElementAnimator::OnInitialize() {
    AbstractBasicTweenScreenElementAnimator::OnInitialize();
    canvas = nullptr;
    for (platform::Transform* t = transform().Parent(); t && !canvas; t = t->Parent())
        canvas = t->gameObject().GetComponent<platform::Canvas>();
    canvasScaler = canvas ? canvas->gameObject().GetComponent<platform::CanvasScaler>() : nullptr;
    platform::Vec2 p = Need(RectTransform(), gameObject()).AnchoredPosition();
    defaultPosition = {p.x, p.y, 0};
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
            return {current.x, -ScreenSize().y - rect.Height()};
        case Directions::Up:
            return {current.x, rect.Height()};
    }
    return {0, 0};
}

void VerticalScreenElementAnimator::Show(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    if (instantly) {
        rect.SetAnchoredPosition({defaultPosition.x, defaultPosition.y});
        Finish();
        return;
    }
    float from = GetDirectionPosition(showFrom).y;
    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Ref<platform::RectTransform> r(&rect);
    auto tween = engine.To<float>([r] { return r ? r->AnchoredPosition().y : 0.0f; },
                                  [r](float y) {
                                      if (r) r->SetAnchoredY(y);
                                  },
                                  defaultPosition.y, RealAnimationDuration());
    tween->SetFrom(from);
    tween->SetEase(easeShow);
    tween->SetTarget(static_cast<const platform::Object*>(&rect));
    SetTween(tween);
}

void VerticalScreenElementAnimator::Hide(bool instantly) {
    platform::RectTransform& rect = Need(RectTransform(), gameObject());
    world().GetSystem<platform::TweenEngine>().KillTarget(
        static_cast<const platform::Object*>(&rect));
    platform::Vec2 to = GetDirectionPosition(hideTo);
    if (instantly) {
        rect.SetAnchoredPosition(to);
        Finish();
        return;
    }
    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Ref<platform::RectTransform> r(&rect);
    auto tween = engine.To<float>([r] { return r ? r->AnchoredPosition().y : 0.0f; },
                                  [r](float y) {
                                      if (r) r->SetAnchoredY(y);
                                  },
                                  to.y, RealAnimationDuration());
    tween->SetEase(easeHide);
    tween->SetTarget(static_cast<const platform::Object*>(&rect));
    SetTween(tween);
}

}  // namespace corvane::screens
