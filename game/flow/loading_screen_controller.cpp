/*
 * Carries the player from the bootstrap scene into the game scene and brings stored data up to
 * date. The loading screen waits for the publisher SDK; a finished SDK, its later notice and a
 * timeout all end in OnSdkInitialized, which loads the scene once. The load routine records
 * progress, Update turns it into the bar, and CanBeDestructed tells the owner when Destruct may be
 * called. LoadNextSceneController loads the same scene without SDK or bar and removes itself.
 * UpgradeController is independent of both and raises the data version step by step.
 */
#include "game/flow/loading_screen_controller.h"

#include <algorithm>

#include "game/skins/skin_managers.h"
#include "library/persistence/data_model.h"
#include "library/views/progress_view.h"
#include "platform/core/fatal_error.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/image.h"

namespace stumbrix {
namespace {
// One value for all loading screens, read at each CanBeDestructed call, so a change also affects a
// screen that is already up.
float minimumSeconds = 1.5f;
}

void LoadingScreenController::SetMinimumSeconds(float seconds) {
    minimumSeconds = seconds;
}

void LoadingScreenController::Start() {
    // The callbacks below run frames or seconds later, when this object may have been destroyed.
    // Each therefore holds a Ref and tests it before touching a member.
    platform::Ref<LoadingScreenController> self(this);
    StartRoutine(platform::routines::WaitFrames(2, [self] {
        if (!self) return;
        self->world().scenes().DontDestroyOnLoad(&self->gameObject());
        // Both the SDK timeout and the minimum display time count from here, two frames after
        // Start.
        self->startTime_ = self->world().time().time;
        self->started_ = true;
        auto& sdk = platform::PublisherSdk::Of(self->world());
        // A notice given before anyone listened would never come again.
        if (sdk.IsInitialized()) return self->OnSdkInitialized();
        self->sdkSubscription_ =
            sdk.SubscribeInitializationFinished([self](const platform::PublisherSdk::InitResult&) {
                if (self) self->OnSdkInitialized();
            });
        // An SDK that never reports would keep the player here for ever.
        self->StartRoutine([self] {
            // The routine runs again until it returns true. With a timeout of 10 and a start time
            // of 0.5 it gives up at the first check at 10.5 or later; it ends sooner if the SDK
            // has reported.
            if (!self || self->isVsInitialized_) return true;
            if (self->world().time().time - self->startTime_ < self->sdkTimeout) return false;
            platform::Log::Warning(
                *self.Get(),
                fmt::format("The publisher SDK did not report its initialisation within {} s; "
                            "starting without ads",
                            self->sdkTimeout));
            // Takes the same path as a real notice, which also drops the subscription, so a late
            // report cannot start a second load.
            self->OnSdkInitialized();
            return true;
        });
    }));
}

// Covers a screen destroyed while still waiting. A subscription id of 0 means that there is none.
void LoadingScreenController::OnDestroy() {
    if (sdkSubscription_)
        platform::PublisherSdk::Of(world()).UnsubscribeInitializationFinished(sdkSubscription_);
    sdkSubscription_ = 0;
}

void LoadingScreenController::OnSdkInitialized() {
    // The notice and the timeout can both arrive. Without this guard the second would load the
    // game scene again.
    if (isVsInitialized_) return;
    if (sdkSubscription_)
        platform::PublisherSdk::Of(world()).UnsubscribeInitializationFinished(sdkSubscription_);
    sdkSubscription_ = 0;
    // The flag also ends the timeout routine and lets Update start moving the bar.
    isVsInitialized_ = true;
    // Additive, so the bootstrap scene with this screen stays up while the game scene loads.
    auto operation = world().scenes().LoadSceneAsync(1, platform::LoadSceneMode::Additive);
    platform::Ref<LoadingScreenController> self(this);
    StartRoutine([self, operation] {
        if (!self) return true;
        // The maximum keeps the bar from running backwards should the operation report a smaller
        // value.
        self->currentInternalSceneLoadProgress_ =
            std::max(self->currentInternalSceneLoadProgress_, operation->Progress());
        if (!operation->IsDone()) return false;
        // A failed load also counts as done, so it is checked before the scene is used.
        // sceneLoaded_ stays false and CanBeDestructed keeps refusing.
        if (operation->Failed()) {
            platform::FatalError::Report(
                self->world(), "LoadingScreenController",
                "The game scene could not be loaded: " + operation->Error());
            return true;
        }
        self->world().scenes().SetActiveScene(operation->GetScene());
        // sceneLoaded_ follows one frame after the scene became active, so the screen cannot be
        // released in the very frame of the switch.
        self->StartRoutine(platform::routines::WaitFrames(1, [self] {
            if (self) self->sceneLoaded_ = true;
        }));
        return true;
    });
}

void LoadingScreenController::Update() {
    if (!isVsInitialized_) return;
    // A settled SDK is worth a quarter, the scene half and the external progress a quarter. With
    // the scene at 0.6 and nothing external this gives 0.25 + 0.3 = 0.55.
    float shown =
        0.25f + 0.5f * currentInternalSceneLoadProgress_ + 0.25f * currentExternalProgress_;
    // Creeps by 0.08 a second so that the bar does not stand still during a long step. The test
    // looks at the real progress without the creep: a loaded scene with no external progress gives
    // 0.75, and 2 seconds of creep make it 0.91. The limit below stops it at 1.
    if (shown < 0.9f) addProgress_ += 0.08f * world().time().deltaTime;
    shown_ = std::min(1.0f, shown + addProgress_);
    // Animated: the bar glides to the progress, and once there on to where the progress has got
    // meanwhile, instead of jumping when the scene's load reports a step.
    if (progressView) {
        // barTarget_ is the last value sent, so an unchanged value starts no new animation, and a
        // newer one waits until the running animation ends.
        if (barMoving_ || shown_ == barTarget_) return;
        barMoving_ = true;
        barTarget_ = shown_;
        platform::Ref<LoadingScreenController> self(this);
        progressView->UpdateProgress(shown_, false, true)
            .Finally([self] {
                if (self) self->barMoving_ = false;
            })
            .Done();
    } else if (progressBar) {
        // Used when no animated bar is authored; the fill then jumps straight to the value.
        if (auto* image = progressBar->GetComponent<platform::Image>())
            image->SetFillAmount(shown_);
    }
}

bool LoadingScreenController::CanBeDestructed() const {
    // started_ is needed because startTime_ is 0 before the first two frames have passed, which
    // would make the time test meaningless. The small tolerance accepts a time that rounding
    // leaves a hair short, such as 1.4999999 for 1.5.
    return sceneLoaded_ && started_ && world().time().time - startTime_ >= minimumSeconds - 1e-6;
}

void LoadingScreenController::UpdateProgress(float progress) {
    // Smaller reports are ignored. A progress of 1 fills the last quarter of the bar.
    currentExternalProgress_ = std::max(currentExternalProgress_, progress);
}

platform::Promise<> LoadingScreenController::Destruct() {
    // Does not check CanBeDestructed; the caller has to ask first. The promise is resolved at
    // once, without an animation to wait for.
    world().Destroy(&gameObject());
    return platform::Promise<>::Resolved();
}

// The steps form a ladder, and the version is read afresh before each one. Data without a version
// passes through 1.3 and reaches 1.4 in the same call, so a new step belongs at the end.
void UpgradeController::PerformUpdate() {
    auto& data = container_->Resolve<corvane::DataModel>();
    platform::Log::Info(*this, "Current version: " + data.Version());
    if (data.Version().empty()) {
        container_->Resolve<IClassicSkinManager>().ResetUnlockableSkinIndex();
        container_->Resolve<IUltimateSkinManager>().ResetUnlockableSkinIndex();
        UpgradeTo("1.3");
    }
    if (data.Version() == "1.3") {
        // Stores one less than the number of unlocked classic skins: with 5 unlocked it records 4.
        data.SetClassicSkinsPresented(
            container_->Resolve<IClassicSkinManager>().UnlockedSkinsCount() - 1);
        UpgradeTo("1.4");
    }
}

void UpgradeController::UpgradeTo(const std::string& version) {
    // Called as the last act of a step, so a step that throws leaves the old version in place.
    container_->Resolve<corvane::DataModel>().SetVersion(version);
    platform::Log::Info(*this, "Updated version to: " + version);
}

void LoadNextSceneController::Start() {
    auto operation = world().scenes().LoadSceneAsync(1, platform::LoadSceneMode::Additive);
    platform::Ref<LoadNextSceneController> self(this);
    StartRoutine([self, operation] {
        if (!self) return true;
        if (!operation->IsDone()) return false;
        if (operation->Failed()) {
            platform::FatalError::Report(
                self->world(), "LoadNextSceneController",
                "The game scene could not be loaded: " + operation->Error());
            return true;
        }
        // The scene is activated a frame after loading and this object goes one frame later. The
        // removal is nested because destroying the object earlier would make the Ref test fail and
        // skip the activation.
        self->StartRoutine(platform::routines::WaitFrames(1, [self] {
            if (!self) return;
            // Found by name, so renaming the scene leaves the active scene unchanged without an
            // error.
            if (auto* scene = self->world().scenes().GetSceneByName("Main Scene"))
                self->world().scenes().SetActiveScene(scene);
            self->StartRoutine(platform::routines::WaitFrames(1, [self] {
                if (self) self->world().Destroy(&self->gameObject());
            }));
        }));
        return true;
    });
}

// Names the authored fields; running state such as startTime_ or barMoving_ is left out.
void LoadingScreenController::Describe(platform::Fields<LoadingScreenController> f) {
    f.Field("progressBar", &LoadingScreenController::progressBar);
    f.Field("progressView", &LoadingScreenController::progressView);
    f.Field("sdkTimeout", &LoadingScreenController::sdkTimeout).Note("seconds");
}

}  // namespace stumbrix
