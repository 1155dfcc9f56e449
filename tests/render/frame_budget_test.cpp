// The frame budget: slow frames take the 3D pass down a step, a long calm brings it back, and
// neither flickers.

#include "platform/render/frame_budget.h"

#include <gtest/gtest.h>

namespace {

using platform::FrameBudget;

constexpr double kBudget = FrameBudget::kDefaultBudgetMs;

void Frames(FrameBudget& b, int n, double ms) {
    for (int i = 0; i < n; ++i) b.NoteFrame(ms);
}

TEST(FrameBudget, SlowFramesStepDownOneStepAtATimeAndACalmBringsItBack) {
    FrameBudget b;
    b.Adapt();
    Frames(b, 200, 0.8 * kBudget);  // within the budget, not calm enough to matter
    EXPECT_EQ(b.StepIndex(), 0);
    EXPECT_EQ(b.Scale(), 1.0f);
    // A hitch now and then is not a slow machine.
    for (int i = 0; i < 10; ++i) {
        Frames(b, 29, 0.8 * kBudget);
        b.NoteFrame(2 * kBudget);
    }
    EXPECT_EQ(b.StepIndex(), 0);
    Frames(b, FrameBudget::kWindow, 0.8 * kBudget);
    // Frames over the budget: one step, then the next only after it has settled.
    Frames(b, FrameBudget::kSlowFramesToStepDown, 1.5 * kBudget);
    EXPECT_EQ(b.StepIndex(), 1);
    EXPECT_LT(b.Scale(), 1.0f);
    Frames(b, FrameBudget::kSettleFrames - 1, 1.5 * kBudget);
    EXPECT_EQ(b.StepIndex(), 1);
    Frames(b, 1, 1.5 * kBudget);
    EXPECT_EQ(b.StepIndex(), 2);
    // Down to the cheapest step and no further.
    Frames(b, 40 * FrameBudget::kSettleFrames, 3 * kBudget);
    EXPECT_EQ(b.StepIndex(), static_cast<int>(FrameBudget::kSteps.size()) - 1);
    EXPECT_EQ(b.Scale(), FrameBudget::kSteps.back().scale);
    EXPECT_GT(b.QualityDrop(), 0);
    // Calm frames bring it back a step once they have lasted.
    const int bottom = b.StepIndex();
    Frames(b, FrameBudget::kCalmFramesToStepUp - 1, 0.3 * kBudget);
    EXPECT_EQ(b.StepIndex(), bottom);
    Frames(b, 1, 0.3 * kBudget);
    EXPECT_EQ(b.StepIndex(), bottom - 1);
}

// A step up that has to be taken back soon was a step too far: the next one waits twice as long.
TEST(FrameBudget, AStepUpTakenBackSoonMakesTheNextWaitLonger) {
    FrameBudget b;
    b.Adapt();
    Frames(b, FrameBudget::kSettleFrames, 1.5 * kBudget);
    ASSERT_EQ(b.StepIndex(), 1);
    Frames(b, FrameBudget::kCalmFramesToStepUp, 0.3 * kBudget);
    ASSERT_EQ(b.StepIndex(), 0);
    Frames(b, FrameBudget::kSettleFrames, 1.5 * kBudget);  // full size is too slow after all
    ASSERT_EQ(b.StepIndex(), 1);
    Frames(b, FrameBudget::kCalmFramesToStepUp, 0.3 * kBudget);
    EXPECT_EQ(b.StepIndex(), 1) << "stepped up as soon as the first time";
    Frames(b, FrameBudget::kCalmFramesToStepUp, 0.3 * kBudget);
    EXPECT_EQ(b.StepIndex(), 0);
}

TEST(FrameBudget, APinnedBudgetIgnoresTheFrameTime) {
    FrameBudget b;
    b.Pin(0.75f);
    Frames(b, 500, 5 * kBudget);
    EXPECT_EQ(b.Scale(), 0.75f);
    EXPECT_EQ(b.QualityDrop(), 0);
    EXPECT_EQ(b.QualityLevel(3), 3);
    b.Choose({true, 1.0f});
    Frames(b, FrameBudget::kSettleFrames, 5 * kBudget);
    EXPECT_EQ(b.Scale(), FrameBudget::kSteps[1].scale);
}

TEST(FrameBudget, TheLightingStepsDownToLowAtTheLeast) {
    FrameBudget b;
    b.Adapt();
    Frames(b, 40 * FrameBudget::kSettleFrames, 3 * kBudget);
    ASSERT_EQ(b.QualityDrop(), FrameBudget::kSteps.back().qualityDrop);
    EXPECT_EQ(b.QualityLevel(5), 5 - b.QualityDrop());
    EXPECT_EQ(b.QualityLevel(2), FrameBudget::kLowestQualityLevel);
    EXPECT_EQ(b.QualityLevel(0), 0) << "a level chosen below Low stays";
}

TEST(FrameBudget, ParsesAutoOffAndAScale) {
    struct Case {
        const char* text;
        bool ok, adapt;
        float scale;
    } cases[] = {
        {"auto", true, true, 1},  {"off", true, false, 1},    {"0.7", true, false, 0.7f},
        {"1", true, false, 1},    {"0.5", true, false, 0.5f}, {"0.4", false, false, 0},
        {"1.5", false, false, 0}, {"", false, false, 0},      {"0.7x", false, false, 0},
        {"nan", false, false, 0}, {"Auto", false, false, 0},
    };
    for (const Case& c : cases) {
        const auto choice = FrameBudget::Parse(c.text);
        ASSERT_EQ(choice.has_value(), c.ok) << c.text;
        if (!choice) continue;
        EXPECT_EQ(choice->adapt, c.adapt) << c.text;
        EXPECT_FLOAT_EQ(choice->scale, c.scale) << c.text;
    }
}

}  // namespace
