#pragma once
// The ultimate character offer: gold confetti, a looping fanfare and the skin's silhouette with a
// button to unlock it by watching a video; "lose it" appears a second later. A watched video
// reveals the skin by name with confetti, and the player wears it now or keeps the current skin.
// Shown by the win screen when an offer is due (the family's next skin) and by the selection
// panel for a skin declined earlier (the tapped one). The choice is applied when it hides.

#include <optional>

#include "game/skins/skin_managers.h"
#include "library/screens/animators/scale_screen_element_animator.h"
#include "library/screens/screen_controller.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class Image;
class Text;
class SoundInstance;
}  // namespace platform
namespace corvane::curves {
class Timer;
}
namespace corvane::screens {
class ScreenElementController;
}

namespace stumbrix {

class ConfettiView;

// The fanfare that loops under the offer, faded out when it ends.
class UltimateScreenSoundController : public platform::Component {
public:
    static constexpr const char* kBackgroundSound = "UILegendaryPresented";
    void PlayUnlockedSound();
    void StartBackgroundSound();
    void Stop(bool instantly);
    bool IsBackgroundPlaying() const { return backgroundSound != nullptr; }
    void OnDestroy() override;

private:
    void EndFade(bool complete);
    platform::SoundInstance* backgroundSound = nullptr;
    platform::TweenPtr volumeFadeTween;
};

// Grows the title in from a multiple of its scale and shrinks it away over its own time.
class UltimateTitleScreenElementAnimator : public corvane::screens::ScaleScreenElementAnimator {
public:
    static void Describe(platform::Fields<UltimateTitleScreenElementAnimator> f);
    static constexpr const char* Title = "Ultimate Title";
    UltimateTitleScreenElementAnimator() { fromScaleModifier = 2.5f; }
    float hideDuration = 0.2f;

protected:
    float HideDuration() const override { return hideDuration; }
};

class UltimateCharacterScreenController : public corvane::screens::ScreenController {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    bool WasRvUsed() const { return wasRvUsed_; }
    // The skin to present; none for the win screen's offer (the family's next skin).
    SkinRecord SkinModel;
    const SkinRecord& CurrentSkinModel() const { return currentSkinModel; }

    // The buttons' reactions, as a tap on them runs them.
    void OnBuy();
    void OnLoseIt();
    void OnActivate();
    void OnKeepCurrent();
    bool IsChoicePending() const { return promise && promise->IsPending(); }

    // Authored.
    corvane::screens::ScreenElementController* buyScreenElement = nullptr;
    corvane::screens::ScreenElementController* loseScreenElement = nullptr;
    corvane::screens::ScreenElementController* activateScreenElement = nullptr;
    corvane::screens::ScreenElementController* rejectActivationScreenElement = nullptr;
    corvane::screens::ScreenElementController* titleScreenElementController = nullptr;
    platform::Button* buyButton = nullptr;
    platform::Button* rejectRvButton = nullptr;
    platform::Button* activateButton = nullptr;
    platform::Button* rejectActivationButton = nullptr;
    ConfettiView* confetti = nullptr;
    ConfettiView* goldConfetti = nullptr;
    platform::Image* outlineImage = nullptr;
    platform::Image* fillImage = nullptr;
    platform::Text* titleText = nullptr;
    platform::Text* subtitleText = nullptr;

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    IUltimateSkinManager& Manager() const;
    UltimateScreenSoundController* Sound() const;
    platform::Promise<SkinRecord> SkinToPresent();
    void Reveal();
    void Close();
    void ApplyResults();

    platform::di::Container* container_ = nullptr;
    corvane::curves::Timer* showLoseItTimer = nullptr;
    platform::Vec3 subtitleTextDefaultScale{1, 1, 1};
    std::optional<platform::Promise<>> promise;
    SkinRecord currentSkinModel;
    bool wasRvUsed_ = false, unlockedSkin = false, activateSkin = false, rejectSkin = false;
    bool closing_ = false;
};

}  // namespace stumbrix
