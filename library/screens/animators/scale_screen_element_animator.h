#pragma once
// Grows an element from defaultScale x fromScaleModifier to its authored scale; shrinks it to 0.

#include "library/screens/animators/abstract_screen_element_animator.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace corvane::screens {

class ScaleScreenElementAnimator : public AbstractBasicTweenScreenElementAnimator {
public:
    static void Describe(platform::Fields<ScaleScreenElementAnimator> f);
    static constexpr const char* Title = "Scale";

    void OnInitialize() override;
    void Show(bool instantly) override;
    void Hide(bool instantly) override;

    platform::Ease easeShow = platform::Ease::OutBack;
    float fromScaleModifier = 0;
    platform::Ease easeHide = platform::Ease::InBack;
    platform::Vec3 defaultScale{1, 1, 1};

protected:
    // Seconds of the hide tween.
    virtual float HideDuration() const { return RealAnimationDuration(); }
};

}  // namespace corvane::screens
