#pragma once
// Runs a World: windowed (SDL2 window, OpenGL 3.3 core, frames paced to the world's target rate
// with vsync off) or headless (no SDL video at all, fixed 1/60 s frames as fast as possible).
//
// One frame: window events (quit, focus, pause, resize, keys, touches or the left mouse button
// as finger 0) feed Input; the per-frame hook runs (autoplay, replays feed Input here); the
// world ticks; the renderer draws the world, the UI and the debug panel (headless: nothing is
// drawn); Input::EndFrame.
// Closing the window calls World::Quit() and ends the loop after that frame.
//
// Typical main():
//   platform::HostOptions options; options.headless = args.headless; ...
//   return platform::RunHost(world, options, [&] { autoplay.Step(); });

#include <functional>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/render/frame_budget.h"

struct SDL_KeyboardEvent;
union SDL_Event;

namespace platform {

class GlRenderer;

class RenderBackend;
class DebugOptionsPanel;

struct HostOptions {
    int frames = 0;  // frames to run; 0 = until the world quits
    int width = 540;
    int height = 960;
    bool headless = false;
    bool resizable = true;
    std::string title = "Stumbrix";
    // Windowed only: after the last frame (frames, or the frame the world quits on) write it as
    // a PNG here. With frames == 0 a screenshot run stops after 60 frames.
    std::string screenshotPath;
    // Frame time of headless and fixed-step runs, seconds.
    float fixedDeltaTime = 1.0f / 60.0f;
    // Windowed frames advance the world by fixedDeltaTime instead of the wall clock, without
    // pacing. Screenshot runs always do, so the same frame count gives the same picture.
    bool fixedStep = false;
    // The developers' tools: F1 (or a three-finger tap) toggles the options panel, F9 wins the
    // level. The executable turns them on only with --debug.
    bool debugPanel = true;
    // Windowed: start full screen; F11 and Alt+Enter toggle it, and the game is told each change
    // so it can remember it.
    bool fullscreen = false;
    std::function<void(bool)> onFullscreenChanged;
    // Headless frames skip the scene gather and the UI draw list; tests of what a frame would
    // draw turn them back on (the null renderer then counts it).
    bool drawHeadless = false;
    // Anti-aliasing samples; -1: 4 on a GPU, none on a software rasteriser (Xvfb's llvmpipe),
    // where it costs four times the frame. Falls back to none when the GL cannot do it. A
    // software rasteriser also starts at a lower quality level unless the game set one.
    int msaaSamples = -1;
    // Windowed: whether the 3D pass's resolution and lighting follow the frame time (adapt), or
    // stay pinned at a scale (1: full size). Pinned at full size unless asked; screenshot runs
    // always are, so a frame count gives the same picture. The debug panel's
    // "Rendering / FrameBudget" changes it while running.
    FrameBudget::Choice frameBudget{false, 1.0f};
};

class AppHost {
public:
    AppHost(World& world, HostOptions options);
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // Opens the window (nothing when headless); false with a logged error when it cannot.
    bool Open();
    // One frame; false once the loop should end (quit requested or frames done).
    bool Step(const std::function<void()>& perFrame = {});
    // Runs Step until it returns false, writes the screenshot if asked; returns the exit code
    // (1 after a platform::FatalError report).
    int Run(const std::function<void()>& perFrame = {});
    // Writes the last frame drawn; false when headless or on failure.
    bool SaveScreenshot(const std::string& path);
    void Close();

    World& world() { return world_; }
    const HostOptions& options() const { return options_; }
    // Valid between Open and Close.
    RenderBackend& renderer() { return *renderer_; }
    DebugOptionsPanel* debugPanel() { return panel_.get(); }
    int FramesRun() const { return frames_; }
    // Drawable size in pixels.
    Vec2 ScreenSize() const;
    void SetWindowSize(int width, int height);
    bool IsHeadless() const { return options_.headless; }
    // A fatal error was reported: the run exits non-zero.
    bool Failed() const { return failed_; }

private:
    struct Window;
    void PumpEvents();
    bool HandleKey(const SDL_KeyboardEvent& key, bool down);
    void HandlePad(const SDL_Event& e);
    void HoldKeyFinger(int source, bool down);
    void PressHeldKeyFinger();
    void SetFullscreen(bool on);
    void Pace();
    void AddFrameBudgetOption(GlRenderer& gl);

    World& world_;
    HostOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderBackend> renderer_;
    std::unique_ptr<DebugOptionsPanel> panel_;
    int frames_ = 0;
    bool open_ = false;
    bool failed_ = false;  // a fatal error was reported: the run exits non-zero
    double lastFrameSeconds_ = 0;
};

// Opens a host, runs it and closes it; returns the process exit code.
int RunHost(World& world, const HostOptions& options, std::function<void()> perFrame = {});

// A run handed to the host whole: its world, what goes before each frame, and what follows the
// last one (it gets the loop's exit code and returns the process's).
struct HostedRun {
    std::shared_ptr<void> owner;  // the world and what the callbacks use; kept to the end
    World* world = nullptr;
    std::function<void()> perFrame;
    std::function<int(int)> finish;
};

// Runs `run` to its end and returns finish's code. In a browser the page owns the loop: this
// keeps the run, returns kRunGoesOn at once, and the loop calls finish when it ends.
inline constexpr int kRunGoesOn = -1;
int RunHosted(HostedRun run, const HostOptions& options);

// Whether windows can be opened here (a desktop session, or a browser's page).
bool DisplayAvailable();

}  // namespace platform
