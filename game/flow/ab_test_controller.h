#pragma once
// Every question whose answer could differ between A/B cohorts. All answers are fixed except
// ad-free time, which follows the cohort name the publisher SDK delivers. Most switches have a
// twin under an Is name with the same answer.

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
    bool IsTutorial() const { return ShowTutorial(); }
    bool ShowUltimateCharacters() const { return true; }
    bool IsUltimateCharacters() const { return ShowUltimateCharacters(); }
    bool ShowSkipLevelRv() const { return true; }
    bool IsSkipLevelRv() const { return ShowSkipLevelRv(); }
    bool ShowInterstitialBeforeWinScreen() const { return true; }
    bool IsFsBeforeWinScreen() const { return ShowInterstitialBeforeWinScreen(); }
    bool ShowInterstitialAfterWinScreen() const { return false; }
    bool ShowWorldProgression() const { return true; }
    bool IsWorldProgression() const { return ShowWorldProgression(); }
    bool UseAdFrequency45_30_5() const { return true; }
    bool IsAdFrequency45_30_5() const { return UseAdFrequency45_30_5(); }
    bool UseAdFrequency30_30_5() const { return false; }
    bool IsAdFrequency30_30_5() const { return UseAdFrequency30_30_5(); }
    bool UseEasierControls() const { return false; }
    bool IsEasierControls() const { return UseEasierControls(); }
    bool UseSoundEffects() const { return true; }
    bool IsSfx() const { return UseSoundEffects(); }
    bool ShowBonusEndGame() const { return false; }
    bool IsBonusEndGame() const { return ShowBonusEndGame(); }
    bool UseNotifications() const { return true; }
    bool IsNotifications() const { return UseNotifications(); }
    bool ShowRvForCommonOutfit() const { return false; }
    bool IsCommonOutfitForRv() const { return ShowRvForCommonOutfit(); }
    // Exactly the cohort "AdFreeTime", letter case included.
    bool UseAdFreeTime() const { return GetPlayerCohort() == "AdFreeTime"; }
    bool IsAFTEnabled() const { return UseAdFreeTime(); }
    bool IsControl() const {
        std::string cohort = GetPlayerCohort();
        return cohort.empty() || cohort == "Control";
    }

private:
    const Settings* settings_ = nullptr;
    PellowMixelMediator* mediator_ = nullptr;
};

}  // namespace stumbrix
