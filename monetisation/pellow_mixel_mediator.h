#pragma once
// The mediator in front of the publisher SDK, as the flow reaches it. Placeholder until the
// mediator lands: no ads are ever shown and no rewarded video is available.

#include <string>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace stumbrix {

class PellowMixelMediator : public platform::Component {
public:
    // Resolved when the interstitial is over or was not shown.
    virtual platform::Promise<> TryShowInterstitialAd() { return platform::Promise<>::Resolved(); }
    virtual void ShowGdprBanner() {}
    virtual void ToggleShowBanner(bool) {}
    virtual void ToggleShowCrossPromo(bool) {}
    virtual void ToggleShowGdprSettings() {}
    virtual bool IsRvAvailable() const { return false; }
    virtual platform::Promise<> ShowRewardedVideo(const std::string&) {
        return platform::Promise<>::Rejected("No rewarded video available");
    }
    virtual void SetInterstitialAdsDisplayConditions(int, int, int) {}
    // Counts what the flow asked for, for the tests and the debug panel.
    int InterstitialRequests() const { return interstitialRequests_; }

protected:
    int interstitialRequests_ = 0;
};

class CustomPellowMixelMediator : public PellowMixelMediator {
public:
    platform::Promise<> TryShowInterstitialAd() override {
        ++interstitialRequests_;
        return platform::Promise<>::Resolved();
    }
};

}  // namespace stumbrix
