#pragma once
// The one door to the publisher SDK: its callback-style calls become promises, every request is
// logged, ad-free time is honoured, and rewarded-video availability is relayed as an event and as
// RvLoadedSignal. The game binds CustomPellowMixelMediator, which puts the ad-loading overlay
// around every interstitial and rewarded video.

#include <map>
#include <string>

#include "library/events/event.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane::curves {
class Timer;
}

namespace stumbrix {

class AdLoadScreenController;

class PellowMixelMediator : public platform::Component {
public:
    // The error a rewarded video that was not watched rejects with.
    static constexpr const char* kRvNotWatched = "Pellow Mixel returned false for RV watched";

    // Authoring aids; only simulateRvAvailable is used, by SimulateRvAvailabilityChange.
    bool simulateCancelRvs = false;
    bool simulateRvAvailable = true;
    float simulateInterstitialDuration = 0;

    corvane::Event<bool> OnRvLoadedChange;

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;

    bool IsRvAvailable() const;
    void SetInterstitialAdsDisplayConditions(float startUpDelay, float timeBetweenAds,
                                             int gamesBetweenAds);
    void ToggleShowBanner(bool toggle);
    // Resolves when the SDK answers, whether or not an ad was shown; never rejects.
    virtual platform::Promise<> TryShowInterstitialAd();
    void ToggleShowCrossPromo(bool toggle);
    void ShowGdprBanner();
    void ToggleShowGdprSettings();
    // Resolves when the video was watched; otherwise rejects with kRvNotWatched.
    virtual platform::Promise<> ShowRv(const std::string& tag);
    virtual std::string GetPlayerCohort() const;
    void TrackCustomEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& eventProperties);
    void ShowAbTestDebugWindow();
    // The authoring action: reports an availability change equal to simulateRvAvailable.
    void SimulateRvAvailabilityChange() { OnRvLoaded(simulateRvAvailable); }

    // Interstitials the flow asked the mediator for (tests, debug panel).
    int InterstitialRequests() const { return interstitialRequests_; }

protected:
    bool IsAdFreeTimeActive() const;
    platform::di::Container* container_ = nullptr;

private:
    void OnRvLoaded(bool isLoaded);
    int interstitialRequests_ = 0;
    int rvSubscription_ = 0;
};

class CustomPellowMixelMediator : public PellowMixelMediator {
public:
    static constexpr float kOverlayDelay = 0.1f;

    void Inject(platform::di::Container& container) override;
    platform::Promise<> TryShowInterstitialAd() override;
    platform::Promise<> ShowRv(const std::string& tag) override;

private:
    // The overlay shows only when the SDK takes longer than kOverlayDelay to answer `ad`; a
    // failure shows "Video unavailable" before the result rejects.
    platform::Promise<> WithLoadingOverlay(const platform::Promise<>& ad);
    AdLoadScreenController* Overlay() const;
    corvane::curves::Timer* adDelayTimer_ = nullptr;
};

}  // namespace stumbrix
