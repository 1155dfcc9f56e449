#pragma once
// Every question whose answer could differ between A/B cohorts. All answers are fixed except
// ad-free time, which follows the cohort name the publisher SDK delivers.

#include <string>

#include "platform/core/object.h"

namespace stumbrix {

struct Settings;
class PellowMixelMediator;

class AbTestController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    // The mediator's cohort for this player when Settings.enableAbTesting is set, else "".
    std::string GetPlayerCohort() const;

    bool ShowTutorial() const { return true; }
    bool ShowUltimateCharacters() const { return true; }
    bool ShowSkipLevelRv() const { return true; }
    bool ShowInterstitialBeforeWinScreen() const { return true; }
    bool ShowInterstitialAfterWinScreen() const { return false; }
    bool ShowWorldProgression() const { return true; }
    bool UseAdFrequency45_30_5() const { return true; }
    bool UseAdFrequency30_30_5() const { return false; }
    bool UseEasierControls() const { return false; }
    bool UseSoundEffects() const { return true; }
    bool ShowBonusEndGame() const { return false; }
    bool UseNotifications() const { return true; }
    bool ShowRvForCommonOutfit() const { return false; }
    // Exactly the cohort "AdFreeTime", letter case included.
    bool UseAdFreeTime() const { return GetPlayerCohort() == "AdFreeTime"; }
    bool IsControl() const {
        std::string cohort = GetPlayerCohort();
        return cohort.empty() || cohort == "Control";
    }

private:
    const Settings* settings_ = nullptr;
    PellowMixelMediator* mediator_ = nullptr;
};

}  // namespace stumbrix
