#pragma once
// Buttons and toggles. Both shrink a little while pressed and dim their graphic when not
// interactable; a click needs the pointer to go down and up on the same control without
// dragging.

#include <string>

#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace platform {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
public:
    static void Describe(Fields<Selectable> f);
    bool interactable = true;
    float pressScale = 0.92f;     // visual scale while held
    float pressDuration = 0.08f;  // seconds to reach it and to come back (real time)
    Color disabledTint{0.75f, 0.75f, 0.75f, 0.6f};
    // The graphic that tints; the object's own graphic when unset.
    Graphic* targetGraphic = nullptr;

    // Interactable itself and under every canvas group above it.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

protected:
    virtual void Press() = 0;

private:
    Graphic* Target() const;
    bool pressed_ = false;
    float pressT_ = 0;
};

class Button : public Selectable {
public:
    static void Describe(Fields<Button> f);
    // A key or pad button that presses this one while it is on top where it stands: "back"
    // (Escape, a pad's B or Back) or "main" (Enter, a pad's Start); empty for none.
    std::string shortcut;
    UiEvent<> onClick;
    // Clicks as if the player had pressed it (ignores the pointer; honours interactable).
    void Click();

protected:
    void Press() override;
};

class Toggle : public Selectable {
public:
    static void Describe(Fields<Toggle> f);
    // Shown while on (a check mark); may be null.
    Graphic* graphic = nullptr;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);               // raises onValueChanged when it changes
    void SetIsOnWithoutNotify(bool on);  // for views restoring a stored value quietly

    void Start() override;

protected:
    void Press() override;

private:
    void ShowGraphic() const;
    bool isOn_ = true;
};

}  // namespace platform
