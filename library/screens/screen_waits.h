#pragma once
// Frame-polled waits as promises. With a context component the wait ends with it (and stays
// pending); without one it runs on a runner object that lives as long as the world.

#include <functional>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane::screens {

platform::Promise<> WaitSeconds(float seconds, bool scaledTime,
                                platform::Component* context = nullptr);
platform::Promise<> WaitUntil(std::function<bool()> condition,
                              platform::Component* context = nullptr);
platform::Promise<> WaitFrames(int frames, platform::Component* context = nullptr);

}  // namespace corvane::screens
