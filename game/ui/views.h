#pragma once
// Small views of the settings and menu screens.

#include <functional>
#include <string>

#include "library/feedback/feedback_object.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

namespace platform {
class Button;
class Toggle;
struct Sprite;
}  // namespace platform

namespace stumbrix {

// Bound to the settings screen's controls.
class SettingsView : public platform::Component, public corvane::feedback::IFeedbackObject {
public:
    static void Describe(platform::Fields<SettingsView> f);
    // Also binds the panel's sound and vibration toggles (found by their views) to the
    // operations.
    void Inject(platform::di::Container& container) override;
    void ToggleVibration(bool isOn);
    void ToggleSound(bool isOn);
    void ShowGdprSettings();

    platform::Button* privacyButton = nullptr;  // authored

private:
    platform::di::Container* container_ = nullptr;
    bool wired_ = false;
};

class SoundToggleView : public platform::Component {
public:
    static void Describe(platform::Fields<SoundToggleView> f);
    void Inject(platform::di::Container& container) override;
    // Reads the stored switch once the game's data model exists.
    void Start() override;
    void Switch(bool isOn);
    std::string onSprite, offSprite;  // authored sprite names

private:
    platform::Toggle* toggle_ = nullptr;
    platform::di::Container* container_ = nullptr;
};

class HapticToggleView : public platform::Component {
public:
    static void Describe(platform::Fields<HapticToggleView> f);
    void Inject(platform::di::Container& container) override;
    // Reads the stored switch once the game's data model exists.
    void Start() override;
    void Switch(bool isOn);
    std::string onSprite, offSprite;

private:
    platform::Toggle* toggle_ = nullptr;
    platform::di::Container* container_ = nullptr;
};

// Every click or value change plays "UIButtonPress".
class ButtonView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
};
class ToggleView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
};

class TouchEventProvider : public platform::Component, public platform::IPointerDownHandler {
public:
    void OnPointerDown(platform::PointerEventData& data) override;
    std::function<void()> PointerDown;
};

}  // namespace stumbrix
