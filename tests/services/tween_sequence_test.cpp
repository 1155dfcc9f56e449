/*
 * Checks how a sequence lays tweens, intervals and callbacks along one timeline and plays them.
 * Each test builds the sequence before the first tick, then uses Join and Run to stop at chosen
 * times. Progress is read from the fixture's floats, which the child tweens drive, and the order
 * of callbacks from its log. Children get their time from the sequence, so its loops, ease, kill
 * and completion reach them too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tween_test_support.h"

namespace platform {
namespace {

using testing::TweenWorldTest;

class TweenSequenceTest : public TweenWorldTest {
protected:
    float a = 0, b = 0, c = 0;
    std::vector<std::string> log;

    // The tween keeps a reference to v, so v has to live as long as the tween does.
    TweenerPtr<float> To(float& v, float end, float duration) {
        auto t = tweens.To<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
    TweenCallback Note(std::string what) {
        // The text is copied into the callback because that runs long after Note has returned.
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(TweenSequenceTest, AppendJoinInsertIntervalsAndCallbacks) {
    auto seq = tweens.Sequence();
    seq->Append(To(a, 1, 1))           // 0 .. 1
        ->AppendInterval(0.5f)         // 1 .. 1.5
        ->AppendCallback(Note("mid"))  // 1.5
        ->Append(To(b, 1, 1))          // 1.5 .. 2.5
        ->Join(To(c, 1, 0.5f))         // 1.5 .. 2
        ->InsertCallback(0.25f, Note("early"))
        ->OnComplete(Note("done"));
    // The tween joined to b ends at 2 and does not lengthen the whole, which lasts until b ends at
    // 2.5.
    EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
    Join();
    Run(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));
    Run(1.0f);  // 1.25
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(log.size(), 1u);
    Run(0.25f);  // 1.5
    EXPECT_EQ(log.back(), "mid");
    EXPECT_EQ(b, 0);
    Run(0.25f);  // 1.75
    EXPECT_NEAR(b, 0.25f, 1e-5);
    EXPECT_NEAR(c, 0.5f, 1e-5);
    Run(0.25f);  // 2.0
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(seq->IsComplete());
    Run(0.5f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "mid", "done"}));
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(TweenSequenceTest, PrependIntervalAndPrependShiftTheTimeline) {
    auto seq = tweens.Sequence();
    // Each prepend pushes the existing entries back, so the last one comes first: b from 0 to
    // 0.25, the interval to 0.75, then a until 1.75.
    seq->Append(To(a, 1, 1))->PrependInterval(0.5f)->Prepend(To(b, 1, 0.25f));
    EXPECT_FLOAT_EQ(seq->Duration(), 1.75f);
    Join();
    Run(0.25f);
    EXPECT_EQ(b, 1);
    Run(0.5f);  // 0.75: the interval just ended
    EXPECT_EQ(a, 0);
    Run(0.5f);
    EXPECT_NEAR(a, 0.5f, 1e-5);
}

TEST_F(TweenSequenceTest, SequenceOfOneIntervalIsATimer) {
    int fired = 0;
    auto timer = tweens.Sequence();
    // The sequence fires at 0.75 s and the delayed call at 0.5 s, so one shared counter tells them
    // apart by time: 0, then 1, then 2.
    timer->AppendInterval(0.75f)->OnComplete([&] { ++fired; });
    auto call = tweens.DelayedCall(0.5f, [&] { ++fired; });
    Join();
    Run(0.375f);
    EXPECT_EQ(fired, 0);
    Run(0.125f);
    EXPECT_EQ(fired, 1);
    Run(0.25f);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->IsActive());
    EXPECT_FALSE(call->IsActive());
    // Nothing to wait for: done on its first step.
    int zero = 0;
    tweens.DelayedCall(0, [&] { ++zero; });
    Join();
    Run(0.125f);
    EXPECT_EQ(zero, 1);
}

TEST_F(TweenSequenceTest, RestartLoopsReplayCallbacksAndRewindTweens) {
    auto seq = tweens.Sequence();
    int completes = 0;
    // One loop lasts 0.75 s, with the callback at its very start, so every loop adds one log
    // entry.
    seq->AppendCallback(Note("start"))
        ->Append(To(a, 1, 0.5f))
        ->AppendInterval(0.25f)
        ->SetLoops(3, LoopType::Restart);
    seq->OnComplete([&] { ++completes; });
    Join();
    Run(0.25f);
    EXPECT_NEAR(a, 0.5f, 1e-5);
    Run(0.625f);  // 0.875: second loop, 0.125 in
    EXPECT_EQ(log.size(), 2u);
    // The second loop began at 0.75 and rewound the tween to 0; 0.125 of its 0.5 s gives 0.25.
    EXPECT_NEAR(a, 0.25f, 1e-5);
    // Three loops end at 2.25 s. The last one is not rewound, so a keeps its end value.
    Run(2);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(a, 1);
}

TEST_F(TweenSequenceTest, YoyoSequenceRunsBackwards) {
    auto seq = tweens.Sequence();
    seq->Append(To(a, 1, 1))->Append(To(b, 1, 1))->SetLoops(2, LoopType::Yoyo);
    Join();
    Run(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // At 2.5 s the second loop has come back from 2 to position 1.5: b is half undone and a still
    // complete. At 3.5 s the position is 0.5, so b is back at 0 and a at half.
    Run(0.5f);
    EXPECT_NEAR(b, 0.5f, 1e-5);
    EXPECT_EQ(a, 1);
    Run(1);
    EXPECT_EQ(b, 0);
    EXPECT_NEAR(a, 0.5f, 1e-5);
    Run(0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(TweenSequenceTest, NestedSequencesAndNestedDelays) {
    auto inner = tweens.Sequence();
    inner->AppendInterval(0.25f)->Append(To(b, 1, 0.5f))->AppendCallback(Note("inner"));
    auto outer = tweens.Sequence();
    outer->Append(To(a, 1, 0.5f))
        ->Append(inner)
        ->Append(To(c, 1, 0.5f)->SetDelay(0.25f))
        ->AppendCallback(Note("outer"));
    // a takes 0.5 s, inner 0.25 + 0.5 = 0.75 s, and c its delay plus its run, 0.25 + 0.5 = 0.75 s,
    // which makes 2 s.
    EXPECT_FLOAT_EQ(outer->Duration(), 2.0f);
    EXPECT_TRUE(inner->IsNested());
    Join();
    Run(0.75f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Run(0.25f);  // 1.0: inner's tween half way
    EXPECT_NEAR(b, 0.5f, 1e-5);
    Run(0.25f);  // 1.25: inner done
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    Run(0.25f);  // 1.5: c's delay just over
    EXPECT_EQ(c, 0);
    Run(0.25f);
    EXPECT_NEAR(c, 0.5f, 1e-5);
    Run(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(inner->IsActive());
}

TEST_F(TweenSequenceTest, TheSequenceEaseBendsItsTime) {
    auto seq = tweens.Sequence();
    // The ease bends the time of the whole timeline: half the duration squared is 0.25, and the
    // linear child shows just that position.
    seq->Append(To(a, 1, 1))->SetEase(Ease::InQuad);
    Join();
    Run(0.5f);
    EXPECT_NEAR(a, 0.25f, 1e-5);
}

TEST_F(TweenSequenceTest, KillingASequenceStopsItsChildrenAndTargetKillsOnlyTopLevel) {
    auto* go = Make();
    int completes = 0;
    auto child = To(a, 1, 1);
    child->OnComplete([&] { ++completes; });
    auto seq = tweens.Sequence();
    seq->Append(child)->SetTarget(&go->transform());
    Join();
    Run(0.5f);
    // Only the sequence carries the target and is counted, yet its child dies with it.
    EXPECT_EQ(tweens.KillTarget(&go->transform(), false), 1);
    EXPECT_FALSE(child->IsActive());
    Run(1);
    EXPECT_NEAR(a, 0.5f, 1e-5);
    EXPECT_EQ(completes, 0);

    // Completing it runs every remaining callback and child to its end.
    auto seq2 = tweens.Sequence();
    seq2->Append(To(b, 1, 1))->AppendCallback(Note("end"))->SetTarget(&go->transform());
    Join();
    Run(0.25f);
    // Stopped at 0.25 s, the sequence still has to bring b to 1 and raise the callback waiting at
    // 1 s.
    tweens.KillTarget(&go->transform(), true);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(TweenSequenceTest, ATweenJoinsOneSequenceOnlyAndNotAfterStarting) {
    auto t = To(a, 1, 1);
    auto s1 = tweens.Sequence();
    auto s2 = tweens.Sequence();
    s1->Append(t);
    s2->Append(t);  // refused with an error
    EXPECT_EQ(s1->EntryCount(), 1u);
    EXPECT_EQ(s2->EntryCount(), 0u);
    // This tween has started on its own by the time it is appended, so the sequence must refuse
    // it, as it refuses the null handle below.
    auto running = To(b, 1, 1);
    Join();
    Run(0.25f);
    s2->Append(running);
    EXPECT_EQ(s2->EntryCount(), 0u);
    s2->Append(nullptr);
    EXPECT_EQ(s2->EntryCount(), 0u);
}

}  // namespace
}  // namespace platform
