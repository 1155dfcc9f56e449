/*
 * Runs the ad-free countdown from loading to expiry. Start loads the settings and, for the right
 * cohort, waits for the publisher SDK before Initialize restores the stored state or grants the
 * first block. Update then counts down, and at zero Deactivate either offers another block or
 * finishes. The popup's confirm button and the banner's button both lead through TryShowRV to
 * Apply, which extends running time or starts a new block. Saving and the debug setters do nothing
 * until Initialize has completed.
 */
#include "game/monetisation/aft/aft_controller.h"

#include <algorithm>
#include <filesystem>

#include "game/flow/ab_test_controller.h"
#include "game/flow/signals.h"
#include "game/monetisation/aft/aft_prefs.h"
#include "game/monetisation/aft/aft_views.h"
#include "game/monetisation/aft/format_utils.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/render/particle_system.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/store/preference_store.h"

namespace stumbrix::aft {

using platform::PreferenceStore;

void AFTPrefs::Save() {
    PreferenceStore::Default().Save();
}

// Either pointer may stay null. Without the test controller Start goes no further than loading the
// settings; without the mediator no extension counts as available.
void AFTController::Inject(platform::di::Container& container) {
    container_ = &container;
    mediator_ = container.TryResolve<PellowMixelMediator>();
    abTestController_ = container.TryResolve<AbTestController>();
}

void AFTController::Start() {
    // The authored views start hidden, whatever the scene left them as.
    isActive_ = false;
    // Hidden before the cohort check, so players outside the cohort do not see the views either.
    if (popup) popup->Hide();
    if (banner) banner->Activate(false);
    if (loadingScreen) loadingScreen->Hide(true);
    offerShowTime_.reset();
    videoInProgress_ = false;

    std::filesystem::path path = settingsPath;
    if (path.is_relative()) path = std::filesystem::path(world().scenes().ContentRoot()) / path;
    settings_ = LoadAFTSettings(path.string());
    // Outside the cohort isInitialized_ stays false, which keeps the stored entries untouched.
    if (!abTestController_ || !abTestController_->UseAdFreeTime()) return;
    auto& sdk = platform::PublisherSdk::Of(world());
    // A notice that came before this start counts: the SDK tells each subscriber only once.
    if (sdk.IsInitialized()) {
        Initialize();
        return;
    }
    // The notice may arrive after this component is gone, so the callback holds a Ref and tests
    // it.
    platform::Ref<AFTController> self(this);
    sdkSubscription_ = sdk.SubscribeInitializationFinished([self](const auto&) {
        if (self) self->Initialize();
    });
}

double AFTController::Now() const {
    return platform::WallClock::Of(world()).Now();
}

// With a 60 minute period and the clock at 12:00, a refill stored for 15:00 is pulled in to 13:00,
// while one stored for 12:40 stays as it is.
void AFTController::ClampResetTime() {
    double latest = Now() + settings_.ExtendsResetTimePeriod * 60.0;
    if (extendsResetTime_ <= latest) return;
    platform::Log::Warning(
        *this, fmt::format("The extension refill time {} lies beyond a whole period from now ({}); "
                           "the clock was moved back, so the period starts now",
                           platform::WallClock::FormatUtc(extendsResetTime_),
                           platform::WallClock::FormatUtc(Now())));
    extendsResetTime_ = latest;
}

void AFTController::Initialize() {
    if (isInitialized_) return;
    auto& store = PreferenceStore::Default();
    if (store.GetInt(AFTPrefs::kIsAFTInitialized, 0) == 1) {
        // Assumed to be running, so that Update and OnApplicationFocus keep testing for the
        // refill. The Refill below clears it if the count is full or the time has passed.
        isRestoringExtendsInProgress_ = true;
        extendsCount_ = store.GetInt(AFTPrefs::kExtendsCount, 0);
        std::string stored = store.GetString(AFTPrefs::kExtendsResetTime, "");
        auto parsed = platform::WallClock::ParseUtc(stored);
        if (!parsed && store.HasKey(AFTPrefs::kExtendsResetTime))
            platform::Log::Error(*this, fmt::format("The store entry \"{}\" holds \"{}\", which is "
                                                    "no date and time; it reads as now",
                                                    AFTPrefs::kExtendsResetTime, stored));
        // A missing or unreadable time becomes now, which IsRefillComplete treats as reached, so
        // the player gets the full count back.
        extendsResetTime_ = parsed.value_or(Now());
        ClampResetTime();
        additionalAFTIndex_ = std::max(0, store.GetInt(AFTPrefs::kAdditionalAFTIndex, 0));
        // Done before the time is restored, because the offer below depends on the refreshed
        // count.
        if (IsRefillComplete()) Refill();
        float stored_aft = store.GetFloat(AFTPrefs::kAFT, 0);
        if (stored_aft > 0) {
            Activate(stored_aft, store.GetFloat(AFTPrefs::kTotalAFT, 0));
        } else {
            // No popup at launch: the ended state is applied silently, and the offer waits for the
            // next home or level start signal.
            Deactivate(true);
            if (extendsCount_ > 0) SubscribeOffer();
        }
    } else {
        additionalAFTIndex_ = 0;
        Refill();
        // Settings are in minutes and the countdown in seconds, so the built-in 30 becomes 1800
        // for both the time left and the full length.
        Activate(settings_.DefaultAFT * 60, settings_.DefaultAFT * 60);
        store.SetInt(AFTPrefs::kIsAFTInitialized, 1);
    }
    // Must precede RefreshBanner, since the banner cannot label its button until it has the
    // settings.
    if (banner)
        banner->Initialize(&settings_, [self = platform::Ref<AFTController>(this)] {
            if (self) self->ExtendWithVideo();
        });
    if (isActive_) RefreshBanner(true);
    // Set just before Save, which returns early while the flag is false.
    isInitialized_ = true;
    Save();
}

// Clamps first, so asking can also move the refill time. A full count is complete whatever the
// clock says.
bool AFTController::IsRefillComplete() {
    ClampResetTime();
    return extendsCount_ >= settings_.AFTExtendsCount || extendsResetTime_ <= Now();
}

// Ends the cycle; the next Extend starts a new period. The values are written to the store here
// but committed by a later Save.
void AFTController::Refill() {
    isRestoringExtendsInProgress_ = false;
    extendsCount_ = settings_.AFTExtendsCount;
    extendsResetTime_ = Now();
    auto& store = PreferenceStore::Default();
    store.SetInt(AFTPrefs::kExtendsCount, extendsCount_);
    store.SetString(AFTPrefs::kExtendsResetTime, platform::WallClock::FormatUtc(extendsResetTime_));
}

// Both arguments are seconds. full is the length the progress bar measures against, so restoring
// 300 of 900 shows a third and not a full bar.
void AFTController::Activate(float time, float full) {
    isActive_ = true;
    aft_ = time;
    totalAft_ = full;
    auto& store = PreferenceStore::Default();
    store.SetFloat(AFTPrefs::kAFT, aft_);
    store.SetFloat(AFTPrefs::kTotalAFT, totalAft_);
    if (banner) {
        banner->Activate(true);
        banner->ShowButton();
    }
    if (popup) popup->Hide();
    if (mediator_) {
        mediator_->ToggleShowBanner(false);
        mediator_->ToggleShowCrossPromo(false);
    }
    platform::Log::Info(*this, fmt::format("AFT has been activated. Time: {0}, extends left: {1}",
                                           time / 60, extendsCount_));
}

void AFTController::Extend(float seconds) {
    if (!isRestoringExtendsInProgress_) {
        // The refill period starts at the first extension of a cycle.
        isRestoringExtendsInProgress_ = true;
        extendsResetTime_ = Now() + settings_.ExtendsResetTimePeriod * 60.0;
    }
    // Uses one extension, not going below zero. With 120 seconds left, adding 600 makes both the
    // time and the total 720, so the bar is full again, and the raised index selects the next
    // entry of AdditionalAFT.
    extendsCount_ = std::max(0, extendsCount_ - 1);
    aft_ += seconds;
    totalAft_ = aft_;
    ++additionalAFTIndex_;
    platform::Log::Info(*this, fmt::format("AFT has been extended. Time: {0}, extends left: {1}",
                                           aft_ / 60, extendsCount_));
}

// Runs once a video has succeeded. isActive_ decides the reward, which is why Deactivate clears it
// before showing the popup: a confirmed offer then starts a new block.
void AFTController::Apply() {
    if (isActive_)
        Extend(settings_.AdditionalMinutes(additionalAFTIndex_) * 60);
    else
        Activate(settings_.OfferAFT * 60, settings_.OfferAFT * 60);  // uses no extension
    RefreshBanner(false);
    // Kept at once, so that a kill does not hand the extension back.
    Save();
}

void AFTController::Deactivate(bool instant) {
    isActive_ = false;
    // The popup is worth showing only if a video can follow; otherwise the run ends at once. While
    // the popup is up isActive_ is already false, so Update does not call this again.
    if (instant || !IsAFTAvailable()) {
        Finish();
        return;
    }
    ShowPopup(kEndedTitle, [](AFTController& c) { c.Finish(); });
}

// decline is a plain function pointer and cannot capture, so the controller is passed to it.
// Confirming does not close the popup itself; Activate hides it after the video is rewarded.
void AFTController::ShowPopup(const char* title, void (*decline)(AFTController&)) {
    if (!popup) return;
    platform::Ref<AFTController> self(this);
    popup->Show(
        title, OfferMessage(),
        [self] {
            if (self) self->TryShowRV([self] { self->Apply(); });
        },
        [self, decline] {
            if (self) decline(*self.Get());
        });
}

void AFTController::Finish() {
    // The next run starts again from the first entry of AdditionalAFT.
    additionalAFTIndex_ = 0;
    if (mediator_) mediator_->ToggleShowBanner(true);
    if (banner) banner->Activate(false);
    if (popup) popup->Hide();
    if (isInitialized_) Save();
}

std::string AFTController::OfferMessage() const {
    return "watch a video for\n<#13ACE7>" +
           FormatUtils::FormatTime(settings_.OfferAFT * 60, false) + "</color>\nad free time?";
}

// The last offer's time is not stored, so the first offer after a launch has no wait. With a
// period of 10 minutes, an offer shown at 100 seconds allows the next from 700.
bool AFTController::IsOfferPeriodPassed() const {
    if (!offerShowTime_) return true;
    return world().time().realtimeSinceStartup - *offerShowTime_ >=
           settings_.LaunchOfferTimePeriod * 60.0;
}

bool AFTController::IsAFTAvailable() const {
    return extendsCount_ > 0 && mediator_ && mediator_->IsRvAvailable();
}

void AFTController::TryShowOffer() {
    // An early return keeps the subscriptions, so the next home or level start tries again.
    if ((popup && popup->IsActive()) || !IsOfferPeriodPassed() || !IsAFTAvailable()) return;
    offerShowTime_ = world().time().realtimeSinceStartup;
    // Declining ends the offer without leading to a second popup.
    ShowPopup(kOfferTitle, [](AFTController& c) { c.Deactivate(true); });
    UnsubscribeOffer();
}

void AFTController::ExtendWithVideo() {
    if (!IsAFTAvailable() || videoInProgress_) return;
    platform::Ref<AFTController> self(this);
    TryShowRV([self] { self->Apply(); });
}

// The one way to a rewarded video. While it is in progress the countdown is suspended and further
// requests are ignored.
void AFTController::TryShowRV(std::function<void()> followUp) {
    if (!mediator_ || videoInProgress_) return;
    videoInProgress_ = true;
    if (loadingScreen) loadingScreen->Show();
    platform::Ref<AFTController> self(this);
    mediator_->ShowRv("AFT")
        .Then([self, followUp] {
            // This test also covers followUp, whose callers use their own Ref without checking it.
            if (!self) return;
            if (self->loadingScreen) self->loadingScreen->Hide(false);
            if (self->confetti) self->confetti->Play();
            followUp();
        })
        .Catch([self](std::exception_ptr error) {
            if (self)
                platform::Log::Info(*self.Get(),
                                    "AFT: Could not show RV: " + platform::ErrorMessage(error));
        })
        .Finally([self] {
            if (!self) return;
            // Cleared after success and failure alike; left set, it would hold the countdown and
            // block later videos.
            self->videoInProgress_ = false;
            if (self->loadingScreen) self->loadingScreen->Hide(false);
        })
        .Done();
}

void AFTController::Update() {
    if (!isActive_ || IsSuspended()) return;
    // Tested before the subtraction, so a frame that takes 0.01 seconds down to -0.006 is put
    // right on the next Update, which then ends the run.
    if (aft_ <= 0) {
        aft_ = 0;
        Deactivate(false);
        return;
    }
    RefreshBanner(false);
    aft_ -= world().time().deltaTime;
    if (isRestoringExtendsInProgress_ && IsRefillComplete()) {
        Refill();
        RefreshBanner(false);
    }
}

// Called every frame while time runs, so the button follows the availability of videos and
// extensions.
void AFTController::RefreshBanner(bool instant) {
    if (!banner) return;
    banner->UpdateView(aft_, totalAft_, instant);
    banner->SetButtonText(additionalAFTIndex_);
    banner->SetInteractable(IsAFTAvailable());
}

void AFTController::SubscribeOffer() {
    // The flag prevents a second pair of subscriptions, as both Initialize and OnApplicationFocus
    // can ask for them.
    if (offerSubscribed_ || !container_) return;
    auto& hub = container_->Signals();
    platform::Ref<AFTController> self(this);
    homeSubscription_ = hub.SubscribeScoped<HomeSignal>([self](const HomeSignal&) {
        if (self) self->TryShowOffer();
    });
    levelStartSubscription_ =
        hub.SubscribeScoped<corvane::LevelStartSignal>([self](const corvane::LevelStartSignal&) {
            if (self) self->TryShowOffer();
        });
    offerSubscribed_ = true;
}

void AFTController::UnsubscribeOffer() {
    homeSubscription_.Reset();
    levelStartSubscription_.Reset();
    offerSubscribed_ = false;
}

void AFTController::OnApplicationFocus(bool focused) {
    if (!isInitialized_) return;
    focused_ = focused;
    if (!focused) {
        // Stored on losing focus because the system may end a background app without a quit call.
        Save();
        UnsubscribeOffer();
        return;
    }
    // The countdown stood still in the background but the wall clock did not, so the refill may
    // have come due.
    if (isRestoringExtendsInProgress_ && IsRefillComplete()) {
        Refill();
        RefreshBanner(false);
    }
    // Video availability is left to TryShowOffer, since it can change before the signal arrives.
    if (!isActive_ && !(popup && popup->IsActive()) && IsOfferPeriodPassed() && extendsCount_ > 0)
        SubscribeOffer();
}

void AFTController::Save() {
    // Before Initialize the members hold defaults; saving them on quit or destroy would overwrite
    // the player's stored time with zeros.
    if (!isInitialized_) return;
    auto& store = PreferenceStore::Default();
    store.SetFloat(AFTPrefs::kAFT, aft_);
    store.SetFloat(AFTPrefs::kTotalAFT, totalAft_);
    store.SetInt(AFTPrefs::kExtendsCount, extendsCount_);
    store.SetString(AFTPrefs::kExtendsResetTime, platform::WallClock::FormatUtc(extendsResetTime_));
    store.SetInt(AFTPrefs::kAdditionalAFTIndex, additionalAFTIndex_);
    AFTPrefs::Save();
}

void AFTController::OnApplicationQuit() {
    Save();
}

void AFTController::OnDestroy() {
    Save();
    UnsubscribeOffer();
    // During shutdown the world may already be gone, so the SDK is reached only while one is
    // current. An id of 0 means there is no subscription.
    if (sdkSubscription_ && platform::World::HasCurrent())
        platform::PublisherSdk::Of(world()).UnsubscribeInitializationFinished(sdkSubscription_);
    sdkSubscription_ = 0;
}

// Negative input counts as 0. Setting 0 during a run leaves the ending to the next Update. The
// total only grows: 300 seconds set against a total of 1800 shows a sixth of the bar.
void AFTController::SetTimeLeft(float seconds) {
    if (!isInitialized_) return;
    seconds = std::max(0.0f, seconds);
    if (seconds > 0 && !isActive_) {
        Activate(seconds, std::max(seconds, totalAft_));
    } else {
        aft_ = seconds;
        totalAft_ = std::max(totalAft_, seconds);
    }
    RefreshBanner(true);
    Save();
}

void AFTController::SetExtendsCount(int count) {
    if (!isInitialized_) return;
    extendsCount_ = std::max(0, count);
    Save();
}

void AFTController::SetExtendsResetTime(double utcSeconds) {
    if (!isInitialized_) return;
    // A time already past refills at once, after which Refill replaces it with now.
    extendsResetTime_ = utcSeconds;
    ClampResetTime();
    if (IsRefillComplete()) Refill();
    Save();
}

}  // namespace stumbrix::aft
