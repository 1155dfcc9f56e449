/*
 * Plays the first level in a real window and times each frame, then draws the same scene again
 * unlit as a yardstick for the cost of lighting and shadows. HeldRun supplies the game and its
 * touches, AppHost the window and the frame loop, and GlRenderer the draw times. The run first
 * steps until a level is in play, warms up, and only then measures; its averages become the
 * printed ratio.
 */
#include "bench/suite/render_bench.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/suite/held_run.h"
#include "platform/core/quality_settings.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/window/app_host.h"

namespace bench {

namespace {
constexpr int kFrames = 120;
constexpr int kWarmupFrames = 30;  // the character is under way, the caches are warm
constexpr int kMaxFramesToPlay = 3000;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}
}  // namespace

int RunRenderBench(std::ostream& out) {
    using Clock = std::chrono::steady_clock;
    HeldRun run("render-bench", true);
    if (!run.Ok()) {
        out << "render bench: the game could not start\n";
        return 1;
    }
    platform::World& world = run.world();
    world.targetFrameRate = 0;  // flat out: the bench times work, not the pacing sleep
    platform::HostOptions options;
    options.width = 540;
    options.height = 960;
    options.debugPanel = false;
    options.fixedStep = true;  // the same frames every run
    options.title = "Stumbrix render bench";
    platform::AppHost host(world, options);
    // gl ends up null both when the window does not open and when the renderer is not the GL one;
    // the bench cannot go on in either case.
    auto* gl = host.Open() ? dynamic_cast<platform::GlRenderer*>(&host.renderer()) : nullptr;
    if (!gl) {
        out << "render bench: no window could be opened (run under xvfb-run)\n";
        return 1;
    }
    gl->SetSynchronous(true);  // charge the GPU's work to the draw
    auto step = [&] { return host.Step([&] { run.Step(); }); };
    // The loading frames are stepped through untimed. The cap ends the wait if no level ever
    // starts.
    for (int i = 0; i < kMaxFramesToPlay && !run.session().IsLevelPlaying(); ++i) step();
    if (!run.session().IsLevelPlaying()) {
        out << "render bench: no level started\n";
        return 1;
    }
    for (int i = 0; i < kWarmupFrames; ++i) step();

    const int64_t redrawsBefore = gl->ShadowCacheRedraws();
    std::vector<double> frames, full, unlit;
    for (int i = 0; i < kFrames; ++i) {
        auto start = Clock::now();
        step();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Must be read before the unlit pass below, which replaces these figures with its own. The
        // frame time is also closed by now, so the second drawing is not charged to it.
        full.push_back(gl->Stats().cpuMilliseconds);
        // The same scene again, over the frame just shown; the next frame clears it.
        gl->SetUnlitBaseline(true);
        const auto* ui = world.FindSystem<platform::UiSystem>();
        // Passes the UI draw list of the frame just shown, if there is a UI system, so both
        // drawings carry the same interface.
        gl->Render(world, host.ScreenSize(), ui ? &ui->LastDrawList() : nullptr);
        // Switched back at once, or the next step would be drawn unlit and counted as a full
        // frame.
        gl->SetUnlitBaseline(false);
        unlit.push_back(gl->Stats().cpuMilliseconds);
    }
    const auto& quality = world.GetSystem<platform::QualitySettings>();
    const auto under =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms < kFrameBudgetMs; });
    out << fmt::format(
        "render bench: level \"{}\" in play at 540x960, {} frames, quality \"{}\"{}, {} "
        "draw calls\n",
        run.session().CurrentLevelName(), kFrames, quality.NameOf(quality.Level()),
        gl->IsSoftware() ? " (software renderer)" : "", gl->Stats().drawCalls);
    out << fmt::format(
        "  whole frame {:.2f} ms; drawn in full {:.2f} ms, unlit without shadows "
        "{:.2f} ms\n",
        Mean(frames), Mean(full), Mean(unlit));
    out << fmt::format("  still casters' shadow map drawn {} times over the measured frames\n",
                       gl->ShadowCacheRedraws() - redrawsBefore);
    // Both means cover the same frames: 6 ms in full against 4 ms unlit gives 1.500.
    out << fmt::format("render-vs-unlit-ratio: {:.3f}\n",
                       Mean(unlit) > 0 ? Mean(full) / Mean(unlit) : 0.0);
    // 114 of the 120 frames within the budget print as 95.0%.
    out << fmt::format("frames-under-16.7ms: {:.1f}%\n",
                       100.0 * static_cast<double>(under) / static_cast<double>(kFrames));
    // The whole windowed process so far: boot, the level, the GL context and its buffers.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so 512,000 prints as 500.0.
    out << fmt::format("peak-rss-mb: {:.1f}\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    host.Close();
    return 0;
}

}  // namespace bench
