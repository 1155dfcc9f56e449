#pragma once
// The win screen's classic skin progress: the next skin's silhouette fills to this level's
// progress and, once full, the skin is revealed and the player takes it (buy, not now), or,
// where a video unlocks the choice, watches one or loses the skin. The choice is recorded at
// once and applied when the sub-screen hides, as the game moves on.

#include <optional>
#include <string>

#include "game/skins/skin_managers.h"
#include "library/screens/screen_controller.h"

namespace platform {
class Button;
class Image;
class Text;
class ParticleSystem;
}  // namespace platform
namespace corvane::curves {
class Timer;
}
namespace corvane::screens {
class ScreenElementController;
}

namespace stumbrix {

class ClassicSkinProgressionSubScreenController : public corvane::screens::ScreenController {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    // Before the won level is counted: the fill and the text start from the old progress.
    void SetToCurrent();

    // "WinScreen/Unlocked" with {0} = the progress in percent, halves to the even neighbour.
    static std::string PercentText(const std::string& pattern, float progress);

    bool UnlockAndActivateSkin = false;
    bool UnlockWithoutActivateSkin = false;
    bool RejectSkin = false;
    SkinRecord CurrentSkinModel;

    // Authored.
    platform::Text* titleText = nullptr;
    platform::Text* progressText = nullptr;
    platform::Image* outlineImage = nullptr;
    platform::Image* fillImage = nullptr;
    platform::Button* nextButton = nullptr;
    platform::Button* buyButton = nullptr;
    platform::Button* notNowButton = nullptr;
    platform::Button* buyRvButton = nullptr;
    platform::Button* loseRvButton = nullptr;
    corvane::screens::ScreenElementController* nextScreenElement = nullptr;
    corvane::screens::ScreenElementController* buyScreenElement = nullptr;
    corvane::screens::ScreenElementController* loseScreenElement = nullptr;
    corvane::screens::ScreenElementController* buyRvScreenElement = nullptr;
    corvane::screens::ScreenElementController* loseRvScreenElement = nullptr;
    platform::ParticleSystem* confetti = nullptr;

    // The buttons' reactions, as a tap on them runs them.
    void OnNext();
    void OnBuy();
    void OnNotNow();
    void OnLoseIt();
    void OnBuyRv();
    bool IsChoicePending() const { return promise_ && promise_->IsPending(); }

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    IClassicSkinManager& SkinManager() const;
    void SetProgress(float progress);
    void BounceTitle();
    void Celebrate();
    void ShowBuyOffer(bool instantly);
    void Resolve();
    void ApplyResults();
    std::string Text(const std::string& key) const;

    platform::di::Container* container_ = nullptr;
    corvane::curves::Timer* loseItTimer_ = nullptr;
    float cachedProgress_ = 0;
    std::optional<platform::Promise<>> promise_;
};

}  // namespace stumbrix
