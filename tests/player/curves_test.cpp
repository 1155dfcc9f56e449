/*
 * Checks curve evaluation first and then the components that play curves and timers over time. The
 * curve tests call Evaluate directly with hand-computed results. The player and timer tests create
 * a component in a world, subscribe to its events, call Play and advance the clock with Tick, so
 * exact step sizes decide when an event is due. Their fixtures collect the events in members that
 * start empty for each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "library/curves/animation_curve_player.h"
#include "library/curves/scaled_animation_curve.h"
#include "library/curves/sine_model.h"
#include "library/curves/timer.h"
#include "platform/core/world.h"

using namespace corvane::curves;
using platform::AnimationCurve;

namespace {

TEST(ScaledAnimationCurveTest, ScalesInputAndOutputAndClampsOutsideTheShape) {
    ScaledAnimationCurve c(AnimationCurve::Linear(0, 0, 1, 1), 2.0f, 3.0f);
    // Input is divided by the x scale and output multiplied by the y scale: 1 / 2 = 0.5 on the
    // line, times 3 is 1.5.
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 1.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(-5.0f), 0.0f);  // y * shape(0)
    EXPECT_FLOAT_EQ(c.Evaluate(10.0f), 3.0f);
    // This shape starts at 0.5 instead of 0, which shows that input left of the first key holds
    // that key's value: 0.5 * 2 = 1.
    ScaledAnimationCurve offset(AnimationCurve::Linear(0, 0.5f, 1, 1), 1, 2);
    EXPECT_FLOAT_EQ(offset.Evaluate(-1.0f), 1.0f);
}

TEST(ScaledAnimationCurveTest, DefaultIsAnEaseInOutRiseWithDefaultLabels) {
    ScaledAnimationCurve c;
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);
    // A straight line would give exactly 0.1 here, so a smaller value proves the slow start.
    EXPECT_LT(c.Evaluate(0.1f), 0.1f);  // flat start
    EXPECT_EQ(c.LabelX(), "x (x)");
    EXPECT_EQ(c.LabelY(), "y (y)");
}

TEST(ScaledAnimationCurveTest, CloneCopiesKeysAndScalesButNotLabels) {
    ScaledAnimationCurve c(AnimationCurve::Linear(0, 0, 1, 1), 4, 5);
    c.labelX = "time";
    ScaledAnimationCurve d = c.Clone();
    // Changing the original after the clone was taken shows that the two do not share their keys.
    c.animationCurve.AddKey(0.5f, 9.0f);
    EXPECT_EQ(d.AnimationCurve().KeyCount(), 2u);
    EXPECT_FLOAT_EQ(d.X(), 4);
    EXPECT_FLOAT_EQ(d.Y(), 5);
    EXPECT_EQ(d.labelX, "x");
}

TEST(ScaledAnimationCurveTest, ReadsContentAndRefusesBadValues) {
    auto c = ScaledAnimationCurve::TryFromJson(
        nlohmann::json::parse(R"({"curve": [[0, 0], [1, 1]], "x": 0.5, "y": 2})"));
    ASSERT_TRUE(c);
    // 0.5 / 0.5 reaches the end of the shape, 1, and the y scale makes it 2.
    EXPECT_FLOAT_EQ(c->Evaluate(0.5f), 2.0f);
    std::string error;
    EXPECT_FALSE(
        ScaledAnimationCurve::TryFromJson(nlohmann::json::parse(R"({"x": "far"})"), &error));
    EXPECT_FALSE(error.empty());
    // An array is refused as well as a bad field, and the error argument may be left out.
    EXPECT_FALSE(ScaledAnimationCurve::TryFromJson(nlohmann::json::parse("[1, 2]")));
}

TEST(SineModelTest, EvaluatesAmplitudeSinFrequencyTimePlusOffset) {
    SineModel s{2.0f, 3.0f};
    // The offset is added inside the sine: 3 * 0.5 + 0.25 = 1.75.
    EXPECT_NEAR(s.Evaluate(0.5f, 0.25f), 2.0f * std::sin(1.75f), 1e-6f);
    EXPECT_NEAR(SineModel{}.Evaluate(0, 0), 0, 1e-6f);
}

class CurvePlayerTest : public ::testing::Test {
protected:
    AnimationCurvePlayer* MakePlayer(AnimationCurvePlayer::Modes mode, float x = 1) {
        auto* p = AnimationCurvePlayer::Factory::Create(
            world, ScaledAnimationCurve(AnimationCurve::Linear(0, 0, 1, 1), x, 10), mode);
        // Stores the player's own time at the moment of the event, so tests can check when it
        // fired as well as how often. All players of one test write to the same lists.
        p->Tick.Add([this, p](float v) { ticks.push_back({p->Time(), v}); });
        p->Finish.Add([this, p] { finishedAt.push_back(p->Time()); });
        return p;
    }
    struct TickRecord {
        float time, value;
    };
    platform::World world;
    std::vector<TickRecord> ticks;
    std::vector<float> finishedAt;
};

TEST_F(CurvePlayerTest, FixedModeTicksSixTimesAndFinishesOnlyPastX) {
    // A quarter is exact in binary and equals the frame length used below, so each later tick runs
    // one fixed step.
    world.time().fixedDeltaTime = 0.25f;
    auto* p = MakePlayer(AnimationCurvePlayer::Modes::Fixed);
    world.Tick(0.01f);  // Start runs; no fixed step is due yet
    p->Play();
    ASSERT_EQ(ticks.size(), 1u);  // the start value, synchronously
    EXPECT_FLOAT_EQ(ticks[0].value, 0);
    for (int i = 0; i < 4; ++i) world.Tick(0.25f);
    EXPECT_TRUE(finishedAt.empty()) << "reaching exactly x does not finish";
    EXPECT_TRUE(p->IsPlaying());
    world.Tick(0.25f);
    // One start value, four steps up to 1.0 and one step past it make six.
    ASSERT_EQ(ticks.size(), 6u);
    const float times[] = {0, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(ticks[i].time, times[i], 1e-5f);
    EXPECT_FLOAT_EQ(ticks[5].value, 10.0f);  // the end value before Finish
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0], 1.25f, 1e-5f);
    EXPECT_FALSE(p->IsPlaying());
    // A finished player must stay silent on further steps.
    world.Tick(0.25f);
    EXPECT_EQ(ticks.size(), 6u);
}

TEST_F(CurvePlayerTest, ScaledAndUnscaledModesAdvancePerFrame) {
    world.time().timeScale = 0.5f;
    auto* scaled = MakePlayer(AnimationCurvePlayer::Modes::Scaled);
    auto* unscaled = MakePlayer(AnimationCurvePlayer::Modes::Unscaled);
    scaled->Play();
    unscaled->Play();
    world.Tick(0.1f);
    // Half time scale turns the 0.1 frame into 0.05 for the scaled player only.
    EXPECT_NEAR(scaled->Time(), 0.05f, 1e-5f);
    EXPECT_NEAR(unscaled->Time(), 0.1f, 1e-5f);
}

TEST_F(CurvePlayerTest, StopRaisesNoFinishAndPlayRestarts) {
    auto* p = MakePlayer(AnimationCurvePlayer::Modes::Scaled, 0.1f);
    p->Play();
    world.Tick(0.05f);
    p->Stop();
    // This step would have carried a running player well past its 0.1 end, so the empty list
    // proves that the stop held.
    world.Tick(0.2f);
    EXPECT_TRUE(finishedAt.empty());
    p->Play();
    EXPECT_FLOAT_EQ(p->Time(), 0);
    world.Tick(0.2f);
    EXPECT_EQ(finishedAt.size(), 1u);
}

class TimerTest : public ::testing::Test {
protected:
    Timer* MakeTimer(float duration) {
        auto* t = world.CreateObject("Timer")->AddComponent<Timer>();
        t->SetDuration(duration);
        t->Finish.Add([this] { ++finishes; });
        return t;
    }
    platform::World world;
    int finishes = 0;
};

TEST_F(TimerTest, ZeroDurationResolvesInsidePlay) {
    Timer* t = MakeTimer(0);
    bool resolved = false;
    // The callback is attached after Play has already completed, so a resolved promise must run it
    // at once.
    t->Play().Then([&] { resolved = true; });
    EXPECT_TRUE(resolved);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TimerTest, CompletesOnceElapsedReachesDurationAndResets) {
    Timer* t = MakeTimer(0.3f);
    int resolved = 0;
    auto p = t->Play();
    p.Then([&] { ++resolved; });
    // If this call restarted the timer or made another run, the counts of one below would not
    // describe a single completion.
    EXPECT_TRUE(t->Play().IsPending());  // a second Play while playing: same run
    world.Tick(0.1f);
    world.Tick(0.1f);
    EXPECT_EQ(resolved, 0);
    world.Tick(0.1f);
    // A small extra step absorbs rounding in the sum of three 0.1 steps, which need not equal 0.3
    // exactly.
    world.Tick(0.001f);
    EXPECT_EQ(resolved, 1);
    EXPECT_EQ(finishes, 1);
    // Completion puts the elapsed time back to 0, and a finished timer does not count on.
    EXPECT_FLOAT_EQ(t->CurrentTime(), 0);
}

TEST_F(TimerTest, StoppedRunNeverResolvesAndPlayGivesANewPromise) {
    Timer* t = MakeTimer(0.1f);
    bool oldResolved = false, newResolved = false;
    t->Play().Then([&] { oldResolved = true; });
    world.Tick(0.05f);
    t->Stop();
    t->Play().Then([&] { newResolved = true; });
    // Runs 0.25 s, well beyond the 0.1 duration, so the abandoned promise has had ample time to
    // resolve wrongly.
    for (int i = 0; i < 5; ++i) world.Tick(0.05f);
    EXPECT_FALSE(oldResolved);
    EXPECT_TRUE(newResolved);
}

TEST_F(TimerTest, PauseHoldsTheElapsedTimeAndResumeOrPlayContinues) {
    Timer* t = MakeTimer(0.2f);
    bool resolved = false;
    t->Play().Then([&] { resolved = true; });
    world.Tick(0.15f);
    t->Pause();
    // Five times the duration passes while paused, and none of it may count.
    world.Tick(1.0f);
    EXPECT_FALSE(resolved);
    EXPECT_NEAR(t->CurrentTime(), 0.15f, 1e-5f);
    t->Play();  // continues the paused run, keeping its promise
    // 0.15 + 0.06 passes 0.2, whereas a run restarted from 0 would be at only 0.06 and stay
    // unresolved.
    world.Tick(0.06f);
    EXPECT_TRUE(resolved);
}

TEST_F(TimerTest, UnscaledTimerIgnoresTimeScale) {
    world.time().timeScale = 0;
    Timer* t = MakeTimer(0.1f);
    // With the time scale at 0 a scaled timer would stand still, so this has to be switched before
    // the run.
    t->SetScaledTime(false);
    t->Play();
    world.Tick(0.11f);
    EXPECT_EQ(finishes, 1);
}

}  // namespace
