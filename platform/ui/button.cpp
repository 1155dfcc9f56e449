/*
 * Runs the press feedback and the click path that buttons and toggles share. Pointer down and up
 * only set or clear a pressed flag; Update turns the flag into an eased visual scale and picks the
 * tint. Clicks pass an interactable check and reach the virtual Press, where a button raises
 * onClick and a toggle flips its value.
 */
#include "platform/ui/button.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform {

bool Selectable::IsInteractable() const {
    return interactable && GroupStateOf(gameObject()).interactable;
}

Graphic* Selectable::Target() const {
    return targetGraphic ? targetGraphic : gameObject().GetComponent<Graphic>();
}

void Selectable::Update() {
    // Press feedback and the disabled tint, eased on real time so a paused game still answers.
    float dt = world().time().unscaledDeltaTime;
    const bool interactable = IsInteractable();
    float target = pressed_ && interactable ? 1.0f : 0.0f;
    // Share of the full press covered this frame: 0.016 s over 0.08 s gives 0.2, so five frames go
    // all the way. A duration of zero or less jumps at once.
    float speed = pressDuration > 0 ? dt / pressDuration : 1.0f;
    pressT_ =
        pressT_ < target ? std::min(target, pressT_ + speed) : std::max(target, pressT_ - speed);
    float s = 1 + (pressScale - 1) * pressT_;
    RectOf(gameObject()).SetVisualScale(s);
    if (Graphic* g = Target()) g->tint = interactable ? Color::White() : disabledTint;
}

void Selectable::OnDisable() {
    // Reset at once, not eased, so a control disabled while held does not stay shrunk.
    pressed_ = false;
    pressT_ = 0;
    RectOf(gameObject()).SetVisualScale(1);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without the interactable check, so a control that was locked while held is still
    // released.
    pressed_ = false;
}

void Selectable::OnPointerClick(PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) Press();
}

void Button::Click() {
    if (IsActiveAndEnabled() && IsInteractable()) Press();
}

void Button::Press() {
    onClick.Invoke();
}

void Toggle::Start() {
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the listeners run: they read the new value from IsOn, and one that sets the
    // same value again stops at the check above.
    isOn_ = on;
    ShowGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() const {
    if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::Press() {
    SetIsOn(!isOn_);
}

void Selectable::Describe(Fields<Selectable> f) {
    f.Field("interactable", &Selectable::interactable);
    f.Field("pressScale", &Selectable::pressScale);
    f.Field("pressDuration", &Selectable::pressDuration);
    f.Field("disabledTint", &Selectable::disabledTint);
    f.Field("targetGraphic", &Selectable::targetGraphic);
}

void Button::Describe(Fields<Button> f) {
    Selectable::Describe(f);
    f.Field("shortcut", &Button::shortcut)
        .Note("back or main: the key or pad button that presses it");
}

void Toggle::Describe(Fields<Toggle> f) {
    Selectable::Describe(f);
    // Goes through the quiet setter, so writing this property does not raise onValueChanged.
    f.Property("isOn", &Toggle::IsOn, &Toggle::SetIsOnWithoutNotify);
    f.Field("graphic", &Toggle::graphic);
}

}  // namespace platform
