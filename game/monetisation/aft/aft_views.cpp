/*
 * Drives the widgets of the ad-free-time banner, offer popup and video loading screen. The views
 * keep no countdown of their own: their owner pushes time, labels and callbacks in, and button
 * presses come back through those callbacks. Some setup is repeated on demand, because a view can
 * be called while its object is inactive and before the engine has run its Awake or Start.
 */
#include "game/monetisation/aft/aft_views.h"

#include <algorithm>
#include <cmath>

#include "game/monetisation/aft/format_utils.h"
#include "game/ui/ad_load_screen.h"
#include "library/screens/screen_element_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/world.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace stumbrix::aft {

// ---- Button ----

void AFTButtonView::Awake() {
    // An authored reference wins; otherwise the button on the same object is used.
    if (!button) button = gameObject().GetComponent<platform::Button>();
}

// Switches the interactable state, the colours and the screen element together, so the look agrees
// with what can be pressed.
void AFTButtonView::Activate(bool isActive) {
    if (!button) Awake();
    if (button) button->interactable = isActive;
    platform::Color c = isActive ? activeColor : inactiveColor;
    if (image) image->SetColor(c);
    if (text) text->SetColor(c);
    if (auto* element = gameObject().GetComponent<corvane::screens::ScreenElementController>())
        element->Toggle(isActive).Done();
}

void AFTButtonView::SetAction(std::function<void()> action) {
    if (!button) Awake();
    // Adds a listener and does not replace earlier ones, so calling this twice makes one press run
    // both actions.
    if (button) button->onClick.AddListener(std::move(action));
}

void AFTButtonView::SetText(const std::string& value) {
    if (text) text->SetText(value);
}

// Tells whether the button can be pressed, not whether its object is switched on.
bool AFTButtonView::IsActive() const {
    return button && button->interactable;
}

// ---- Progress bar ----

void AFTProgressBarView::SetProgress(float progress, bool instant) {
    // Sets the target that Update eases towards; instant also moves the fill there now, for a
    // restored or newly set time.
    progress_ = progress;
    if (instant && fill) fill->SetFillAmount(progress);
}

void AFTProgressBarView::Update() {
    if (!fill) return;
    // Each frame closes part of the remaining gap: at 0.02 seconds a tenth, so a fill of 1.0
    // heading for 0.5 goes to 0.95. The clamp stops frames longer than 0.2 seconds from
    // overshooting.
    float step = std::clamp(world().time().deltaTime * 5.0f, 0.0f, 1.0f);
    fill->SetFillAmount(fill->FillAmount() + (progress_ - fill->FillAmount()) * step);
}

// ---- Emoji ----

void AFTEmojiView::Lerp(float t) {
    if (emojis.empty()) return;
    // Runs backwards, full time giving the first sprite. With five sprites, 1 gives index 0, 0.6
    // gives 1.6 and rounds to 2, and 0 gives 4.
    float at = (1 - std::clamp(t, 0.0f, 1.0f)) * static_cast<float>(emojis.size() - 1);
    int index = static_cast<int>(std::nearbyint(at));  // halves to even, the default rounding
    if (index == index_) return;
    index_ = index;
    if (image) image->SetSprite(emojis[static_cast<size_t>(index)]);
}

// ---- Banner ----

void AFTBannerView::Initialize(const AFTSettings* settings, std::function<void()> action) {
    // Only the pointer is kept, so the settings must outlive the banner's use of them. The action
    // is added as a listener, so this is meant to run once.
    settings_ = settings;
    if (rvButton) rvButton->SetAction(std::move(action));
}

void AFTBannerView::Activate(bool isActive) {
    if (rvButton) rvButton->Activate(isActive);
    // Read before SetActive changes it, so the slide plays when the banner was hidden and not when
    // time is granted to one already showing.
    const bool appearing = isActive && !gameObject().ActiveSelf();
    gameObject().SetActive(isActive);
    if (appearing) SlideIn();
    // Completing the slide leaves the banner at its resting height for the next time.
    if (!isActive && slide_) slide_->Kill(true);
}

// Up from below the screen's edge, so the time starting is seen rather than just there.
void AFTBannerView::SlideIn() {
    auto* rect = gameObject().GetComponent<platform::RectTransform>();
    if (!rect) return;
    // A running slide is completed first, so that two do not move the same rectangle.
    if (slide_) slide_->Kill(true);
    // Remembered once, before the first slide moves the banner, so repeated slides cannot shift
    // the resting place.
    if (!restY_) restY_ = rect->AnchoredPosition().y;
    const float rest = *restY_;
    // With a rest of 40 and a height of 100 the slide starts at -120.
    const float below = rest - rect->SizeDelta().y - 60;
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    platform::Ref<platform::RectTransform> target(rect);
    auto slide =
        tweens.To<float>([target, below] { return target ? target->AnchoredPosition().y : below; },
                         [target](float y) {
                             if (target) target->SetAnchoredY(y);
                         },
                         rest, 0.45f);
    slide->SetFrom(below);
    slide->SetEase(platform::Ease::OutBack);
    slide->SetTarget(this);
    slide->SetUpdate(true);
    slide_ = slide;
}

bool AFTBannerView::IsAnimating() const {
    return slide_ && slide_->IsPlaying();
}

void AFTBannerView::UpdateView(float time, float full, bool instant) {
    // A total of 0 gives an empty bar instead of a division by zero, and the clamp absorbs a time
    // just below zero. 300 of 900 gives a third.
    float progress = full > 0 ? std::clamp(time / full, 0.0f, 1.0f) : 0.0f;
    if (progressBar) progressBar->SetProgress(progress, instant);
    if (emoji) emoji->Lerp(progress);
    if (countdown) countdown->SetText(FormatUtils::FormatFullTime(time));
}

void AFTBannerView::SetButtonText(int additionalIndex) {
    // Without Initialize there are no settings to take the minutes from, so the label stays as
    // authored.
    if (!settings_) return;
    std::string label =
        "+" + FormatUtils::FormatTime(settings_->AdditionalMinutes(additionalIndex) * 60, true);
    if (buttonText) buttonText->SetText(label);
    if (rvButton) rvButton->SetText(label);
}

bool AFTBannerView::IsInteractable() const {
    return rvButton && rvButton->IsActive();
}

void AFTBannerView::SetInteractable(bool interactable) {
    // Only a change is passed on, so the button's element does not restart its animation
    // every frame.
    if (rvButton && interactable != IsInteractable()) rvButton->Activate(interactable);
}

void AFTBannerView::ShowButton() {
    // Switches the button's whole object, unlike SetInteractable, which changes whether it can be
    // pressed.
    if (rvButton) rvButton->gameObject().SetActive(true);
}

void AFTBannerView::HideButton() {
    if (rvButton) rvButton->gameObject().SetActive(false);
}

bool AFTBannerView::IsShown() const {
    return gameObject().ActiveSelf();
}

// ---- Popup ----

void AFTPopupView::Start() {
    // Show calls this as well as the engine, so the flag keeps each button from getting its
    // listener twice.
    if (wired_) return;
    wired_ = true;
    // The buttons run whatever the latest Show asked for.
    if (confirmButton)
        confirmButton->SetAction([this] {
            if (confirmAction_) confirmAction_();
        });
    if (declineButton)
        declineButton->SetAction([this] {
            if (declineAction_) declineAction_();
        });
}

void AFTPopupView::Show(const std::string& titleText, const std::string& messageText,
                        std::function<void()> confirm, std::function<void()> decline) {
    // The popup may be shown before the engine has started it, and its buttons must already be
    // wired.
    Start();
    if (title) title->SetText(titleText);
    if (message) message->SetText(messageText);
    // Replaces the previous offer's callbacks; the listeners read these members at the moment of
    // the press.
    confirmAction_ = std::move(confirm);
    declineAction_ = std::move(decline);
    // Off and on again, so the confirm button's show animation plays once more.
    if (confirmButton) confirmButton->gameObject().SetActive(false);
    for (AFTButtonView* b : {confirmButton, declineButton})
        if (b) {
            b->gameObject().SetActive(true);
            b->Activate(true);
        }
    gameObject().SetActive(true);
    // The panel pops in over a dimming game; unscaled, as the game may be paused beneath.
    KillTweens();
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    if (panel) {
        auto pop = tweens.Scale(panel->transform(), 1.0f, 0.35f);
        pop->SetFrom(platform::Vec3{0.6f, 0.6f, 0.6f});
        pop->SetEase(platform::Ease::OutBack);
        pop->SetUpdate(true);
        popIn_ = pop;
    }
    if (background) {
        // Taken on the first Show, before the fade sets the alpha to 0. Later shows fade to this
        // same value and not to whatever a tween left.
        if (!backgroundAlpha_) backgroundAlpha_ = background->Alpha();
        platform::Ref<platform::Graphic> target(background);
        auto dim = tweens.To<float>([target] { return target ? target->Alpha() : 0.0f; },
                                    [target](float a) {
                                        if (target) target->SetAlpha(a);
                                    },
                                    *backgroundAlpha_, 0.25f);
        dim->SetFrom(0.0f);
        dim->SetTarget(this);
        dim->SetUpdate(true);
        dimIn_ = dim;
    }
}

void AFTPopupView::KillTweens() {
    // Completed, so a popup hidden mid-way shows whole the next time.
    for (platform::TweenPtr* t : {&popIn_, &dimIn_})
        if (*t) {
            (*t)->Kill(true);
            // Dropping the handle means a finished tween is not killed again by the next Show or
            // Hide.
            t->reset();
        }
}

void AFTPopupView::Hide() {
    KillTweens();
    gameObject().SetActive(false);
}

bool AFTPopupView::IsActive() const {
    return gameObject().ActiveSelf();
}

bool AFTPopupView::IsAnimating() const {
    // Either tween may be missing, as the panel and the background are optional.
    return (popIn_ && popIn_->IsPlaying()) || (dimIn_ && dimIn_->IsPlaying());
}

// ---- Loading view ----

void AFTLoadingScreenView::Start() {
    Listen();
}

void AFTLoadingScreenView::Listen() {
    // Adds its listener at most once. Until the animator's object has a relay the flag stays
    // false, so a later Show tries again.
    if (listening_ || !animator) return;
    if (auto* relay = animator->gameObject().GetComponent<AdLoadAnimationRelay>()) {
        relay->AnimationFinish.Add([this] { OnAnimationFinished(); });
        listening_ = true;
    }
}

void AFTLoadingScreenView::Show() {
    // Repeated here in case the view is shown before its Start has run.
    Listen();
    gameObject().SetActive(true);
    if (animator) animator->SetBool("show", true);
}

void AFTLoadingScreenView::Hide(bool instant) {
    // The common end of both ways of hiding: it resets the animator's flags, so the next Show does
    // not begin in the unavailable state, then switches the object off.
    auto finish = [this] {
        if (animator) {
            animator->SetBool("show", false);
            animator->SetBool("unavailable", false);
        }
        gameObject().SetActive(false);
    };
    // With no animator or an inactive object no closing animation can report back, so the view is
    // switched off directly.
    if (instant || !animator || !gameObject().ActiveInHierarchy()) {
        finish();
        return;
    }
    // Cleared before the animation is started, so that an earlier finish does not end the wait at
    // once.
    animationFinished_ = false;
    animator->SetBool("show", false);
    platform::Ref<AFTLoadingScreenView> self(this);
    // A view switched off meanwhile has no animation left to wait for.
    corvane::screens::WaitUntil([self] {
        return !self || self->animationFinished_ || !self->gameObject().ActiveInHierarchy();
    })
        .Then([self, finish] {
            // finish uses the view itself, so it runs only if the view still exists; the wait also
            // ends when the view has been destroyed.
            if (self) finish();
        })
        .Done();
}

void AFTLoadingScreenView::SetMessage(const std::string& text) {
    if (messageText) messageText->SetText(text);
    // Forgets an earlier finish before the animator enters the unavailable state, which lasts
    // until Hide completes.
    animationFinished_ = false;
    if (animator) animator->SetBool("unavailable", true);
}

}  // namespace stumbrix::aft
