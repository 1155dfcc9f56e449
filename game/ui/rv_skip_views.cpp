/*
 * Takes the skip offer from its button to the skipped level. The button view turns the skip
 * controller's state into a pose and follows its Change event while toggled on; a tap fires
 * StartRvSkipSignal. The confirmation screen plays the video through the same controller and ends
 * in SkipLevelSignal or, when no further video is available, CancelRvSkipSignal. Both views find
 * their services through the container, so Inject has to run before a tap.
 */
#include "game/ui/rv_skip_views.h"

#include "game/flow/rv_skip_controller.h"
#include "game/flow/signals.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/sound/sound_controller.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/button.h"

namespace stumbrix {

using platform::Promise;

void RvSkipAnimator::SetBool(const std::string& name, bool value) {
    if (name == "minimized") minimized_ = value;
    if (name == "extended") extended_ = value;
    Apply();
}

// A name other than the two reads as false.
bool RvSkipAnimator::GetBool(const std::string& name) const {
    return name == "minimized" ? minimized_ : name == "extended" && extended_;
}

void RvSkipAnimator::ResetState() {
    minimized_ = extended_ = false;
    Apply();
}

void RvSkipAnimator::Apply() {
    // The extended offer wins when both are set: it is the later, larger form.
    if (extendedObject) extendedObject->SetActive(extended_);
    if (minimizedObject) minimizedObject->SetActive(minimized_ && !extended_);
}

void RvSkipView::Inject(platform::di::Container& container) {
    container_ = &container;
    rvSkipController_ = container.TryResolve<RvSkipController>();
}

void RvSkipView::Start() {
    for (platform::Button* b : {button, extendedButton})
        if (b)
            b->onClick.AddListener([this] {
                container_->Signals().TryFire(StartRvSkipSignal{});
                // The state is read again once the signal has been fired, in case a handler
                // changed it.
                RefreshPose();
            });
}

// Looks at the extended button first, the same preference Apply has. A button counts only when its
// whole parent chain is active.
platform::Button* RvSkipView::ShownButton() const {
    for (platform::Button* b : {extendedButton, button})
        if (b && b->gameObject().ActiveInHierarchy()) return b;
    return nullptr;
}

// State 0 clears both poses, 1 sets the minimized one, and other values set the extended one. The
// other bool is left alone: going from 1 to 2 leaves both set and the extended form shows, but
// going from 2 to 1 needs ResetState first.
int RvSkipView::RefreshPose() {
    int state = rvSkipController_ ? static_cast<int>(rvSkipController_->GetState()) : 0;
    if (animator) {
        if (state == 0) {
            animator->SetBool("minimized", false);
            animator->SetBool("extended", false);
        } else {
            animator->SetBool(state == 1 ? "minimized" : "extended", true);
        }
    }
    return state;
}

Promise<> RvSkipView::OnPreToggle(bool toggle, bool instantly) {
    if (rvSkipController_) {
        // The flag keeps repeated shows from adding a second listener, and the hide removes the
        // one that was added. The immediate refresh picks up changes missed while unsubscribed.
        if (toggle && !subscribed_) {
            changeSubscription_ = rvSkipController_->Change.Add([this] { RefreshPose(); });
            subscribed_ = true;
            RefreshPose();
        } else if (!toggle && subscribed_) {
            rvSkipController_->Change.Remove(changeSubscription_);
            subscribed_ = false;
        }
    }
    return ScreenElementController::OnPreToggle(toggle, instantly);
}

void RvSkipView::UpdateView() {
    if (IsAnimating()) return;
    // Clears a pose left from the level before, which RefreshPose alone would keep when the state
    // drops from extended to minimized.
    if (animator) animator->ResetState();
    int state = RefreshPose();
    // With nothing to offer the button hides, and neither the tracking nor the reveal sound below
    // runs.
    if (state == 0) {
        Toggle(false, false, 1).Done();
        return;
    }
    Toggle(true, false, 1).Done();
    platform::PublisherSdk::Of(world()).TrackRewardedVideoButtonShown("Skip_RV");
    platform::Log::Info(*this, "Skip_RV");
    if (rvSkipController_ && rvSkipController_->PlaySoundOnShow())
        SoundController::TryPlay("UISkipLevelButtonReveal");
}

void RvSkipScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
}

void RvSkipScreenController::Start() {
    ScreenController::Start();
    if (rvButton) rvButton->onClick.AddListener([this] { Watch(); });
    if (rejectButton)
        rejectButton->onClick.AddListener(
            [this] { container_->Signals().TryFire(CancelRvSkipSignal{}); });
}

void RvSkipScreenController::Watch() {
    auto* skip = container_->TryResolve<RvSkipController>();
    if (!skip) return;
    // Locked while the video runs, so a second tap cannot start another.
    ToggleInteractable(false);
    platform::Ref<RvSkipScreenController> self(this);
    skip->PlayRV()
        .Then([this] { container_->Signals().TryFire(SkipLevelSignal{}); })
        .Catch([self, this](std::exception_ptr error) {
            if (!self) return;
            platform::Log::Info(*this, "RV cancelled\n" + platform::ErrorMessage(error));
            auto* mediator = container_->TryResolve<PellowMixelMediator>();
            // After a failed or cancelled video the buttons come back only if another one is
            // ready; otherwise the offer is withdrawn, as the player could not accept it.
            if (mediator && mediator->IsRvAvailable())
                ToggleInteractable(true);
            else
                container_->Signals().TryFire(CancelRvSkipSignal{});
        })
        .Done();
}

void RvSkipView::Describe(platform::Fields<RvSkipView> f) {
    ScreenElementController::Describe(f);
    f.Field("button", &RvSkipView::button);
    f.Field("extendedButton", &RvSkipView::extendedButton);
    // Registered as "poseAnimator", unlike the member's own name.
    f.Field("poseAnimator", &RvSkipView::animator);
}

void RvSkipAnimator::Describe(platform::Fields<RvSkipAnimator> f) {
    f.Field("minimized", &RvSkipAnimator::minimizedObject);
    f.Field("extended", &RvSkipAnimator::extendedObject);
}

void RvSkipScreenController::Describe(platform::Fields<RvSkipScreenController> f) {
    ScreenController::Describe(f);
    f.Field("rvButton", &RvSkipScreenController::rvButton);
    f.Field("rejectButton", &RvSkipScreenController::rejectButton);
}

}  // namespace stumbrix
