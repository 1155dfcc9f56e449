// Window events reach the game: the mouse as finger 0 (y up, in pixels), keys by name, focus
// and closing; and the debug panel draws over the frame.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/debug/debug_options.h"
#include "platform/input/input.h"
#include "platform/render/render_backend.h"
#include "platform/window/app_host.h"
#include "xvfb.h"

namespace {

using namespace platform;

// The fixture opens a real 200 by 300 window through AppHost and feeds it hand-built SDL events. A
// test queues them with Push or Mouse, and they reach the game only at the next host->Step(),
// after which the world, the input system or the debug panel is checked.
class WindowEventsTest : public ::testing::Test {
protected:
    // Both the skip and a failed ASSERT return from SetUp, and gtest then does not run the test
    // body, so the tests can use host and window without checking them.
    void SetUp() override {
        if (!render_test::EnsureDisplay()) GTEST_SKIP() << "no display and no Xvfb binary";
        options.width = 200;
        options.height = 300;
        host = std::make_unique<AppHost>(world, options);
        ASSERT_TRUE(host->Open());
        // The window is found through the GL context current on this thread, so this must come
        // after Open().
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
    }
    // Takes a copy, so the caller's event is not changed by the timestamp. SDL returns 1 only when
    // the event was queued; a filtered event gives 0 and fails here too.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data are separate members of the SDL_Event union, so only the one that
        // belongs to the type may be filled in. The motion's state is a mask of held buttons,
        // which makes it a drag with the left button down.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }

    // Members are destroyed in reverse order, so the host goes before the world and options it was
    // built from.
    World world;
    HostOptions options;
    std::unique_ptr<AppHost> host;
    SDL_Window* window = nullptr;
};

TEST_F(WindowEventsTest, LeftMouseIsFingerZeroWithTheOriginAtTheBottomLeft) {
    Input& input = world.GetSystem<Input>();
    std::vector<Touch> seen;
    auto record = [&] {
        if (input.TouchCount() > 0) seen.push_back(input.GetTouch(0));
    };
    // Let the display's own pointer events (entering the window) pass first.
    host->Step();
    host->Step();
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 100);
    host->Step(record);
    Mouse(SDL_MOUSEMOTION, 60, 120);
    host->Step(record);
    Mouse(SDL_MOUSEBUTTONUP, 60, 120);
    host->Step(record);
    // No event is queued for this step. The ended touch must be gone by now, so four recorded
    // steps give only three entries.
    host->Step(record);

    Vec2 size = host->ScreenSize();
    // Mouse events use window units while touches use pixels, which differ on a dense display.
    // With 400 by 600 pixels both factors are 2, and the press at y 100 is expected at 600 - 200 =
    // 400 from the bottom.
    float sx = size.x / 200, sy = size.y / 300;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].fingerId, 0);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_NEAR(seen[0].position.x, 50 * sx, 1);
    EXPECT_NEAR(seen[0].position.y, size.y - 100 * sy, 1);
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    EXPECT_NEAR(seen[1].position.y, size.y - 120 * sy, 1);
    EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_EQ(input.ScreenSize(), size);
}

TEST_F(WindowEventsTest, KeysByNameFocusAndClose) {
    Input& input = world.GetSystem<Input>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window);
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    Push(key);
    bool escape = false;
    // The key is queried from inside the step that takes the event off the queue, and the answer
    // is kept for the check afterwards.
    host->Step([&] { escape = input.GetKeyDown("Escape"); });
    EXPECT_TRUE(escape);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(window);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    host->Step();
    EXPECT_FALSE(world.HasFocus());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(host->Step()) << "closing ends the loop";
    EXPECT_TRUE(world.QuitRequested());
}

// Space (or Up) held and a pad's A button are one more finger, put down where the game's walking
// area says, kept down while any of them is held, and waiting while no area is there.
TEST_F(WindowEventsTest, HeldSpaceAndAPadsAButtonAreAFingerOnTheWalkingArea) {
    Input& input = world.GetSystem<Input>();
    const Vec2 spot{80, 120};
    input.SetKeyFingerArea([spot] { return std::optional<Vec2>(spot); });
    auto key = [&](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        Push(e);
    };
    auto step = [&] { host->Step([&] { input.MarkKeyFingerArea(world.time().frameCount); }); };

    // Held before any walking area is shown: nothing yet, then down once one is.
    key(SDL_KEYDOWN, SDLK_SPACE);
    host->Step();
    EXPECT_FALSE(input.IsFingerDown(Input::kKeyFinger));
    step();
    step();
    ASSERT_TRUE(input.IsFingerDown(Input::kKeyFinger));
    EXPECT_EQ(input.Touches().back().position, spot);

    // A pad plugged in while playing: its A holds the same finger, which lifts with the last.
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    step();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    step();
    key(SDL_KEYUP, SDLK_SPACE);
    step();
    EXPECT_TRUE(input.IsFingerDown(Input::kKeyFinger)) << "the pad still holds it";
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    step();
    step();
    EXPECT_FALSE(input.IsFingerDown(Input::kKeyFinger));

    // Pulled out mid-press, the pad lets go.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    step();
    step();
    EXPECT_TRUE(input.IsFingerDown(Input::kKeyFinger));
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    step();
    step();
    EXPECT_FALSE(input.IsFingerDown(Input::kKeyFinger));
}

// A touch screen has no F1: a third finger down toggles the panel, and fewer never do.
TEST_F(WindowEventsTest, AThreeFingerTouchTogglesTheDebugPanel) {
    ASSERT_NE(host->debugPanel(), nullptr);
    auto finger = [&](Uint32 type, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = 0.2f + 0.2f * static_cast<float>(id);
        e.tfinger.y = 0.5f;
        e.tfinger.pressure = 1;
        Push(e);
    };
    struct Step {
        const char* what;
        std::vector<std::pair<Uint32, SDL_FingerID>> events;
        bool visibleAfter;
    };
    // The steps share one panel, so each expected state builds on the one before: shown by the
    // third finger, still shown after the lift and the tap, hidden by the next three.
    const Step steps[] = {
        {"two fingers", {{SDL_FINGERDOWN, 1}, {SDL_FINGERDOWN, 2}}, false},
        {"a third finger", {{SDL_FINGERDOWN, 3}}, true},
        {"all lifted", {{SDL_FINGERUP, 1}, {SDL_FINGERUP, 2}, {SDL_FINGERUP, 3}}, true},
        {"one tap", {{SDL_FINGERDOWN, 4}, {SDL_FINGERUP, 4}}, true},
        {"three again", {{SDL_FINGERDOWN, 5}, {SDL_FINGERDOWN, 6}, {SDL_FINGERDOWN, 7}}, false},
    };
    for (const Step& step : steps) {
        // A step's events are all queued before one frame runs, so "three again" also covers three
        // fingers landing in the same frame.
        for (auto [type, id] : step.events) finger(type, id);
        host->Step();
        EXPECT_EQ(host->debugPanel()->Visible(), step.visibleAfter) << step.what;
    }
}

TEST_F(WindowEventsTest, F1TogglesTheDebugPanelWhichDrawsOverTheFrame) {
    ASSERT_NE(host->debugPanel(), nullptr);
    // The fixture is the action's owner, and RemoveOwner below takes the action out of the
    // registry, which outlives this test.
    DebugOptionsRegistry::Instance().AddAction(
        "Data", "ClearAllData", [] {}, this);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window);
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_F1;
    key.key.keysym.scancode = SDL_SCANCODE_F1;
    Push(key);
    host->Step();
    EXPECT_TRUE(host->debugPanel()->Visible());
    host->Step();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(host->renderer().ReadPixels(rgba, w, h));
    // Without a camera the frame is light sky blue; the panel's window is dark.
    const uint8_t* p = &rgba[static_cast<size_t>((40 * w + 40) * 4)];
    EXPECT_LT(p[0] + p[1] + p[2], 3 * 110) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    DebugOptionsRegistry::Instance().RemoveOwner(this);
}

}  // namespace
