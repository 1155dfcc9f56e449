/*
 * Turns routines into promises: a wait starts a routine on some component and resolves its promise
 * from the routine's callback. Runner picks that component, the given context if it is active and
 * enabled, otherwise a shared object made for the current world. Waits that are already satisfied
 * return a resolved promise and start nothing.
 */
#include "library/screens/screen_waits.h"

#include "platform/core/scene.h"
#include "platform/core/world.h"

namespace corvane::screens {
namespace {

class WaitRunner : public platform::Component {};

platform::Component& Runner(platform::Component* context) {
    if (context && context->IsActiveAndEnabled()) return *context;
    platform::World& world = platform::World::Current();
    static platform::World* cachedWorld = nullptr;
    static platform::Ref<WaitRunner> cached;
    // Another world or a destroyed runner makes the cache stale, so a new object is made and kept
    // across scene loads.
    if (cachedWorld != &world || !cached) {
        platform::GameObject* go = world.CreateObject("Screen Waits");
        world.scenes().DontDestroyOnLoad(go);
        cached = platform::Ref<WaitRunner>(go->AddComponent<WaitRunner>());
        cachedWorld = &world;
    }
    return *cached.Get();
}

}  // namespace

platform::Promise<> WaitSeconds(float seconds, bool scaledTime, platform::Component* context) {
    if (seconds <= 0) return platform::Promise<>::Resolved();
    platform::Promise<> promise;
    // The routine takes an unscaled flag, hence the inversion.
    Runner(context).StartRoutine(platform::routines::WaitSeconds(
        seconds, !scaledTime, [promise]() mutable { promise.Resolve(); }));
    return promise;
}

platform::Promise<> WaitUntil(std::function<bool()> condition, platform::Component* context) {
    // Tested once up front, so a condition that already holds resolves without waiting a frame.
    if (condition()) return platform::Promise<>::Resolved();
    platform::Promise<> promise;
    Runner(context).StartRoutine(platform::routines::WaitUntil(
        std::move(condition), [promise]() mutable { promise.Resolve(); }));
    return promise;
}

platform::Promise<> WaitFrames(int frames, platform::Component* context) {
    if (frames <= 0) return platform::Promise<>::Resolved();
    platform::Promise<> promise;
    Runner(context).StartRoutine(
        platform::routines::WaitFrames(frames, [promise]() mutable { promise.Resolve(); }));
    return promise;
}

}  // namespace corvane::screens
