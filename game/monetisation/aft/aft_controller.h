#pragma once
// Ad-free time for the players of the "AdFreeTime" cohort: a countdown of game time during
// which no interstitial, banner ad or cross-promotion shows. A first start grants a default
// amount; the banner's button adds more for a rewarded video, a limited number of times that
// refills a while after the first extension of a cycle; when the time is up, or at a later
// home or level start, a popup offers a fresh block for a video. Six store entries keep it
// across restarts. The wall clock (for the refill) comes from platform::WallClock; a clock moved
// backwards never refills early.

#include <functional>
#include <optional>
#include <string>

#include "game/monetisation/ad_free_time.h"
#include "game/monetisation/aft/aft_settings.h"
#include "platform/core/object.h"
#include "platform/di/signal_hub.h"

namespace platform {
class ParticleSystem;
}

namespace stumbrix {
class PellowMixelMediator;
class AbTestController;
}  // namespace stumbrix

namespace stumbrix::aft {

class AFTBannerView;
class AFTPopupView;
class AFTLoadingScreenView;

class AFTController : public platform::Component, public IAdFreeTime {
public:
    static constexpr const char* kOfferTitle = "AD FREE OFFER";
    static constexpr const char* kEndedTitle = "AD FREE TIME ENDED!";

    // Authored.
    std::string settingsPath = "settings/aft.json";  // under the content root
    AFTBannerView* banner = nullptr;
    AFTPopupView* popup = nullptr;
    AFTLoadingScreenView* loadingScreen = nullptr;
    platform::ParticleSystem* confetti = nullptr;

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    bool IsActive() const override { return isActive_; }
    bool IsInitialized() const { return isInitialized_; }
    // An extension can be had now: one is left and a video can be shown.
    bool IsAFTAvailable() const;
    float TimeLeft() const { return aft_; }
    float TotalTime() const { return totalAft_; }
    int ExtendsCount() const { return extendsCount_; }
    int AdditionalAFTIndex() const { return additionalAFTIndex_; }
    double ExtendsResetTime() const { return extendsResetTime_; }
    bool IsRestoringExtends() const { return isRestoringExtendsInProgress_; }
    bool IsSuspended() const { return !focused_ || videoInProgress_; }
    bool IsOfferSubscribed() const { return offerSubscribed_; }
    const AFTSettings& Settings() const { return settings_; }
    // The offer's message: the time an accepted offer grants, in colour.
    std::string OfferMessage() const;

    // What the debug panel sets: the time left (seconds) and the extensions left, stored at once.
    void SetTimeLeft(float seconds);
    void SetExtendsCount(int count);
    // Moves the extensions' refill (UTC seconds), at most a whole period ahead; stored at once.
    void SetExtendsResetTime(double utcSeconds);

    // The banner's button: a video, then more time.
    void ExtendWithVideo();
    // Run on home and at level starts while an offer is due.
    void TryShowOffer();

private:
    void Initialize();
    bool IsRefillComplete();
    void Refill();
    void Activate(float time, float full);
    void Extend(float seconds);
    void Apply();
    void Deactivate(bool instant);
    void Finish();
    // The popup with the offer's message: confirm plays a video and applies its time.
    void ShowPopup(const char* title, void (*decline)(AFTController&));
    bool IsOfferPeriodPassed() const;
    void TryShowRV(std::function<void()> followUp);
    void RefreshBanner(bool instant);
    void SubscribeOffer();
    void UnsubscribeOffer();
    void Save();
    double Now() const;
    // A refill time further ahead than a whole period can only come from a clock that was moved
    // backwards since it was stored: the period is taken as starting now.
    void ClampResetTime();

    platform::di::Container* container_ = nullptr;
    PellowMixelMediator* mediator_ = nullptr;
    AbTestController* abTestController_ = nullptr;
    AFTSettings settings_;

    float aft_ = 0;
    float totalAft_ = 0;
    int extendsCount_ = 0;
    bool isInitialized_ = false;
    int additionalAFTIndex_ = 0;
    double extendsResetTime_ = 0;
    bool isRestoringExtendsInProgress_ = false;
    std::optional<double> offerShowTime_;  // real time since start-up of the last offer
    bool focused_ = true;
    bool videoInProgress_ = false;
    bool isActive_ = false;
    bool offerSubscribed_ = false;
    platform::di::Subscription homeSubscription_;
    platform::di::Subscription levelStartSubscription_;
    int sdkSubscription_ = 0;
};

}  // namespace stumbrix::aft
