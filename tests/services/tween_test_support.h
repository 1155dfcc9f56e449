#pragma once
// A headless world with the tween engine, ticked in exact binary steps.

#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace platform::testing {

class TweenWorldTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.125f;

    World world;
    TweenEngine& tweens = world.GetSystem<TweenEngine>();

    // A new tween joins on the next engine step and advances from the one after.
    void Join() { world.Tick(0); }
    void Run(float seconds, float dt = kDt) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) world.Tick(dt);
    }
    GameObject* Make(const char* name = "obj") { return world.CreateObject(name); }
};

}  // namespace platform::testing
