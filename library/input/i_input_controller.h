#pragma once
// The touch state the game and the library read: one flag, start and end notifications,
// one-shot actions. The game's touch input implements it; the camera rig only knows this.

#include <functional>

#include "library/events/event.h"
#include "platform/async/promise.h"
#include "platform/core/math.h"

namespace corvane::input {

class IInputController {
public:
    virtual ~IInputController() = default;
    // A counted touch is down this frame.
    virtual bool IsTouching() const = 0;
    // Movement of touch 0 since the previous frame, in inches.
    virtual platform::Vec2 FrameDelta() const = 0;
    // true at a touch start, false at a touch end.
    virtual Event<bool>& Touch() = 0;
    virtual Event<>& TouchStart() = 0;
    virtual Event<>& TouchEnd() = 0;
    // Runs once, at the next counted touch start (or frame with a counted touch).
    virtual void OnSingleTouch(std::function<void()> action) = 0;
    // Resolved at once while touching, else at the next counted touch.
    virtual platform::Promise<> OnSingleTouch() = 0;
    // The first current touch; meaningful only while a touch is down.
    virtual platform::Vec2 GetTouchPosition() const = 0;
};

}  // namespace corvane::input
