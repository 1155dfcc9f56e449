// The frame-polled waits the screens are built on, and the library's main and win screen bases.

#include <gtest/gtest.h>

#include "library/screens/main_and_win_screen_bases.h"
#include "library/screens/screen_waits.h"
#include "platform/ui/button.h"
#include "screens/screen_fixture.h"

namespace stx_test {
namespace {

using platform::Promise;

using ScreenWaits = ScreenTest;

TEST_F(ScreenWaits, SecondsFollowGameOrRealTime) {
    world.time().timeScale = 0.25f;
    struct Case {
        bool scaled;
        double realSeconds;
    };
    for (Case c : {Case{true, 0.4}, Case{false, 0.1}}) {
        SCOPED_TRACE(c.scaled ? "game time" : "real time");
        double start = Now();
        Promise<> wait = cs::WaitSeconds(0.1f, c.scaled);
        ASSERT_TRUE(Settle(wait));
        // The waits are polled by frame, so one can end up to a frame late; the half frame on top
        // absorbs rounding.
        EXPECT_NEAR(Now() - start, c.realSeconds, 1.5 * kFrame);
    }
    EXPECT_TRUE(cs::WaitSeconds(0, true).IsResolved());
    EXPECT_TRUE(cs::WaitSeconds(-1, false).IsResolved());
}

TEST_F(ScreenWaits, FramesAndConditionsArePolledOncePerFrame) {
    Promise<> frames = cs::WaitFrames(3);
    Tick(2);
    EXPECT_TRUE(frames.IsPending());
    Tick();
    EXPECT_TRUE(frames.IsResolved());
    EXPECT_TRUE(cs::WaitFrames(0).IsResolved());

    bool ready = false;
    // The lambda holds `ready` by reference, so setting the flag below is noticed at the next
    // poll.
    Promise<> until = cs::WaitUntil([&ready] { return ready; });
    Tick(5);
    EXPECT_TRUE(until.IsPending());
    ready = true;
    Tick();
    EXPECT_TRUE(until.IsResolved());
    EXPECT_TRUE(cs::WaitUntil([] { return true; }).IsResolved());  // no frame needed
}

TEST_F(ScreenWaits, AWaitTiedToAComponentEndsWithItAndStaysPending) {
    auto* owner = world.CreateObject("Owner")->AddComponent<cs::ScreenController>();
    Tick();  // awake and enabled
    Promise<> wait = cs::WaitSeconds(0.2f, true, owner);
    // The same wait without an owner is the control: once it resolves, the 0.2 s have passed, so
    // the other one is pending because its owner is gone.
    Promise<> free = cs::WaitSeconds(0.2f, true);
    world.Destroy(&owner->gameObject());
    Run(0.5);
    EXPECT_TRUE(wait.IsPending());
    EXPECT_TRUE(free.IsResolved());
}

class PlayScreen : public cs::AbstractMainScreenController {
public:
    int plays = 0;
    int starts = 0;

protected:
    void OnPlayClicked() override { ++plays; }
    void OnStart() override { ++starts; }
};

class NextScreen : public cs::AbstractWinScreenController {
public:
    int nexts = 0;

protected:
    void OnNextClicked() override { ++nexts; }
};

TEST_F(ScreenWaits, TheMainAndWinBasesAnswerTheirButtons) {
    auto& ui = world.GetSystem<platform::UiSystem>();
    auto addButton = [this](cs::ScreenController& screen, const char* name) {
        auto* go = world.CreateObject(name, &screen.transform());
        platform::RectOf(*go).SetSizeDelta({300, 120});
        go->AddComponent<platform::Image>();
        return go->AddComponent<platform::Button>();
    };
    auto& main = MakeScreen<PlayScreen>("Main", true);
    main.playButton = addButton(main, "Play");
    auto& win = MakeScreen<NextScreen>("Win", true);
    win.nextButton = addButton(win, "Next");
    // Both screens are up at once with buttons of the same size. Moving Next down by 500, well
    // over a button's height of 120, keeps one from covering the other, so that a click reaches
    // the button it is meant for.
    platform::RectOf(win.nextButton->gameObject()).SetAnchoredPosition({0, -500});
    // OnStart runs with the frame, so `starts` is read after this tick.
    Tick();
    EXPECT_EQ(main.starts, 1);

    EXPECT_TRUE(ui.ClickOnScreen(*main.playButton));
    EXPECT_EQ(main.plays, 1);
    EXPECT_TRUE(ui.ClickOnScreen(*win.nextButton));
    EXPECT_EQ(win.nexts, 1);
}

}  // namespace
}  // namespace stx_test
