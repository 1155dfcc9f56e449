/*
 * Drives an InputController through scripted touches and checks when a finger on the screen counts
 * as a touch. Down and Up change the scripted finger, and nothing is read back until Step or Run
 * has advanced the frames. The controller then answers through IsTouching and through its events,
 * which the fixture tallies. Once a filter is added, a finger counts only while that filter holds
 * the pointer.
 */
#include <gtest/gtest.h>

#include "game/player/input/input_controller.h"
#include "game/player/input/input_filter_controller.h"
#include "game/player/input/scripted_touch_source.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

using namespace corvane::input;

namespace {

// Each test gets its own world, so counters and filters start from nothing. The world is declared
// before the touch source because the source is constructed from it.
class InputTest : public ::testing::Test {
protected:
    InputTest() : touches(world) {
        input = world.CreateObject("Input")->AddComponent<InputController>();
        input->Touch().Add([this](bool down) { (down ? starts : ends)++; });
        input->TouchStart().Add([this] { ++touchStarts; });
        input->TouchEnd().Add([this] { ++touchEnds; });
        // At 100 dots per inch a 50 pixel move is 0.5 inch, which keeps the delta expectations
        // easy to work out.
        world.GetSystem<platform::Input>().SetDpi(100);
    }
    InputFilterController* AddFilter() {
        auto* f = world.CreateObject("Filter")->AddComponent<InputFilterController>();
        input->AddFilter(f);
        return f;
    }
    platform::World world;
    ScriptedTouchSource touches;
    InputController* input = nullptr;
    int starts = 0, ends = 0, touchStarts = 0, touchEnds = 0;
};

TEST_F(InputTest, WithoutFiltersEveryTouchCounts) {
    touches.Down();
    touches.Step();
    EXPECT_TRUE(input->IsTouching());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(touchStarts, 1);
    touches.Run(5);
    EXPECT_EQ(starts, 1);  // a held touch starts once
    touches.Up();
    touches.Run(2);
    EXPECT_FALSE(input->IsTouching());
    EXPECT_GE(touchEnds, 1);
}

TEST_F(InputTest, ATouchThatBeganOnAButtonNeverCounts) {
    AddFilter();  // a filter exists, but the pointer is not on it
    touches.Down();
    touches.Run(30);
    EXPECT_FALSE(input->IsTouching());
    EXPECT_EQ(starts, 0);
}

// The filter must receive its pointer down before the frame that first sees the finger, or that
// frame would find the touch not permitted.
TEST_F(InputTest, ATouchCountsWhileAFilterHoldsThePointer) {
    InputFilterController* filter = AddFilter();
    platform::PointerEventData e;
    filter->OnPointerDown(e);
    touches.Down();
    touches.Step();
    EXPECT_TRUE(input->IsTouching());
    filter->OnPointerUp(e);
    touches.Step();
    EXPECT_FALSE(input->IsTouching());  // still down on the screen, no longer permitted
    EXPECT_GE(touchEnds, 1);
}

TEST_F(InputTest, LiftingOneOfTwoFingersRaisesNoEndLiftingTheLastDoes) {
    touches.Down(0, {100, 100});
    touches.Down(1, {300, 100});
    touches.Step();
    EXPECT_EQ(starts, 2);  // each finger starts once
    touches.Up(1);
    touches.Run(3);
    EXPECT_TRUE(input->IsTouching());
    EXPECT_EQ(touchEnds, 0);
    EXPECT_EQ(ends, 0);
    touches.Up(0);
    touches.Run(2);
    EXPECT_FALSE(input->IsTouching());
    EXPECT_GE(touchEnds, 1);
    // The bool event and the plain end event are raised the same number of times, repeats
    // included.
    EXPECT_EQ(ends, touchEnds);
}

TEST_F(InputTest, EndNotificationsRepeatEveryUntouchedFrame) {
    touches.Down();
    touches.Step();
    touches.Up();
    touches.Run(2);  // the frame of the lift still shows the touch
    int afterRelease = touchEnds;
    EXPECT_GE(afterRelease, 1);
    touches.Run(3);
    EXPECT_EQ(touchEnds, afterRelease + 3);
}

// Fingers are moved through the platform input directly, and the script only advances frames. The
// move from (100, 100) to (150, 120) gives (50, 20) pixels, divided by 100 that is (0.5, 0.2)
// inches. The position itself stays in pixels.
TEST_F(InputTest, FrameDeltaIsZeroOnTheFirstFrameThenInches) {
    auto& source = world.GetSystem<platform::Input>();
    source.FingerDown(0, {100, 100});
    touches.Step();
    EXPECT_EQ(input->FrameDelta(), platform::Vec2());
    source.FingerMove(0, {150, 120});
    touches.Step();
    EXPECT_FLOAT_EQ(input->FrameDelta().x, 0.5f);
    EXPECT_FLOAT_EQ(input->FrameDelta().y, 0.2f);
    EXPECT_EQ(input->GetTouchPosition(), platform::Vec2(150, 120));
    source.FingerUp(0, {150, 120});
    touches.Run(2);
    EXPECT_EQ(input->FrameDelta(), platform::Vec2());
}

TEST_F(InputTest, SingleTouchWaitsForTheNextCountedTouchAndRunsOnce) {
    int runs = 0;
    input->OnSingleTouch([&] { ++runs; });
    bool resolved = false;
    input->OnSingleTouch().Then([&] { resolved = true; });
    touches.Run(3);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(resolved);
    touches.Down();
    // Holding for three frames shows that the callback is used up by the first one.
    touches.Run(3);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(resolved);
    bool immediate = false;
    input->OnSingleTouch().Then([&] { immediate = true; });  // touching now: at once
    EXPECT_TRUE(immediate);
}

TEST_F(InputTest, ScriptedTapsPressAndReleaseOnTheirFrames) {
    touches.Tap(2, 3);
    std::vector<bool> seen;
    for (int i = 0; i < 8; ++i) {
        touches.Step();
        // Index 0 is the first step, so Tap(2, 3) fills indices 2 to 5: three held frames plus the
        // frame of the lift.
        seen.push_back(input->IsTouching());
    }
    // down on frame 2, lifted on frame 5 (still seen that frame), gone on 6
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, true, true, false, false}));
}

}  // namespace
