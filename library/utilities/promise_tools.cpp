/*
 * Builds waits on two engine mechanisms: tween timelines for durations, and component routines for
 * conditions and frame counts. Each wait hands one copy of a pending promise to a callback and
 * returns another. The chained versions start the matching PromiseTools wait only once the
 * preceding promise has resolved.
 */
#include "library/utilities/promise_tools.h"

#include "platform/core/world.h"
#include "platform/tween/tween_engine.h"

namespace corvane {

using platform::Component;
using platform::Promise;

Promise<> PromiseTools::Duration(float duration, bool scaledTime) {
    if (duration <= 0) return Promise<>::Resolved();
    Promise<> promise;
    auto& tweens = platform::World::Current().GetSystem<platform::TweenEngine>();
    auto timeline = tweens.Sequence();
    timeline->AppendInterval(duration);
    // The flag asks for time that ignores the game's time scale, hence the negation.
    timeline->SetUpdate(!scaledTime);
    timeline->OnComplete([promise]() mutable {
        if (promise.IsPending()) promise.Resolve();
    });
    return promise;
}

// The condition is called once during this call, before anything is scheduled, so it must be ready
// to run immediately.
Promise<> PromiseTools::WaitUntil(Component& context, std::function<bool()> condition) {
    if (condition()) return Promise<>::Resolved();
    Promise<> promise;
    context.StartRoutine([promise, condition = std::move(condition)]() mutable {
        // Returning false keeps the routine for the next frame; returning true ends it, so the
        // promise is resolved once.
        if (!condition()) return false;
        promise.Resolve();
        return true;
    });
    return promise;
}

Promise<> PromiseTools::WaitFrames(Component& context, int frames) {
    if (frames <= 0) return Promise<>::Resolved();
    Promise<> promise;
    // A routine runs once per frame after Update, starting with the frame after this call.
    context.StartRoutine([promise, left = frames]() mutable {
        // With frames = 3, left drops to 2 and 1 on the first two runs and reaches 0 on the third,
        // which resolves.
        if (--left > 0) return false;
        promise.Resolve();
        return true;
    });
    return promise;
}

Promise<> Promises::Duration(const Promise<>& promise, float duration, bool scaledTime) {
    if (duration <= 0) return promise;
    return promise.Then(
        [duration, scaledTime] { return PromiseTools::Duration(duration, scaledTime); });
}

Promise<> Promises::WaitUntil(const Promise<>& promise, Component& context,
                              std::function<bool()> condition) {
    // The context may be destroyed before the promise resolves, so the callback holds a Ref and
    // looks the component up again instead of keeping a raw reference.
    platform::Ref<Component> ref(&context);
    return promise.Then([ref, condition = std::move(condition)]() mutable {
        // A context gone by now never resolves, as a stopped routine would not.
        Component* c = ref.Get();
        return c ? PromiseTools::WaitUntil(*c, std::move(condition)) : Promise<>();
    });
}

Promise<> Promises::WaitFrames(const Promise<>& promise, Component& context, int frames) {
    platform::Ref<Component> ref(&context);
    return promise.Then([ref, frames] {
        Component* c = ref.Get();
        return c ? PromiseTools::WaitFrames(*c, frames) : Promise<>();
    });
}

}  // namespace corvane
