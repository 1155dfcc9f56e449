#pragma once
// Tween completion as a promise.

#include "platform/async/promise.h"
#include "platform/tween/tween.h"

namespace corvane {

class Tweens {
public:
    // Resolved when the tween completes. The tween's completion callback is replaced by one that
    // runs the previous callback first. A null tween throws std::invalid_argument("Tween is
    // null"). A tween killed before completing leaves the promise pending; so does replacing
    // its completion callback afterwards.
    static platform::Promise<> GetPromise(const platform::TweenPtr& tween);
};

}  // namespace corvane
