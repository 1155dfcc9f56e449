/*
 * Drives an element's local scale through the tween engine. Initialization must come first,
 * because it records the authored scale that Show returns to. Show and Hide both call Cancel, then
 * either write the end scale and finish at once or pass a tween to the base class.
 */
#include "library/screens/animators/scale_screen_element_animator.h"

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace corvane::screens {

void ScaleScreenElementAnimator::OnInitialize() {
    AbstractBasicTweenScreenElementAnimator::OnInitialize();
    defaultScale = transform().LocalScale();
}

void ScaleScreenElementAnimator::Show(bool instantly) {
    Cancel();
    if (instantly) {
        transform().SetLocalScale(defaultScale);
        Finish();
        return;
    }
    auto tween = world().GetSystem<platform::TweenEngine>().Scale(transform(), defaultScale,
                                                                  RealAnimationDuration());
    // An authored scale of 2 with a modifier of 0.5 starts at 1; the default modifier of 0 starts
    // from nothing.
    tween->SetFrom(defaultScale * fromScaleModifier);
    tween->SetEase(easeShow);
    SetTween(tween);
}

void ScaleScreenElementAnimator::Hide(bool instantly) {
    Cancel();
    if (instantly) {
        transform().SetLocalScale({0, 0, 0});
        Finish();
        return;
    }
    // No start value is set, so shrinking begins at the current scale.
    auto tween =
        world().GetSystem<platform::TweenEngine>().Scale(transform(), 0.0f, HideDuration());
    tween->SetEase(easeHide);
    SetTween(tween);
}

void ScaleScreenElementAnimator::Describe(platform::Fields<ScaleScreenElementAnimator> f) {
    AbstractScreenElementAnimator::Describe(f);
    f.Field("fromScaleModifier", &ScaleScreenElementAnimator::fromScaleModifier)
        .Note("shown from the authored scale times this");
    DescribeEases(f);
}

}  // namespace corvane::screens
