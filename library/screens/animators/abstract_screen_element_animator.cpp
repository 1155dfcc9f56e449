/*
 * Runs the show and hide cycle that concrete animators plug into. Toggle initializes on first use,
 * cancels what is running, makes a new promise and calls Show or Hide. The animator ends by
 * calling Finish, directly or through the completion of the tween given to SetTween. That resolves
 * the promise, and only then is the idle animation switched.
 */
#include "library/screens/animators/abstract_screen_element_animator.h"

#include "library/screens/animators/idle_animations.h"
#include "library/screens/screen_element_controller.h"
#include "platform/core/fields.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace corvane::screens {

using platform::Promise;

Promise<> AbstractScreenElementAnimator::Toggle(bool toggle, bool instantly, float playbackSpeed) {
    try {
        if (!initialized_) {
            // Runs before the first Show or Hide, so a scale idle animation records the object's
            // scale before this toggle changes it. The flag is set afterwards, so an
            // initialization that throws is tried again next time.
            OnInitialize();
            initialized_ = true;
        }
        Cancel();
        playbackSpeed_ = playbackSpeed;
        // Must precede Show and Hide: an instant one calls Finish before returning, and that has
        // to resolve this toggle's promise, not the previous one.
        promise_ = Promise<>();
        Promise<> pending = promise_;
        if (toggle)
            Show(instantly);
        else
            Hide(instantly);
        platform::Ref<AbstractScreenElementAnimator> self(this);
        return pending.Then([self, toggle] {
            if (self && self->idleAnimation && !self->idleAnimation->IsDestroyed())
                self->idleAnimation->Toggle(toggle);
        });
    } catch (...) {
        return Promise<>::Rejected(std::current_exception());
    }
}

void AbstractScreenElementAnimator::Initialize() {
    if (initialized_) return;
    OnInitialize();
    initialized_ = true;
}

void AbstractScreenElementAnimator::Finish() {
    if (promise_.IsPending()) promise_.Resolve();
}

float AbstractScreenElementAnimator::RealAnimationDuration() const {
    ScreenElementController* element = GetScreenElementController();
    float duration = element ? element->AnimationDuration() : 0.0f;
    // A duration of 0.5 at speed 2 gives 0.25; a speed of zero or below leaves 0.5 and avoids
    // dividing by zero.
    return playbackSpeed_ > 0 ? duration / playbackSpeed_ : duration;
}

ScreenElementController* AbstractScreenElementAnimator::GetScreenElementController() const {
    if (!element_ || element_->IsDestroyed())
        element_ = gameObject().GetComponent<ScreenElementController>();
    return element_;
}

platform::RectTransform* AbstractScreenElementAnimator::RectTransform() const {
    if (!rect_ || rect_->IsDestroyed())
        rect_ = gameObject().GetComponent<platform::RectTransform>();
    return rect_;
}

void AbstractScreenElementAnimator::OnInitialize() {
    rect_ = gameObject().GetComponent<platform::RectTransform>();
    // An authored idle animation is kept; the lookup happens only for the Scale type.
    if (!idleAnimation && idleAnimationType == IdleAnimationTypes::Scale)
        idleAnimation = gameObject().GetComponent<AbstractIdleAnimation>();
    if (idleAnimation) idleAnimation->Initialize();
}

void AbstractBasicTweenScreenElementAnimator::Cancel() {
    if (tween_) tween_->Kill(false);
    tween_.reset();
}

// Does not kill the tween it replaces, so Cancel must run first, as in the fade animator's Show
// and Hide.
void AbstractBasicTweenScreenElementAnimator::SetTween(platform::TweenPtr tween) {
    if (tween) {
        platform::Ref<AbstractBasicTweenScreenElementAnimator> self(this);
        tween->OnComplete([self] {
            if (self) self->Finish();
        });
        ScreenElementController* element = GetScreenElementController();
        tween->SetUpdate(element ? !element->ScaledTime() : false);
        tween->SetLink(LifeToken());
    }
    tween_ = std::move(tween);
}

void AbstractScreenElementAnimator::Describe(platform::Fields<AbstractScreenElementAnimator> f) {
    f.Custom("idle", "true or false",
             [](AbstractScreenElementAnimator& a, const platform::FieldReader& r) {
                 a.idleAnimationType =
                     r.Bool("idle", false) ? IdleAnimationTypes::Scale : IdleAnimationTypes::None;
             })
        .Shown("false")
        .Note("a scale idle animation while shown");
}

}  // namespace corvane::screens
