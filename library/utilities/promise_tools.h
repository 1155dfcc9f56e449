#pragma once
// Promise-returning waits: a duration, a condition tested once per frame, a number of frames.
// PromiseTools start a wait now; Promises chain the same wait after a given promise.
//
// A WaitUntil / WaitFrames wait runs as a routine on its `context` component and stops with it
// (disabled, deactivated or destroyed): its promise then stays pending for good.

#include <functional>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane {

class PromiseTools {
public:
    // duration <= 0: already resolved. Otherwise resolved when a tween timeline holding one
    // interval of `duration` seconds completes, on game time when scaledTime, else real time.
    static platform::Promise<> Duration(float duration, bool scaledTime = true);
    // Already resolved when the condition holds now; else tested once per frame on context.
    static platform::Promise<> WaitUntil(platform::Component& context,
                                         std::function<bool()> condition);
    // Lets `frames` frames pass on context; frames <= 0 resolves during the call.
    static platform::Promise<> WaitFrames(platform::Component& context, int frames);
    static platform::Promise<> WaitFrame(platform::Component& context) {
        return WaitFrames(context, 1);
    }
};

class Promises {
public:
    // duration <= 0: the given promise itself. Otherwise a new promise resolved `duration`
    // seconds after the given one.
    static platform::Promise<> Duration(const platform::Promise<>& promise, float duration,
                                        bool scaledTime = true);
    static platform::Promise<> WaitUntil(const platform::Promise<>& promise,
                                         platform::Component& context,
                                         std::function<bool()> condition);
    static platform::Promise<> WaitFrames(const platform::Promise<>& promise,
                                          platform::Component& context, int frames);
    static platform::Promise<> WaitFrame(const platform::Promise<>& promise,
                                         platform::Component& context) {
        return WaitFrames(promise, context, 1);
    }
};

}  // namespace corvane
