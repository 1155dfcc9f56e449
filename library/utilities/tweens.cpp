/*
 * Hooks a promise onto a tween's completion.
 */
#include "library/utilities/tweens.h"

#include <stdexcept>

namespace corvane {

platform::Promise<> Tweens::GetPromise(const platform::TweenPtr& tween) {
    if (!tween) throw std::invalid_argument("Tween is null");
    platform::Promise<> promise;
    // Read before OnComplete replaces it, so repeated calls on one tween chain and every returned
    // promise resolves.
    platform::TweenCallback previous = tween->OnCompleteCallback();
    tween->OnComplete([previous, promise]() mutable {
        if (previous) previous();
        if (promise.IsPending()) promise.Resolve();
    });
    return promise;
}

}  // namespace corvane
