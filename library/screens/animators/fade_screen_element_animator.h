#pragma once
// Fades an element's image alpha (or its canvas group's alpha when it has no image).

#include "library/screens/animators/abstract_screen_element_animator.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace platform {
class Image;
class CanvasGroup;
}  // namespace platform

namespace corvane::screens {

class AbstractFadeScreenElementAnimator : public AbstractBasicTweenScreenElementAnimator {
public:
    void Show(bool instantly) override;
    void Hide(bool instantly) override;
    virtual float GetAlpha() const = 0;
    virtual void ApplyAlpha(float alpha) = 0;

    // Authored: x = alpha when hidden, y = alpha when shown.
    platform::Vec2 fade{0, 1};
    platform::Ease easeShow = platform::Ease::OutQuad;
    platform::Ease easeHide = platform::Ease::InQuad;
};

struct FadeTarget {
    platform::GameObject* target = nullptr;
    platform::Image* image = nullptr;
    platform::CanvasGroup* canvasGroup = nullptr;
    static FadeTarget From(platform::GameObject& object);
    bool IsValid() const { return target != nullptr; }
    float Alpha() const;
    void SetAlpha(float alpha);
};

class FadeScreenElementAnimator : public AbstractFadeScreenElementAnimator {
public:
    static void Describe(platform::Fields<FadeScreenElementAnimator> f);
    static constexpr const char* Title = "Fade";
    void OnConstructed() override;
    void OnInitialize() override;
    float GetAlpha() const override;
    void ApplyAlpha(float alpha) override;

    FadeTarget target;
};

}  // namespace corvane::screens
