#pragma once
// The screens around play: main, gameplay overlay, coin overlay, settings, and the win screen.

#include <string>

#include "library/events/event_subscription.h"
#include "library/screens/main_and_win_screen_bases.h"
#include "library/screens/screen_controller.h"
#include "library/screens/screen_element_controller.h"

namespace platform {
class Button;
class Text;
class Toggle;
class Image;
struct Sprite;
}  // namespace platform

namespace stumbrix {

class SettingsScreenController;
class TouchEventProvider;
class WorldProgressView;
class UltimateCharacterScreenController;

class MainScreenController : public corvane::screens::AbstractMainScreenController {
public:
    static void Describe(platform::Fields<MainScreenController> f);
    void Inject(platform::di::Container& container) override;
    // Panel toggled open hides the title; the counter is not clamped.
    void ShowTitle(bool show);
    void OnSkinPanelToggled(bool open) { ShowTitle(!open); }
    bool IsTitleHidden() const { return hideTitleSemaphore_ > 0; }

    // Authored.
    platform::GameObject* worldProgressView = nullptr;
    SettingsScreenController* settingsScreenController = nullptr;
    corvane::screens::ScreenController* overlayFadeScreenController = nullptr;
    corvane::screens::ScreenElementController* currencyScreenElement = nullptr;
    platform::Text* currencyText = nullptr;
    platform::Button* settingsButton = nullptr;
    platform::GameObject* title = nullptr;  // its "hide" state shows as a fade

protected:
    void OnPlayClicked() override;
    void OnStart() override;
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    void OnSettingsClicked();
    void ShowCoins(int coins);
    platform::di::Container* container_ = nullptr;
    int hideTitleSemaphore_ = 0;
    // The count follows the balance: one set from the debug panel shows at once.
    corvane::EventSubscription<int> balanceChange_;
};

class GameplayScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<GameplayScreenController> f);
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void ShowObjective();
    void SetObjectiveText(const std::string& text);
    bool ShowObjectiveTextFromStart = true;
    // The short card that names a lost level; a touch on it retries at once. It goes with the
    // next level start.
    void ShowFailureCard();
    // Takes the card (shown or waiting for its delay) away: a level that starts again or is won.
    void HideFailureCard();
    bool IsFailureCardShown() const;

    // Authored.
    platform::Text* objectiveText = nullptr;
    corvane::screens::ScreenElementController* objectiveScreenElement = nullptr;
    platform::Text* levelText = nullptr;
    corvane::screens::ScreenElementController* levelScreenElementController = nullptr;
    platform::Button* retryButton = nullptr;
    platform::Button* homeButton = nullptr;
    corvane::screens::ScreenElementController* buttonsScreenElementController = nullptr;
    corvane::screens::ScreenElementController* failureCardElement = nullptr;
    platform::Button* failureCardButton = nullptr;
    // The objective fades once it has been read, this long after the level starts.
    float objectiveReadSeconds = 3.0f;
    float failureCardDelay = 0.3f;

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    void OnLevelStart();
    void FadeObjectiveWhenRead();
    // A second toggle of an element would stop the screen's own hide of it half-way and leave
    // the hide waiting for ever; while the screen hides, it takes the objective with it.
    bool Hiding() const { return IsAnimating() && !IsShowing(); }
    platform::di::Container* container_ = nullptr;
    int objectiveShows_ = 0;
};

class CurrencyScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<CurrencyScreenController> f);
    corvane::screens::ScreenElementController* currencyScreenElement = nullptr;  // authored

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
};

class SettingsScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<SettingsScreenController> f);
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Close();

    platform::Button* closeButton = nullptr;                     // authored
    TouchEventProvider* backgroundTouchEventProvider = nullptr;  // authored

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    platform::di::Container* container_ = nullptr;
};

class WinScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<WinScreenController> f);
    void Inject(platform::di::Container& container) override;
    void Start() override;
    // Keeps the world state the screen shows before the won level is counted.
    void CacheCurrentWorldProgress();
    bool ShouldShowSkinProgression() const;
    bool ShouldShowUltimateCharacterScreen() const;
    void GoToNext();
    bool CachedIsLastLevel() const { return cachedIsLastLevel_; }
    // True from the start of the world-completed sequence until its next button is in.
    bool IsCelebratingWorld() const { return celebrating_; }

    // Authored.
    platform::Button* nextButton = nullptr;
    corvane::screens::ScreenElementController* nextScreenElement = nullptr;
    platform::Text* titleText = nullptr;
    platform::GameObject* worldProgressView = nullptr;
    platform::Text* worldCompletedText = nullptr;
    corvane::screens::ScreenElementController* worldCompletedScreenElement = nullptr;
    corvane::screens::ScreenController* classicSkinProgressionSubScreenController = nullptr;
    corvane::screens::ScreenController* worldProgressionSubScreenController = nullptr;
    UltimateCharacterScreenController* ultimateCharacterScreenController = nullptr;

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    platform::Promise<> WorldUnlockedSequence();
    WorldProgressView* WorldProgress() const;
    platform::Promise<> ClassicProgression(bool instantly);
    platform::Promise<> UltimateProgression(bool instantly);
    platform::di::Container* container_ = nullptr;
    bool cachedIsLastLevel_ = false;
    bool celebrating_ = false;
    std::string cachedWorldTitle_;
};

}  // namespace stumbrix
