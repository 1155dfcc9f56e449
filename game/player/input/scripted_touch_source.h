#pragma once
// Feeds scripted touches into the world's Input system and runs frames: a finger is pressed,
// held and released at given frames. Headless runs, tests and benchmarks drive the character
// with it the way a player would.

#include <vector>

#include "platform/core/math.h"

namespace platform {
class World;
class Input;
}  // namespace platform

namespace corvane::input {

class ScriptedTouchSource {
public:
    explicit ScriptedTouchSource(platform::World& world, float frameTime = 1.0f / 60.0f);

    // Schedules a finger going down at `downFrame` and up at `upFrame` (relative to Frame()).
    void Press(int downFrame, int upFrame, int finger = 0, platform::Vec2 position = {540, 960});
    // A tap: down for `frames` frames, from `atFrame` on.
    void Tap(int atFrame, int frames = 3, int finger = 0) {
        Press(atFrame, atFrame + frames, finger);
    }
    // Fingers down now / up now, outside the schedule.
    void Down(int finger = 0, platform::Vec2 position = {540, 960});
    void Up(int finger = 0);

    // Runs one frame: due events are fed, the world ticks, the frame's touches end.
    void Step();
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    void RunSeconds(float seconds);
    int Frame() const { return frame_; }
    float FrameTime() const { return frameTime_; }
    bool IsIdle() const { return events_.empty(); }

private:
    struct Event {
        int frame;
        int finger;
        bool down;
        platform::Vec2 position;
    };
    platform::World& world_;
    platform::Input& input_;
    float frameTime_;
    int frame_ = 0;
    std::vector<Event> events_;
};

}  // namespace corvane::input
