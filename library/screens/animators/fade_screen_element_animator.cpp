/*
 * Animates one alpha value between the two ends of fade. Show and Hide either set the end value
 * and finish at once, or hand a tween to SetTween, whose completion finishes the toggle. The tween
 * works through GetAlpha and ApplyAlpha, which the concrete class forwards to a FadeTarget holding
 * the image or canvas group.
 */
#include "library/screens/animators/fade_screen_element_animator.h"

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

namespace corvane::screens {

void AbstractFadeScreenElementAnimator::Show(bool instantly) {
    Cancel();
    if (instantly) {
        ApplyAlpha(fade.y);
        Finish();
        return;
    }
    auto& engine = world().GetSystem<platform::TweenEngine>();
    auto tween = engine.To<float>([this] { return GetAlpha(); }, [this](float a) { ApplyAlpha(a); },
                                  fade.y, RealAnimationDuration());
    // Starts at the hidden alpha even if a hide was interrupted: with fade {0, 1} and a hide
    // cancelled at 0.4, the show runs from 0 to 1, not from 0.4.
    tween->SetFrom(fade.x);
    tween->SetEase(easeShow);
    SetTween(tween);
}

void AbstractFadeScreenElementAnimator::Hide(bool instantly) {
    Cancel();
    if (instantly) {
        ApplyAlpha(fade.x);
        Finish();
        return;
    }
    auto& engine = world().GetSystem<platform::TweenEngine>();
    auto tween = engine.To<float>([this] { return GetAlpha(); }, [this](float a) { ApplyAlpha(a); },
                                  fade.x, RealAnimationDuration());
    tween->SetFrom(fade.y);
    tween->SetEase(easeHide);
    SetTween(tween);
}

FadeTarget FadeTarget::From(platform::GameObject& object) {
    FadeTarget t;
    t.target = &object;
    t.image = object.GetComponent<platform::Image>();
    t.canvasGroup = object.GetComponent<platform::CanvasGroup>();
    return t;
}

float FadeTarget::Alpha() const {
    if (image) return image->color.a;
    if (canvasGroup) return canvasGroup->alpha;
    return 1;
}

// The image wins when both exist, as in Alpha; with neither, nothing changes and Alpha reports 1.
void FadeTarget::SetAlpha(float alpha) {
    if (image) {
        image->color.a = alpha;
    } else if (canvasGroup) {
        canvasGroup->alpha = alpha;
    }
}

void FadeScreenElementAnimator::OnConstructed() {
    target = FadeTarget::From(gameObject());
    // The current alpha becomes the shown end, so an image at 0.8 gives fade {0, 0.8}.
    fade = {0, target.Alpha()};
}

void FadeScreenElementAnimator::OnInitialize() {
    AbstractFadeScreenElementAnimator::OnInitialize();
    if (!target.IsValid()) target = FadeTarget::From(gameObject());
}

float FadeScreenElementAnimator::GetAlpha() const {
    return target.Alpha();
}
void FadeScreenElementAnimator::ApplyAlpha(float alpha) {
    target.SetAlpha(alpha);
}

void FadeScreenElementAnimator::Describe(platform::Fields<FadeScreenElementAnimator> f) {
    AbstractScreenElementAnimator::Describe(f);
    f.Field("fade", &FadeScreenElementAnimator::fade).Note("alpha hidden, alpha shown");
    DescribeEases(f);
}

}  // namespace corvane::screens
