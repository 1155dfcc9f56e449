/*
 * Runs single tweens in a headless World and checks their timing, loops, easing, callbacks and end
 * of life. A typical test builds a tween through the engine, sets its options before the first
 * tick, calls Join so that the tween enters the engine, then moves time with Run and reads the
 * driven value back. Steps are binary fractions of a second, so sums of them are exact and a tween
 * can be expected to end on a given frame. Tests that compare a midpoint set a linear ease or a
 * known curve first, since the expected number depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "tween_test_support.h"

namespace platform {
namespace {

using testing::TweenWorldTest;

class TweenEngineTest : public TweenWorldTest {
protected:
    float value = 0;
    // Getter and setter capture the fixture, so each tween made here drives the same value; two of
    // them alive at once would overwrite each other. Linear ease makes the value proportional to
    // elapsed time.
    TweenerPtr<float> ValueTo(float end, float duration) {
        auto t = tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end,
                                  duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

TEST_F(TweenEngineTest, RunsOverItsDurationFromTheNextFrameAndCompletesOnce) {
    int completes = 0, kills = 0;
    auto t = ValueTo(10, 1);
    t->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    // Join ticks with a zero delta, so the tween is already playing while the value still stands
    // at its start.
    Join();
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(t->IsPlaying());
    Run(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
    Run(0.5f);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(t->IsComplete());
    // Auto-kill: the engine forgets it, the handle reads as dead.
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Another second past the end shows that OnComplete is not raised a second time.
    Run(1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenEngineTest, StartValueIsReadWhenTheTweenStarts) {
    auto t = ValueTo(10, 1);
    // The start is read at the first step, so the run goes from 6 to 10 and stands at 6 + 4 * 0.5
    // = 8 half way. A start read at creation would give 5.
    value = 6;  // changed after creation, before the first step
    Join();
    Run(0.5f);
    EXPECT_NEAR(value, 8, 1e-4);
}

TEST_F(TweenEngineTest, FromValueIsAppliedAtOnce) {
    value = 3;
    // FromTo writes its start value during the call, before any tick; the check that follows comes
    // ahead of Join for that reason.
    tweens.FromTo<float>([this] { return value; }, [this](float v) { value = v; }, 10, 20, 1)
        ->SetEase(Ease::Linear);
    EXPECT_EQ(value, 10);
    Join();
    Run(0.5f);
    EXPECT_NEAR(value, 15, 1e-4);

    Vec3 s{1, 1, 1};
    auto* go = Make();
    go->transform().SetLocalScale(s);
    // SetFrom acts at once too: the scale drops from 1 to 0 without a tick.
    tweens.Scale(go->transform(), 2.0f, 1)->SetFrom({0, 0, 0});
    EXPECT_EQ(go->transform().LocalScale(), Vec3(0, 0, 0));

    // From(): runs from the given value back to the current one.
    value = 4;
    // The given end becomes the start: value jumps from 4 to 0 here and then runs back up to 4.
    auto f = ValueTo(0, 1)->From();
    EXPECT_EQ(value, 0);
    f->SetEase(Ease::Linear);
    Join();
    Run(1);
    EXPECT_EQ(value, 4);
}

TEST_F(TweenEngineTest, DelayHoldsTheStartAndDelaysOnStart) {
    int starts = 0;
    auto t = ValueTo(10, 1);
    t->SetDelay(0.5f)->OnStart([&] { ++starts; });
    Join();
    // Three steps of 0.125 stay below the 0.5 s delay, so neither the value nor OnStart may move
    // yet.
    Run(0.375f);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(t->HasStarted());
    // Now 0.75 s have passed, 0.25 s of them after the delay, which gives 10 * 0.25 = 2.5.
    Run(0.375f);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(value, 2.5f, 1e-4);
    Run(1);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenEngineTest, LoopKinds) {
    struct Case {
        LoopType type;
        int loops;
        // Each list holds one sample more than the loops need, to show that the last value stays.
        // On a loop boundary the sample is the end of the finished loop: Restart reads 10 at 1 s,
        // not 0. Incremental moves the whole range on by 10 per loop, so three loops end at 30.
        std::vector<float> expected;  // value at every 0.5 s
    };
    const Case cases[] = {
        {LoopType::Restart, 2, {5, 10, 5, 10, 10}},
        {LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10, 10}},
        {LoopType::Incremental, 3, {5, 10, 15, 20, 25, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The start value is read from here when the tween starts, so a leftover from the previous
        // case would shift its whole range.
        value = 0;
        int steps = 0, completes = 0;
        auto t = ValueTo(10, 1);
        t->SetLoops(c.loops, c.type)->OnStepComplete([&] { ++steps; })->OnComplete([&] {
            ++completes;
        });
        Join();
        for (float expected : c.expected) {
            Run(0.5f);
            EXPECT_NEAR(value, expected, 1e-4);
        }
        // The last loop counts as a step as well, so OnStepComplete comes once per loop and
        // OnComplete once in total.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenEngineTest, EndlessYoyoKeepsGoingUntilKilled) {
    int completes = 0;
    auto t = ValueTo(10, 1);
    // A loop count of -1 means no end, so OnComplete must stay silent, even after the kill.
    t->SetLoops(-1, LoopType::Yoyo)->OnComplete([&] { ++completes; });
    Join();
    Run(100);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_NEAR(value, 0, 1e-4);  // an even number of loops: back at the start
    // Loop 101 runs forward again from 0, so half a second brings it to 5.
    Run(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
    t->Kill();
    Run(1);
    EXPECT_NEAR(value, 5, 1e-4);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenEngineTest, RelativeEndCountsFromTheStart) {
    auto* go = Make();
    go->transform().SetLocalPosition({2, 1, 0});
    // SetRelative turns the end into an offset from the start: (2, 1, 0) + (1, 0, 0) = (3, 1, 0).
    // Taken as absolute, it would end at (1, 0, 0).
    tweens.LocalMove(go->transform(), {1, 0, 0}, 1)->SetRelative()->SetEase(Ease::Linear);
    Join();
    Run(1);
    EXPECT_EQ(go->transform().LocalPosition(), Vec3(3, 1, 0));
}

TEST_F(TweenEngineTest, SpeedBasedTurnsSpeedIntoDuration) {
    auto* go = Make();
    auto t = tweens.Move(go->transform(), {10, 0, 0}, 5);  // 5 units per second
    // With SetSpeedBased the last argument of Move is a speed: 10 units at 5 per second take 2 s,
    // so x is 5 after the first second.
    t->SetSpeedBased()->SetEase(Ease::Linear);
    Join();
    Run(1);
    EXPECT_NEAR(go->transform().Position().x, 5, 1e-4);
    EXPECT_NEAR(t->Duration(), 2, 1e-5);
    Run(1);
    EXPECT_TRUE(t->IsComplete());
}

TEST_F(TweenEngineTest, RealTimeIgnoresTimeScaleZeroAndGameTimeStops) {
    float game = 0, real = 0;
    tweens.To<float>([&] { return game; }, [&](float v) { game = v; }, 1, 1);
    // SetUpdate(true) puts this tween on unscaled time; the one above stays on game time. The last
    // argument of DelayedCall makes the same choice.
    tweens.To<float>([&] { return real; }, [&](float v) { real = v; }, 1, 1)->SetUpdate(true);
    int fired = 0;
    tweens.DelayedCall(
        0.5f, [&] { ++fired; }, true);
    tweens.DelayedCall(
        0.5f, [&] { ++fired; }, false);
    world.time().timeScale = 0;
    Join();
    // At time scale 0 the unscaled tween finishes and one of the two calls fires, while the
    // game-time pair does not advance at all.
    Run(1);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(fired, 1);
    world.time().timeScale = 1;
    Run(1);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(fired, 2);
}

TEST_F(TweenEngineTest, PhysicsStepTweensAdvanceInFixedSteps) {
    // A 0.5 s tween takes four physics steps of 0.125 s. OnUpdate has to come once per physics
    // step: called once per frame, it would record two values instead of four.
    world.time().fixedDeltaTime = 0.125f;
    std::vector<float> seen;
    auto t = ValueTo(1, 0.5f);
    t->SetUpdate(UpdateType::Fixed)->OnUpdate([&] { seen.push_back(value); });
    Join();
    Run(0.5f, 0.25f);  // two frames, two physics steps each
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(TweenEngineTest, KillTargetWithAndWithoutComplete) {
    auto* a = Make("a");
    auto* b = Make("b");
    int completes = 0, kills = 0;
    auto ta = tweens.Move(a->transform(), {10, 0, 0}, 1);
    ta->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    auto tb = tweens.Move(b->transform(), {10, 0, 0}, 1);
    tb->OnComplete([&] { ++completes; });
    Join();
    Run(0.5f);
    // The position at the kill is kept to show later that the killed tween no longer writes to its
    // target.
    float stopped = a->transform().Position().x;
    EXPECT_GT(stopped, 0);
    EXPECT_TRUE(tweens.IsTweening(&a->transform()));

    // KillTarget returns how many tweens it ended. Without completion it raises OnKill but not
    // OnComplete, and leaves the tween on b alone.
    EXPECT_EQ(tweens.KillTarget(&a->transform(), false), 1);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(tweens.IsTweening(&a->transform()));
    Run(1);
    EXPECT_EQ(a->transform().Position().x, stopped);
    EXPECT_EQ(completes, 1);  // only b, by running out

    auto tc = tweens.Move(a->transform(), {20, 0, 0}, 1);
    tc->OnComplete([&] { ++completes; });
    Join();
    Run(0.25f);
    // With completion the target jumps to its end, x = 20, and OnComplete is raised within the
    // call, without another tick.
    EXPECT_EQ(tweens.KillTarget(&a->transform(), true), 1);
    EXPECT_EQ(a->transform().Position().x, 20);
    EXPECT_EQ(completes, 2);
    // Nothing is left on this target, so the count is 0; a null target gives 0 as well.
    EXPECT_EQ(tweens.KillTarget(&a->transform(), true), 0);
    EXPECT_EQ(tweens.KillTarget(nullptr), 0);
}

TEST_F(TweenEngineTest, AKilledTweenNeverCallsOnComplete) {
    int completes = 0;
    auto t = ValueTo(1, 1);
    t->OnComplete([&] { ++completes; });
    Join();
    Run(0.25f);
    // The handle outlives the kill, so calls on it must be harmless: Complete must not raise the
    // callback, and Restart and Play must not revive the tween.
    t->Kill();
    t->Complete();
    t->Restart();
    t->Play();
    Run(2);
    EXPECT_EQ(completes, 0);
    // Killed from its own update.
    auto u = ValueTo(1, 1);
    u->OnComplete([&] { ++completes; });
    // The value grows by 0.125 per step, so the kill comes at 0.5, the first sample above 0.4. The
    // step in progress must cope with that and write nothing further.
    u->OnUpdate([&] {
        if (value > 0.4f) u->Kill();
    });
    Join();
    Run(2);
    EXPECT_EQ(completes, 0);
    EXPECT_LT(value, 0.6f);
    u->OnUpdate(nullptr);  // drop the self-reference
}

TEST_F(TweenEngineTest, CallbacksHoldingTheirOwnTweenDoNotKeepItAlive) {
    std::weak_ptr<Tween> watch;
    {
        auto t = ValueTo(1, 0.25f);
        // The copied handle makes the tween own itself through its callback. The watch can only
        // expire if that callback is released once the tween is done; the world is still alive, so
        // its teardown cannot be the cause.
        t->OnComplete([t] { (void)t; });
        watch = t;
    }
    Join();
    Run(0.5f);
    EXPECT_TRUE(watch.expired());
}

TEST_F(TweenEngineTest, DestroyedTargetStopsItsTweensSafely) {
    auto* go = Make();
    int completes = 0, kills = 0;
    auto t = tweens.Move(go->transform(), {1, 0, 0}, 1);
    t->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    // A tween linked to a component by its target.
    struct Holder : Component {
        float v = 0;
    };
    auto* h = go->AddComponent<Holder>();
    auto th = tweens.To<float>([h] { return h->v; }, [h](float v) { h->v = v; }, 1, 1);
    // The engine cannot tell from two lambdas which object they touch. SetTarget links the tween
    // to the component, so that it stops when the component goes; otherwise the lambdas would go
    // on using a dead pointer.
    th->SetTarget(h);
    Join();
    Run(0.25f);
    world.Destroy(go);
    Run(2);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(th->IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 0);  // no callbacks for a target that is gone
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenEngineTest, PauseGotoCompleteAndRestart) {
    int completes = 0;
    auto t = ValueTo(10, 1);
    // Auto-kill would end the tween at its first completion, and Restart needs it alive after
    // that.
    t->SetAutoKill(false)->OnComplete([&] { ++completes; });
    Join();
    Run(0.25f);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    Run(1);
    EXPECT_NEAR(value, 2.5f, 1e-4);
    t->Play();
    Run(0.25f);
    EXPECT_NEAR(value, 5, 1e-4);
    // Goto writes the value at 0.75 s immediately and leaves the tween paused, though it was
    // playing before.
    t->Goto(0.75f);
    EXPECT_NEAR(value, 7.5f, 1e-4);
    EXPECT_FALSE(t->IsPlaying());
    t->Complete();
    EXPECT_EQ(value, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(t->IsActive());  // not auto-killed
    // Restart puts the value back to the start at once and resumes play, so a second full run
    // raises OnComplete again.
    t->Restart();
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(t->IsPlaying());
    Run(1);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(completes, 2);
    t->Kill();
}

TEST_F(TweenEngineTest, OnCompleteCanBeReadAndChained) {
    std::vector<int> order;
    auto t = ValueTo(1, 0.5f);
    t->OnComplete([&] { order.push_back(1); });
    TweenCallback previous = t->OnCompleteCallback();
    ASSERT_TRUE(previous);
    // OnComplete replaces the stored callback instead of adding one, so the new callback has to
    // call the old one itself. If both were kept, the order would read 1, 1, 2.
    t->OnComplete([&order, previous] {
        previous();
        order.push_back(2);
    });
    Join();
    Run(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TweenEngineTest, ACallbackThatThrowsIsLoggedAndTheEngineGoesOn) {
    int errors = 0;
    // The sink holds a reference to the local counter, so it has to be removed before the test
    // returns.
    int sink = Log::AddSink([&](LogLevel level, const std::string&) {
        if (level == LogLevel::Error) ++errors;
    });
    Log::SetStderrEnabled(false);
    ValueTo(1, 0.25f)->OnComplete([] { throw std::runtime_error("boom"); });
    float other = 0;
    // This tween ends after the throwing one, so it reaches 1 only if the engine keeps stepping
    // after the exception.
    tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 0.5f);
    Join();
    Run(1);
    Log::SetStderrEnabled(true);
    Log::RemoveSink(sink);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(TweenEngineTest, EaseByAuthoredCurveUsesTheCurveLength) {
    // The curve spans 2 s but the tween lasts 1 s, so its time is stretched over the whole curve:
    // 0.25 of the tween reads the curve at 0.5, giving 0.25 and a value of 2.5. Read without
    // scaling, it would give 1.25.
    ValueTo(10, 1)->SetEase(AnimationCurve::Linear(0, 0, 2, 1));
    Join();
    Run(0.25f);
    EXPECT_NEAR(value, 2.5f, 1e-4);
    float v2 = 0;
    tweens.To<float>([&] { return v2; }, [&](float v) { v2 = v; }, 1, 1)
        ->SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    Join();
    Run(0.25f);
    // The ease-in-out curve follows p * p * (3 - 2p); at p = 0.25 that is 0.0625 * 2.5 = 0.15625.
    EXPECT_NEAR(v2, 0.25f * 0.25f * (3 - 0.5f), 1e-4);
}

TEST_F(TweenEngineTest, ValueAndFadeShortcuts) {
    std::vector<float> seen;
    tweens.Value(2, 4, 0.5f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    ASSERT_EQ(seen.size(), 1u);  // the start is applied at once
    EXPECT_EQ(seen[0], 2);
    Color c{0.2f, 0.4f, 0.6f, 1};
    // Fade changes alpha alone: it goes from 1 to 0 while red, green and blue keep their values.
    tweens.Fade([&] { return c; }, [&](Color v) { c = v; }, 0, 0.5f)->SetEase(Ease::Linear);
    Join();
    Run(0.25f);
    EXPECT_NEAR(seen.back(), 3, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
    Run(0.25f);
    EXPECT_EQ(seen.back(), 4);
    EXPECT_EQ(c, Color(0.2f, 0.4f, 0.6f, 0));
}

}  // namespace
}  // namespace platform
