/*
 * Connects the controls of a settings panel to the stored settings and to the sound, vibration and
 * privacy services. The panel adds its listeners during Inject; each toggle view adds its own in
 * Start and then pushes the stored value into the toggle, so the panel's listeners must already be
 * in place by then. A change then takes two paths: the panel stores and applies it, while the view
 * redraws its row. Services are looked up in the container at the moment of use, and one that
 * isn't found is skipped. Small helpers add press sounds and forward touches.
 */
#include "game/ui/views.h"

#include "game/flow/ab_test_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/sound/sound_controller.h"
#include "library/feedback/feedback_controller.h"
#include "library/persistence/data_model.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

namespace stumbrix {

void SettingsView::Inject(platform::di::Container& container) {
    container_ = &container;
    // Scene files carry no event bindings, so the panel wires its own controls, and does so
    // while the scene is wired: the toggle views restore the stored state later, at their
    // start, and this panel hears that as one of the toggles' listeners.
    if (wired_) return;
    // A repeated Inject still refreshes container_ but adds no listeners; otherwise one change of
    // a toggle would run its operation twice.
    wired_ = true;
    // The listeners live in other objects, so they hold this reference and test it before each
    // call instead of keeping a bare this.
    platform::Ref<SettingsView> self(this);
    for (auto* view : gameObject().GetComponentsInChildren<SoundToggleView>(true))
        if (auto* toggle = view->gameObject().GetComponent<platform::Toggle>())
            toggle->onValueChanged.AddListener([self](bool on) {
                if (self) self->ToggleSound(on);
            });
    for (auto* view : gameObject().GetComponentsInChildren<HapticToggleView>(true))
        if (auto* toggle = view->gameObject().GetComponent<platform::Toggle>())
            toggle->onValueChanged.AddListener([self](bool on) {
                if (self) self->ToggleVibration(on);
            });
    if (privacyButton)
        privacyButton->onClick.AddListener([self] {
            if (self) self->ShowGdprSettings();
        });
}

void SettingsView::ToggleVibration(bool isOn) {
    // Needs container_ from Inject, which is set before any listener that leads here is added.
    auto* feedback = container_->TryResolve<corvane::feedback::FeedbackController>();
    if (feedback) feedback->SetIsHapticEnabled(isOn);
    if (auto* data = container_->TryResolve<corvane::DataModel>()) data->SetIsHapticEnabled(isOn);
    // The pulse comes after the enabling call, so it is requested with haptics already on;
    // switching off gives none.
    if (isOn && feedback)
        feedback->Feedback(*this, platform::haptics::HapticTypes::MediumImpact, -1);
}

void SettingsView::ToggleSound(bool isOn) {
    if (auto* data = container_->TryResolve<corvane::DataModel>()) data->SetIsSoundEnabled(isOn);
    if (auto* sound = container_->TryResolve<SoundController>()) sound->SetSoundEnabled(isOn);
}

void SettingsView::ShowGdprSettings() {
    if (auto* mediator = container_->TryResolve<PellowMixelMediator>())
        mediator->ToggleShowGdprSettings();
}

namespace {

// The switch shows the authored on or off image; the row greys a little when off, so the
// state reads from across the room as well.
void ShowSwitchState(platform::Component& view, bool isOn, const std::string& onSprite,
                     const std::string& offSprite) {
    // The tint goes on the view's own image and is set even when there is no "State" child to
    // carry the on or off sprite.
    if (auto* image = view.gameObject().GetComponent<platform::Image>())
        image->color = isOn ? platform::Color::White() : platform::Color{0.86f, 0.87f, 0.91f, 1};
    platform::Transform* state = view.transform().Find("State");
    auto* badge = state ? state->gameObject().GetComponent<platform::Image>() : nullptr;
    if (!badge) return;
    // A name that yields no sprite leaves the badge with the picture it had.
    if (auto sprite = platform::Sprites::Get(isOn ? onSprite : offSprite)) badge->SetSprite(sprite);
}

template <class View>
void WireToggle(View& view, platform::Toggle*& toggle, bool stored) {
    // toggle is a reference to the view's own pointer, so this fills toggle_. It must happen
    // before any Switch, which draws nothing while toggle_ is null.
    toggle = view.gameObject().template GetComponent<platform::Toggle>();
    if (!toggle) return;
    platform::Ref<View> self(&view);
    toggle->onValueChanged.AddListener([self](bool on) {
        if (self) self->Switch(on);
    });
    // The toggle's other listeners hear the stored state too, so whatever follows the
    // setting starts in step with it.
    toggle->SetIsOn(stored);
    // Draws the row directly, so the first picture doesn't depend on SetIsOn raising a change when
    // the toggle already holds the stored value.
    view.Switch(stored);
}

}  // namespace

void SoundToggleView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void SoundToggleView::Start() {
    auto* data = container_ ? container_->TryResolve<corvane::DataModel>() : nullptr;
    // With no data model the switch starts as on.
    WireToggle(*this, toggle_, data ? data->IsSoundEnabled() : true);
    auto* ab = container_ ? container_->TryResolve<AbTestController>() : nullptr;
    // Comes after the wiring, so the stored sound setting is passed on even when the test hides
    // this row. Without a test controller the row stays visible.
    gameObject().SetActive(!ab || ab->UseSoundEffects());
}

void SoundToggleView::Switch(bool isOn) {
    if (toggle_) ShowSwitchState(*this, isOn, onSprite, offSprite);
}

void HapticToggleView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void HapticToggleView::Start() {
    auto* data = container_ ? container_->TryResolve<corvane::DataModel>() : nullptr;
    WireToggle(*this, toggle_, data ? data->IsHapticEnabled() : true);
}

void HapticToggleView::Switch(bool isOn) {
    if (toggle_) ShowSwitchState(*this, isOn, onSprite, offSprite);
}

void ButtonView::Inject(platform::di::Container&) {
    if (auto* button = gameObject().GetComponent<platform::Button>())
        button->onClick.AddListener([] { SoundController::TryPlay("UIButtonPress"); });
}

void ToggleView::Inject(platform::di::Container&) {
    if (auto* toggle = gameObject().GetComponent<platform::Toggle>())
        toggle->onValueChanged.AddListener([](bool) { SoundController::TryPlay("UIButtonPress"); });
}

void TouchEventProvider::OnPointerDown(platform::PointerEventData&) {
    // PointerDown is a single slot: assigning a new handler replaces the last one. Calling an
    // empty std::function throws, hence the test.
    if (PointerDown) PointerDown();
}

void SettingsView::Describe(platform::Fields<SettingsView> f) {
    f.Field("privacyButton", &SettingsView::privacyButton);
}

void SoundToggleView::Describe(platform::Fields<SoundToggleView> f) {
    f.Field("onSprite", &SoundToggleView::onSprite).Note("sprite name");
    f.Field("offSprite", &SoundToggleView::offSprite);
}

void HapticToggleView::Describe(platform::Fields<HapticToggleView> f) {
    f.Field("onSprite", &HapticToggleView::onSprite).Note("sprite name");
    f.Field("offSprite", &HapticToggleView::offSprite);
}

}  // namespace stumbrix
