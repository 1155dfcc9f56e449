#pragma once
// The ad-free-time UI: the banner with its countdown, bar, emoji and "+time" button, the
// offer popup, and the view that covers the game while a video is fetched.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/monetisation/aft/aft_settings.h"
#include "platform/async/promise.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class Image;
class Text;
class Graphic;
class RectTransform;
struct Sprite;
}  // namespace platform

namespace stumbrix {
class AdLoadAnimator;
}

namespace stumbrix::aft {

class AFTButtonView : public platform::Component {
public:
    platform::Button* button = nullptr;  // taken from the same object when not authored
    platform::Image* image = nullptr;
    platform::Text* text = nullptr;
    platform::Color activeColor{1, 1, 1, 1};
    platform::Color inactiveColor{0.6f, 0.6f, 0.6f, 1};

    void Awake() override;
    // Interactable and coloured as such exactly when `isActive`; an element on the object is
    // toggled along.
    void Activate(bool isActive);
    // Each call adds one more listener.
    void SetAction(std::function<void()> action);
    void SetText(const std::string& value);
    bool IsActive() const;
};

class AFTProgressBarView : public platform::Component {
public:
    platform::Image* fill = nullptr;
    void SetProgress(float progress, bool instant);
    float Progress() const { return progress_; }
    void Update() override;

private:
    float progress_ = 0;
};

class AFTEmojiView : public platform::Component {
public:
    platform::Image* image = nullptr;
    // The face for a full bar first, the one for an empty bar last.
    std::vector<std::shared_ptr<platform::Sprite>> emojis;
    void Lerp(float t);
    int Index() const { return index_; }

private:
    int index_ = -1;
};

class AFTBannerView : public platform::Component {
public:
    AFTProgressBarView* progressBar = nullptr;
    AFTEmojiView* emoji = nullptr;
    platform::Text* countdown = nullptr;
    AFTButtonView* rvButton = nullptr;
    // The "+time" label, when the button's own text is coloured with it (not authored here).
    platform::Text* buttonText = nullptr;

    void Initialize(const AFTSettings* settings, std::function<void()> action);
    void Activate(bool isActive);
    void UpdateView(float time, float full, bool instant);
    // "+" and the short form of the n-th extension's time.
    void SetButtonText(int additionalIndex);
    bool IsInteractable() const;
    void SetInteractable(bool interactable);
    void ShowButton();
    void HideButton();
    bool IsShown() const;
    // Sliding up into place: its button is not for pressing yet.
    bool IsAnimating() const;

private:
    void SlideIn();

    const AFTSettings* settings_ = nullptr;
    platform::TweenPtr slide_;
    std::optional<float> restY_;  // where it rests, read before its first slide
};

class AFTPopupView : public platform::Component {
public:
    platform::Text* title = nullptr;
    platform::Text* message = nullptr;
    AFTButtonView* confirmButton = nullptr;
    AFTButtonView* declineButton = nullptr;
    platform::RectTransform* panel = nullptr;  // pops in
    platform::Graphic* background = nullptr;   // dims the game in

    void Start() override;
    void Show(const std::string& titleText, const std::string& messageText,
              std::function<void()> confirm, std::function<void()> decline);
    void Hide();
    bool IsActive() const;
    // Popping in: its buttons are not for pressing yet.
    bool IsAnimating() const;

private:
    void KillTweens();

    std::function<void()> confirmAction_;
    std::function<void()> declineAction_;
    bool wired_ = false;
    platform::TweenPtr popIn_, dimIn_;
    std::optional<float> backgroundAlpha_;  // as authored
};

// Covers the game while a video is fetched; its hide waits for the authored hide animation.
class AFTLoadingScreenView : public platform::Component {
public:
    AdLoadAnimator* animator = nullptr;  // bools "show" and "unavailable"
    platform::Text* messageText = nullptr;

    void Start() override;
    void Show();
    void Hide(bool instant);
    void SetMessage(const std::string& text);
    void OnAnimationFinished() { animationFinished_ = true; }

private:
    void Listen();
    bool animationFinished_ = false;
    bool listening_ = false;
};

}  // namespace stumbrix::aft
