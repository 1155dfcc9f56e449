/*
 * Drives the real character over a flat course with scripted touches and checks its walking,
 * landing reports, staggers, death and landing marker. Each test builds its own course, whose
 * constructor already runs half a second so that the body settles; the tests that need the player
 * live then fire the level activation. Steps are recorded only by the course's Run and RunSeconds,
 * while Settle advances time without recording them. Results are read from the course's step and
 * landing lists and its stagger counters, or from the player and its ragdoll.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/player/foot/foot_rigidbody_controller.h"
#include "game/player/foot/indicator_view.h"
#include "platform/core/log.h"
#include "platform/haptics/haptics.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "tests/player/walking_course.h"

using stumbrix::testing::GroundPiece;
using stumbrix::testing::WalkingCourse;

namespace {

// Counts neighbouring entries that differ, so n strictly alternating steps give n - 1, while
// right, left, left, right gives 2. An empty list or a single step gives 0, as the loop starts at
// the second entry.
int Alternations(const std::vector<bool>& steps) {
    int n = 0;
    for (size_t i = 1; i < steps.size(); ++i) n += steps[i] != steps[i - 1];
    return n;
}

TEST(WalkingTest, HoldingWalksSteadilyForwardWithoutDying) {
    WalkingCourse course;
    course.Activate();
    float start = course.RootZ();
    course.touches->Down();
    course.RunSeconds(10);
    EXPECT_GE(course.RootZ() - start, 5.0f);
    EXPECT_FALSE(course.player->IsStaggerStarted());
    EXPECT_GT(course.HipY(), 0.6f);
    // Strict alternation gives one change fewer than there are steps, so one foot stepping twice
    // in a row leaves the left side short. The distance check above is what demands that steps
    // were taken at all.
    EXPECT_GE(Alternations(course.steps) + 1, static_cast<int>(course.steps.size()));
    course.touches->Up();
    course.RunSeconds(2);
    EXPECT_FALSE(course.player->IsStaggerStarted()) << "releasing settles the character";
    EXPECT_GT(course.HipY(), 0.6f);
}

// The upper body lives while walking: the torso sways over the standing foot and the arms swing
// against the legs, measured from the physical bones; and the body still stands when let go.
TEST(WalkingTest, AHeldWalkSwaysTheTorsoAndSwingsTheArmsAndStillStands) {
    WalkingCourse course;
    course.Activate();
    course.touches->Down();
    // The walk gets going first, so that the start from rest does not count as sway or swing.
    course.RunSeconds(2);
    // MeasureStrides runs the frames itself, 4 * 60 = 240 of them, with the finger still down.
    stumbrix::testing::StrideMotion m = stumbrix::testing::MeasureStrides(course, 4);
    EXPECT_GT(m.torsoSway, 0.06f);
    EXPECT_GT(m.armSwing, 0.3f);
    EXPECT_FALSE(course.player->IsStaggerStarted());
    course.touches->Up();
    course.RunSeconds(6);
    EXPECT_FALSE(course.player->IsStaggerStarted()) << "a live body still comes to rest upright";
    EXPECT_GT(course.HipY(), 0.6f);
    // The same measurement with the finger up and the body at rest. The limit is a share of the
    // walking swing, so it scales if the gait is tuned.
    stumbrix::testing::StrideMotion still = stumbrix::testing::MeasureStrides(course, 1);
    EXPECT_LT(still.armSwing, m.armSwing * 0.5f) << "the arms swing with the steps, not idly";
}

TEST(WalkingTest, TenTapsMakeTenStepsAlternatingFeet) {
    WalkingCourse course;
    course.Activate();
    float start = course.RootZ();
    for (int i = 0; i < 10; ++i) {
        course.touches->Tap(0, 4);
        // 0.7 s is 42 frames, which leaves each step time to finish before the next tap.
        course.RunSeconds(0.7f);
    }
    // Must be an ASSERT: front() below is undefined on an empty list.
    ASSERT_EQ(course.steps.size(), 10u);
    EXPECT_EQ(Alternations(course.steps), 9);
    EXPECT_TRUE(course.steps.front()) << "the right foot steps first";
    EXPECT_GT(course.RootZ(), start + 0.5f);
    EXPECT_FALSE(course.player->IsStaggerStarted());
    EXPECT_GE(course.landings.size(), 5u);
}

TEST(WalkingTest, AFootArmedWhileItRestsOnTheGroundReportsItsLanding) {
    WalkingCourse course;
    // Both feet stand on the walkway: their contacts stay, no new one begins.
    course.Settle(1.0f);
    // Settling may have reported landings of its own; only those after the arming count.
    course.landings.clear();
    // Arms the left foot by hand. The level is never activated and no touch is made, so no step
    // can cause the report.
    course.player->AnkleL()->CheckForCollisionOnce = true;
    course.Run(3);
    EXPECT_EQ(course.landings, std::vector<bool>{false});
    EXPECT_FALSE(course.player->AnkleL()->CheckForCollisionOnce);
    course.Run(10);
    EXPECT_EQ(course.landings.size(), 1u) << "one report per arming";
}

TEST(WalkingTest, TwoTapsCloserThanTheMinimumIntervalMakeOneStep) {
    WalkingCourse course;
    course.Activate();
    // Half the minimum interval in whole frames: 0.25 s would give 15 / 2 = 7. The second tap thus
    // falls well inside the interval.
    int gapFrames = static_cast<int>(course.settings().minimumStepIntervalDuration * 60) / 2;
    ASSERT_GE(gapFrames, 3);
    course.touches->Tap(0, 1);
    course.touches->Tap(gapFrames, 1);
    // Runs three frames past the second tap, so a step wrongly started by it would be recorded.
    course.Run(gapFrames + 3);
    EXPECT_EQ(course.steps.size(), 1u);
}

TEST(WalkingTest, AFootPlacedOverAGapMakesTheCharacterFallLimp) {
    // Ground ends just ahead: the first step's foot comes down over the void.
    WalkingCourse course({{-3, 0.25f}});
    course.Activate();
    course.touches->Down();
    course.RunSeconds(1.0f);
    EXPECT_TRUE(course.player->GetRagdoll()->IsLimp());
    EXPECT_TRUE(course.player->IsStaggerStarted());
    course.touches->Up();
    course.RunSeconds(course.settings().staggerTimeoutDuration + 0.5f);
    EXPECT_TRUE(course.player->Died());
    EXPECT_EQ(course.staggerFinishes, 1);
}

TEST(WalkingTest, TheHeadTouchingTheGroundKills) {
    WalkingCourse course;
    course.Activate();
    // Knock the body over: the head hits the walkway.
    course.player->GetRagdoll()->SetPinWeight(0);
    course.player->GetRagdoll()->SetMuscleWeight(0);
    // No touch is made, so the stagger has to come from the collapse. A count of 1 also means that
    // the body lying there does not start another.
    course.RunSeconds(3);
    EXPECT_TRUE(course.player->IsStaggerStarted());
    EXPECT_EQ(course.staggerStarts, 1);
}

TEST(WalkingTest, AStaggerEndsWithStaggerFinishAfterTheTimeout) {
    WalkingCourse course;
    course.Activate();
    // The capture has to exist before the stagger starts, or the message would be missed.
    platform::LogCapture log;
    course.player->OnStaggerStart();
    EXPECT_TRUE(log.Contains("[PlayerController] Stagger started"));
    float timeout = course.settings().staggerTimeoutDuration;
    // The two runs bracket the timeout: nothing 0.1 s before it, exactly one finish 0.1 s after
    // it.
    course.RunSeconds(timeout - 0.1f);
    EXPECT_EQ(course.staggerFinishes, 0);
    course.RunSeconds(0.2f);
    EXPECT_EQ(course.staggerFinishes, 1);
    EXPECT_TRUE(course.player->Died());
    // Once the player has died, neither call may start a new countdown or announce a second
    // finish, even after another full timeout.
    course.player->OnStaggerStart();
    course.player->OnStaggerFinished();
    course.RunSeconds(timeout + 0.2f);
    EXPECT_EQ(course.staggerFinishes, 1);
}

TEST(WalkingTest, AFallBelowTheHipLimitWhileInactiveDoesNothing) {
    stumbrix::Settings settings = stumbrix::LoadDefaultSettings();
    settings.minimumHipYPosition = 5.0f;  // every hip is below it
    WalkingCourse course({{-3, 40}}, settings);
    course.RunSeconds(0.5f);
    EXPECT_FALSE(course.player->IsStaggerStarted());
    course.Activate();
    // The limit is already broken when the level activates, so a single frame is enough to notice
    // it.
    course.Run(1);
    EXPECT_TRUE(course.player->IsStaggerStarted());
}

TEST(WalkingTest, DeathIsAnnouncedOnceAndLaterContactsAreIgnored) {
    WalkingCourse course;
    course.Activate();
    std::vector<platform::haptics::HapticTypes> haptics;
    platform::haptics::Haptics::SetListener(
        [&](platform::haptics::HapticTypes t) { haptics.push_back(t); });
    course.player->TryDie();
    course.player->TryDie();
    // The listener is static and holds a reference to the local vector, so it must be removed
    // before this test returns.
    platform::haptics::Haptics::SetListener(nullptr);
    EXPECT_EQ(course.staggerStarts, 1);
    EXPECT_EQ(std::count(haptics.begin(), haptics.end(), platform::haptics::HapticTypes::Failure),
              1)
        << "the stagger is felt once";
    EXPECT_TRUE(course.player->GetRagdoll()->IsLimp());
    course.RunSeconds(course.settings().staggerTimeoutDuration + 0.3f);
    EXPECT_EQ(course.staggerFinishes, 1);
}

// The landing marker hides while the finger is down and, once it is lifted, shows on the ground
// under the foot that steps next: where that foot stands now, not where it stood before the walk.
TEST(WalkingTest, TheLandingMarkerHidesDuringAHeldWalkAndReturnsUnderTheNextFoot) {
    WalkingCourse course;
    course.Activate();
    course.RunSeconds(1);
    stumbrix::IndicatorView* marker = course.player->GetIndicatorView();
    ASSERT_NE(marker, nullptr);
    // Horizontal distance only, as the marker lies on the ground while the foot's transform may be
    // higher. Offsets of 0.3 and 0.1 give about 0.32, just inside the 0.35 limit. The foot is
    // chosen anew at each call.
    auto footUnderMarker = [&] {
        platform::Transform* foot = marker->ShowsRightFoot() ? marker->FootR : marker->FootL;
        platform::Vec3 d = marker->transform().Position() - foot->Position();
        return std::sqrt(d.x * d.x + d.z * d.z);
    };
    ASSERT_TRUE(marker->IsShown());
    EXPECT_FLOAT_EQ(marker->Alpha(), 1.0f);
    EXPECT_LT(footUnderMarker(), 0.35f);
    EXPECT_NEAR(marker->transform().Position().y, 0.0f, 0.01f) << "on the walkway's top";
    const float before = course.RootZ();

    course.touches->Down();
    course.RunSeconds(3);
    EXPECT_FALSE(marker->IsShown());
    EXPECT_FLOAT_EQ(marker->Alpha(), 0.0f);
    // The walk must cover more than a unit, or a marker left at its old place could still pass the
    // 0.35 check below.
    ASSERT_GT(course.RootZ() - before, 1.0f);

    course.touches->Up();
    // Stops at the first frame with any alpha, so the next check sees the marker's place before it
    // has fully faded in. The 60 frames bound the wait.
    for (int frame = 0; frame < 60 && marker->Alpha() <= 0; ++frame) course.Run(1);
    ASSERT_GT(marker->Alpha(), 0.0f);
    EXPECT_LT(footUnderMarker(), 0.35f) << "placed from the first frame it shows";
    course.RunSeconds(1);
    ASSERT_TRUE(marker->IsShown());
    EXPECT_FLOAT_EQ(marker->Alpha(), 1.0f);
    EXPECT_EQ(marker->ShowsRightFoot(), marker->IsRightFoot);
    EXPECT_LT(footUnderMarker(), 0.35f);
    EXPECT_NEAR(marker->transform().Position().y, 0.0f, 0.01f);
}

}  // namespace
