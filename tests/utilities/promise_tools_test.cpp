/*
 * Checks promises that settle on elapsed time, a condition, a frame count, an async operation or a
 * tween. PromiseTools starts a wait at once, while Promises takes a given promise and starts the
 * wait when that one resolves. Time passes only when a test ticks the World, so each expectation
 * follows from the number of frames run. Waits on a condition or on frames also take a context
 * component and end with its object.
 */
#include "library/utilities/promise_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "library/utilities/async_operations.h"
#include "library/utilities/tweens.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/tween/tween_engine.h"

using corvane::Promises;
using corvane::PromiseTools;
using platform::Promise;

namespace {

class PromiseToolsTest : public ::testing::Test {
protected:
    // At the default step 60 frames make one second, so 6 frames are 0.1 s and 30 are 0.5 s.
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }
    platform::World world;
    // Members are built in declaration order, so world must stay above this initialiser, which
    // creates an object in it.
    platform::Component* context =
        world.CreateObject("context")->AddComponent<platform::Component>();
};

TEST_F(PromiseToolsTest, ZeroDurationIsResolvedAndChainedZeroIsTheSamePromise) {
    EXPECT_TRUE(PromiseTools::Duration(0).IsResolved());
    EXPECT_TRUE(PromiseTools::Duration(-1).IsResolved());
    Promise<> given;
    // With nothing to wait for, the given promise itself comes back, even while it is still
    // pending.
    EXPECT_TRUE(Promises::Duration(given, 0) == given);
    EXPECT_FALSE(Promises::Duration(given, 0.5f) == given);
}

TEST_F(PromiseToolsTest, DurationResolvesAfterItsTime) {
    auto p = PromiseTools::Duration(0.5f);
    Frames(20);  // a third of a second
    EXPECT_TRUE(p.IsPending());
    // 40 frames in all are about 0.67 s, past the 0.5 s asked for.
    Frames(20);
    EXPECT_TRUE(p.IsResolved());
}

TEST_F(PromiseToolsTest, ScaledDurationFollowsGameTimeUnscaledDoesNot) {
    // A scale of 0 stops game time, while the 30 frames still add 0.5 s of unscaled time.
    world.time().timeScale = 0;
    auto scaled = PromiseTools::Duration(0.2f, true);
    auto unscaled = PromiseTools::Duration(0.2f, false);
    Frames(30);
    EXPECT_TRUE(scaled.IsPending());
    EXPECT_TRUE(unscaled.IsResolved());
}

TEST_F(PromiseToolsTest, ChainedDurationStartsWhenTheGivenPromiseResolves) {
    Promise<> given;
    auto later = Promises::Duration(given, 0.2f);
    // Half a second passes, more than the 0.2 s asked for, but the countdown must not begin before
    // given resolves.
    Frames(30);
    EXPECT_TRUE(later.IsPending());
    given.Resolve();
    Frames(6);
    EXPECT_TRUE(later.IsPending());
    // 18 frames after the resolve make 0.3 s; the check before it came at 0.1 s.
    Frames(12);
    EXPECT_TRUE(later.IsResolved());
}

TEST_F(PromiseToolsTest, WaitUntilResolvesDuringTheCallWhenTheConditionHolds) {
    // The condition is tested inside the call, so no frame is needed when it already holds.
    EXPECT_TRUE(PromiseTools::WaitUntil(*context, [] { return true; }).IsResolved());
    bool flag = false;
    auto p = PromiseTools::WaitUntil(*context, [&] { return flag; });
    Frames(3);
    EXPECT_TRUE(p.IsPending());
    flag = true;
    Frames(1);
    EXPECT_TRUE(p.IsResolved());
}

TEST_F(PromiseToolsTest, WaitFramesLetsThatManyFramesPass) {
    EXPECT_TRUE(PromiseTools::WaitFrames(*context, 0).IsResolved());
    auto one = PromiseTools::WaitFrame(*context);
    // Both waits start before the same frame, so the first tick counts for each of them.
    auto three = PromiseTools::WaitFrames(*context, 3);
    Frames(1);
    EXPECT_TRUE(one.IsResolved());
    Frames(1);
    EXPECT_TRUE(three.IsPending());
    Frames(1);
    EXPECT_TRUE(three.IsResolved());
}

TEST_F(PromiseToolsTest, ChainedWaitsRunAfterTheGivenPromise) {
    Promise<> given;
    bool flag = true;
    // The flag is true from the start, so only the unresolved given promise holds this wait back.
    auto until = Promises::WaitUntil(given, *context, [&] { return flag; });
    auto frames = Promises::WaitFrames(given, *context, 2);
    Frames(3);
    EXPECT_TRUE(until.IsPending());
    given.Resolve();
    // Resolving given tests the condition at once, without a tick. The frame wait starts counting
    // only now, so the three frames before do not count.
    EXPECT_TRUE(until.IsResolved());
    EXPECT_TRUE(frames.IsPending());
    Frames(2);
    EXPECT_TRUE(frames.IsResolved());
}

TEST_F(PromiseToolsTest, WaitStopsForGoodWithItsContext) {
    auto p = PromiseTools::WaitUntil(*context, [] { return false; });
    auto f = PromiseTools::WaitFrames(*context, 2);
    // Destroying the object neither resolves nor rejects its waits, so whatever is chained to them
    // does not run.
    world.Destroy(&context->gameObject());
    Frames(5);
    EXPECT_TRUE(p.IsPending());
    EXPECT_TRUE(f.IsPending());
}

TEST(AsyncOperations, ResolvesOnCompletionAndRejectsAFailure) {
    auto ok = std::make_shared<platform::AsyncOperation>();
    auto promise = corvane::AsyncOperations::GetPromise(ok);
    EXPECT_TRUE(promise.IsPending());
    ok->Complete(nullptr);
    EXPECT_TRUE(promise.IsResolved());

    auto bad = std::make_shared<platform::AsyncOperation>();
    auto failed = corvane::AsyncOperations::GetPromise(bad);
    // The second argument is the failure text, and it must reach the rejection unchanged.
    bad->Complete(nullptr, "content/scenes/x.json: broken");
    EXPECT_EQ(failed.ErrorText(), "content/scenes/x.json: broken");

    // A null operation gives a rejected promise, whereas a null tween throws during the call.
    EXPECT_TRUE(corvane::AsyncOperations::GetPromise(nullptr).IsRejected());
}

TEST(Tweens, PromiseResolvesAfterThePreviousCompletionCallback) {
    platform::World world;
    auto& engine = world.GetSystem<platform::TweenEngine>();
    float value = 0;
    std::vector<std::string> order;
    auto tween = engine.Value(0, 1, 0.1f, [&](float v) { value = v; });
    tween->OnComplete([&] { order.push_back("previous"); });
    // The promise is taken after a completion callback was set, so it must keep that callback and
    // resolve after it.
    auto p = corvane::Tweens::GetPromise(tween);
    p.Then([&] { order.push_back("promise"); }).Done();
    for (int i = 0; i < 12; ++i) world.Tick(1.0f / 60);
    EXPECT_TRUE(p.IsResolved());
    EXPECT_EQ(order, (std::vector<std::string>{"previous", "promise"}));
}

TEST(Tweens, KilledTweenLeavesThePromisePendingAndNullIsAnError) {
    platform::World world;
    auto& engine = world.GetSystem<platform::TweenEngine>();
    auto tween = engine.Value(0, 1, 0.1f, [](float) {});
    auto p = corvane::Tweens::GetPromise(tween);
    tween->Kill();
    for (int i = 0; i < 12; ++i) world.Tick(1.0f / 60);
    EXPECT_TRUE(p.IsPending());
    try {
        corvane::Tweens::GetPromise(nullptr);
        // Reached only if the call did not throw.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Tween is null");
    }
}

}  // namespace
