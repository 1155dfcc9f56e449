#pragma once
// An invisible interface area: touches count only while a pointer is held on one of these, so a
// touch that begins on a button never walks the character.

#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

namespace corvane::input {

class InputFilterController : public platform::Component,
                              public platform::IPointerDownHandler,
                              public platform::IPointerUpHandler {
public:
    bool IsTouching() const { return isTouching_; }
    void OnPointerDown(platform::PointerEventData&) override { isTouching_ = true; }
    void OnPointerUp(platform::PointerEventData&) override { isTouching_ = false; }

private:
    bool isTouching_ = false;
};

}  // namespace corvane::input
