/*
 * Steps an overlay's show, message and hide animations by timer, and holds the screen's own hide
 * back until the hide animation has ended. The screen sets bools on the animator; the animator's
 * Update moves the state on and reports an animation's end through the relay on its object, which
 * sets the screen's finished flag. The flag is cleared before an animation is asked for, so a
 * report from an earlier one cannot count for it. Start has to subscribe to the relay before the
 * first report, or that end is missed.
 */
#include "game/ui/ad_load_screen.h"

#include <algorithm>

#include "library/screens/screen_waits.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::Promise;

// ---- Animator ----

void AdLoadAnimator::SetBool(const std::string& name, bool value) {
    // True is only stored, since the show animation starts from OnEnable. False starts the hide
    // once; repeating it while hiding does not restart the time.
    if (name == "show") {
        show_ = value;
        if (!value && state_ != State::Hiding && state_ != State::Hidden) Enter(State::Hiding);
    } else if (name == "unavailable") {
        // The message starts only from Showing or Shown, so it cannot cut into a hide, and asking
        // again while it is up does not extend it.
        unavailable_ = value;
        if (value && (state_ == State::Showing || state_ == State::Shown))
            Enter(State::Unavailable);
    }
}

bool AdLoadAnimator::GetBool(const std::string& name) const {
    return name == "show" ? show_ : name == "unavailable" && unavailable_;
}

void AdLoadAnimator::OnEnable() {
    // The state machine starts over with its parameters at their defaults.
    show_ = true;
    unavailable_ = false;
    Enter(State::Showing);
}

void AdLoadAnimator::Enter(State state) {
    state_ = state;
    time_ = 0;
    // A hide that follows the message keeps the message visible, so it fades out with the group
    // instead of vanishing first.
    if (messageObject)
        messageObject->SetActive(state == State::Unavailable || state == State::UnavailableShown ||
                                 (state == State::Hiding && unavailable_));
    // The spinner is the message's opposite; with no message object it stays on in every state.
    if (spinner) spinner->SetActive(!messageObject || !messageObject->ActiveSelf());
}

void AdLoadAnimator::Report() {
    if (auto* r = gameObject().GetComponent<AdLoadAnimationRelay>()) r->OnAnimationFinish();
}

void AdLoadAnimator::Update() {
    // Unscaled time keeps the overlay moving while the game's time scale is zero.
    float dt = world().time().unscaledDeltaTime;
    time_ += dt;
    if (spinner && spinner->ActiveSelf())
        spinner->transform().SetLocalRotation(spinner->transform().LocalRotation() *
                                              platform::Quat::Euler({0, 0, -spinSpeed * dt}));
    // A zero duration counts as complete and avoids the division. With 0.25 seconds, 0.05 elapsed
    // gives 0.2.
    auto progress = [this](float duration) {
        return duration <= 0 ? 1.0f : std::min(1.0f, time_ / duration);
    };
    switch (state_) {
        case State::Showing:
            if (group) group->alpha = progress(showDuration);
            if (time_ >= showDuration) {
                Enter(State::Shown);
                Report();
            }
            break;
        case State::Unavailable:
            // The message may interrupt a show that is only partly faded in, so the group is made
            // opaque here.
            if (group) group->alpha = 1;
            if (time_ >= unavailableDuration) {
                Enter(State::UnavailableShown);
                Report();
            }
            break;
        case State::Hiding:
            if (group) group->alpha = 1 - progress(hideDuration);
            if (time_ >= hideDuration) {
                Enter(State::Hidden);
                Report();
            }
            break;
        // Resting states do nothing, which keeps each end to a single report.
        case State::Shown:
        case State::UnavailableShown:
        case State::Hidden:
            break;
    }
}

// ---- Screen ----

void AdLoadScreenController::Start() {
    if (!relay && animator) relay = animator->gameObject().GetComponent<AdLoadAnimationRelay>();
    if (relay) {
        platform::Ref<AdLoadScreenController> self(this);
        relay->AnimationFinish.Add([self] {
            if (self) self->animationFinished_ = true;
        });
    }
}

bool AdLoadScreenController::IsAnimating() const {
    return IsShowing() && (ScreenController::IsAnimating() || !animationFinished_);
}

// The flag is cleared before the animator is told to hide. The base class's hide step runs only
// after the wait, or at once when instant.
Promise<> AdLoadScreenController::OnPreToggle(bool toggle, bool instantly) {
    animationFinished_ = false;
    if (toggle) return ScreenController::OnPreToggle(toggle, instantly);
    if (animator) animator->SetBool("show", false);
    // Without an animator nothing would ever report: the hide goes on at once.
    if (!animator || instantly) animationFinished_ = true;
    platform::Ref<AdLoadScreenController> self(this);
    return corvane::screens::WaitUntil([self] { return !self || self->animationFinished_; }, this)
        .Then([self, toggle, instantly] {
            if (!self) return Promise<>();
            return self->ScreenController::OnPreToggle(toggle, instantly);
        });
}

void AdLoadScreenController::ShowVideoUnavailable() {
    if (message) message->SetText("Video unavailable");
    // Cleared first, so IsAnimating holds until the message has had its time; without an animator
    // it counts as finished at once.
    animationFinished_ = false;
    if (animator)
        animator->SetBool("unavailable", true);
    else
        animationFinished_ = true;
}

void AdLoadScreenController::Describe(platform::Fields<AdLoadScreenController> f) {
    ScreenController::Describe(f);
    f.Field("message", &AdLoadScreenController::message);
    f.Field("animator", &AdLoadScreenController::animator);
    f.Field("relay", &AdLoadScreenController::relay);
}

void AdLoadAnimator::Describe(platform::Fields<AdLoadAnimator> f) {
    f.Field("showDuration", &AdLoadAnimator::showDuration);
    f.Field("hideDuration", &AdLoadAnimator::hideDuration);
    f.Field("unavailableDuration", &AdLoadAnimator::unavailableDuration);
    f.Field("spinSpeed", &AdLoadAnimator::spinSpeed).Note("degrees per second");
    f.Field("group", &AdLoadAnimator::group);
    f.Field("spinner", &AdLoadAnimator::spinner);
    // This is the object switched on and off; the screen's own "message" field is the text on it.
    f.Field("message", &AdLoadAnimator::messageObject);
}

}  // namespace stumbrix
