#pragma once
// An invisible interface area: touches count only while a pointer is held on one of these, so a
// touch that begins on a button never walks the character. A finger already down when the area
// comes out from under a screen's blocker (pressed during the level intro and kept there) is
// held on it too: it counts from the first frame the area is on top under it until it lifts.

#include <cstdint>
#include <unordered_map>

#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

namespace corvane::input {

class InputFilterController : public platform::Component,
                              public platform::IPointerDownHandler,
                              public platform::IPointerUpHandler {
public:
    bool IsTouching() const { return isTouching_ || !adoptedPresses_.empty(); }
    void OnPointerDown(platform::PointerEventData&) override { isTouching_ = true; }
    void OnPointerUp(platform::PointerEventData&) override { isTouching_ = false; }
    // Takes on the presses nothing took that are now held over this area, and lets go of those
    // that lifted (or were taken since). The input controller calls it before reading.
    void AdoptHeldPresses();
    // Tells the window where a held Space, Up or pad button presses: on this area.
    void Update() override;

private:
    bool isTouching_ = false;
    std::unordered_map<int, uint64_t> adoptedPresses_;  // pointer id: press number
    bool gaveKeyFingerArea_ = false;
};

}  // namespace corvane::input
