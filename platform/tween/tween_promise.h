#pragma once
// A tween's end as a promise, for code that waits on animations.

#include "platform/async/promise.h"
#include "platform/tween/tween.h"

namespace platform {

// Resolved when the tween completes, and when it is killed early too (a view torn down, a bar
// replaced), so nothing waits for ever on an animation that will not finish.
inline Promise<> WhenDone(const TweenPtr& tween) {
    Promise<> done;
    tween->OnComplete([done]() mutable {
        if (done.IsPending()) done.Resolve();
    });
    tween->OnKill([done]() mutable {
        if (done.IsPending()) done.Resolve();
    });
    return done;
}

}  // namespace platform
