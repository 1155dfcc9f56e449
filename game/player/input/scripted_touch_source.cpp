/*
 * Replays a schedule of finger events through the Input system while ticking the world. Press
 * stores events under absolute frame numbers, and Step feeds those due, ticks, ends the input
 * frame and advances the counter.
 */
#include "game/player/input/scripted_touch_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace corvane::input {

ScriptedTouchSource::ScriptedTouchSource(platform::World& world, float frameTime)
    : world_(world), input_(world.GetSystem<platform::Input>()), frameTime_(frameTime) {}

void ScriptedTouchSource::Press(int downFrame, int upFrame, int finger, platform::Vec2 position) {
    events_.push_back({frame_ + downFrame, finger, true, position});
    // The release comes at least one frame after the press: Press(5, 5) at frame 10 goes down at
    // 15 and up at 16.
    events_.push_back({frame_ + std::max(upFrame, downFrame + 1), finger, false, position});
}

void ScriptedTouchSource::Down(int finger, platform::Vec2 position) {
    input_.FingerDown(finger, position);
}

void ScriptedTouchSource::Up(int finger) {
    for (auto& t : input_.Touches())
        if (t.fingerId == finger) {
            input_.FingerUp(finger, t.position);
            return;
        }
}

void ScriptedTouchSource::Step() {
    // Ups before downs, so a finger can be lifted and pressed again on the same frame.
    for (bool down : {false, true}) {
        for (auto& e : events_) {
            if (e.frame != frame_ || e.down != down) continue;
            if (down)
                input_.FingerDown(e.finger, e.position);
            else
                input_.FingerUp(e.finger, e.position);
        }
    }
    // Also discards events scheduled for frames already past, which are never fed.
    std::erase_if(events_, [this](const Event& e) { return e.frame <= frame_; });
    world_.Tick(frameTime_);
    input_.EndFrame();
    ++frame_;
}

void ScriptedTouchSource::RunSeconds(float seconds) {
    // Rounded to the nearest frame: 0.5 seconds at 1/60 runs 30 frames.
    Run(static_cast<int>(std::lround(seconds / frameTime_)));
}

}  // namespace corvane::input
