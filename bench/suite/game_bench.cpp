/*
 * Plays the levels one after another, each in a HeldRun and AppHost of its own, and turns the
 * clock readings into ratios. PlayOnce steps the host frame by frame and sorts the cost of a frame
 * into play or other, by whether a level was in play before the step. RunGameBench prints a line
 * per level, then sums the tries into play and all for the closing figures. A start that fails
 * ends the bench at once, while a try that runs out of game time still counts in the sums but
 * makes the result 1.
 */
#include "bench/suite/game_bench.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/suite/held_run.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"
#include "platform/window/app_host.h"

namespace bench {

namespace {
// A first try that has neither won nor fallen by then ends, as the balance check plays them.
constexpr double kGameSecondsPerLevel = 45;

// Times are in seconds. Wall, simulation and game are added frame by frame, but cpu is booked per
// stretch of frames by closeSegment, so the Totals of a single frame holds cpu 0.
struct Totals {
    double wall = 0, cpu = 0, simulation = 0, game = 0;
    int64_t frames = 0, layouts = 0;

    void Add(const Totals& o) {
        wall += o.wall, cpu += o.cpu, simulation += o.simulation, game += o.game;
        frames += o.frames, layouts += o.layouts;
    }
    // 0.5 s over 1,000 frames gives 500 us; with no frames the answer is 0 instead of a division
    // by zero.
    double PerFrameUs(double seconds) const {
        return frames > 0 ? 1e6 * seconds / static_cast<double>(frames) : 0.0;
    }
};

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

// One level's first try, from boot: the frames in play and the others (loading, menus).
struct Try {
    std::string level;
    Totals play, other;
    bool finished = false, won = false;
};

// When the game does not start, both Totals keep 0 frames, which RunGameBench reads as the
// failure, and levels keeps the caller's value.
Try PlayOnce(int level, int& levels) {
    using Clock = std::chrono::steady_clock;
    Try t;
    HeldRun run("game-bench", false, level);
    if (!run.Ok()) return t;
    levels = run.Levels();
    platform::World& world = run.world();
    platform::HostOptions hostOptions;
    hostOptions.headless = true;
    platform::AppHost host(world, hostOptions);
    host.Open();
    auto& physics = world.GetSystem<platform::PhysicsWorld>();
    auto& ui = world.GetSystem<platform::UiSystem>();
    // The thread's CPU clock is a system call: read only where play starts or stops.
    bool segmentPlaying = false;
    double segmentCpu = platform::ThreadCpuSeconds();
    // Books the CPU time since the last reading under the kind of frames that ran in that stretch,
    // so it has to be called before segmentPlaying changes.
    auto closeSegment = [&] {
        const double now = platform::ThreadCpuSeconds();
        (segmentPlaying ? t.play : t.other).cpu += now - segmentCpu;
        segmentCpu = now;
    };
    bool going = true;
    while (going && run.Finished() == 0 && world.time().time < kGameSecondsPerLevel) {
        const bool playing = run.session().IsLevelPlaying();
        if (playing && t.level.empty()) t.level = run.session().CurrentLevelName();
        if (playing != segmentPlaying) {
            closeSegment();
            segmentPlaying = playing;
        }
        Totals frame;
        // These are running totals, read before the step and subtracted after it, so that the
        // frame is charged only with its own share.
        const double simulation = physics.SimulationSeconds();
        const double game = world.time().time;
        const int64_t layouts = ui.LayoutPasses();
        const auto start = Clock::now();
        going = host.Step([&] { run.Step(); });
        frame.wall = std::chrono::duration<double>(Clock::now() - start).count();
        frame.simulation = physics.SimulationSeconds() - simulation;
        frame.game = world.time().time - game;
        frame.frames = 1;
        frame.layouts = ui.LayoutPasses() - layouts;
        (playing ? t.play : t.other).Add(frame);
    }
    // The loop books CPU time only when play starts or stops, so the last stretch is still open
    // here.
    closeSegment();
    t.finished = run.Finished() > 0;
    t.won = run.Won() > 0;
    host.Close();
    return t;
}
}  // namespace

int RunGameBench(std::ostream& out) {
    Totals play, all;
    std::string costliest;
    double costliestUs = 0, costliestStepUs = 0;
    int levels = 1, finished = 0, won = 0;
    // levels starts at 1 so that the first try runs at all; PlayOnce then sets it to the length of
    // the level list, which moves the end of this loop.
    for (int level = 1; level <= levels; ++level) {
        Try t = PlayOnce(level, levels);
        if (t.play.frames == 0 && t.other.frames == 0) {
            out << fmt::format("game bench: the game could not start at level {}\n", level);
            return 1;
        }
        out << fmt::format(
            "  {:2} {:<22} {:5} frames in play, {:6.1f} us a frame, Bullet {:6.1f} us, "
            "ratio {:.3f}, {}\n",
            level, t.level, t.play.frames, t.play.PerFrameUs(t.play.wall),
            t.play.PerFrameUs(t.play.simulation), Ratio(t.play.wall, t.play.simulation),
            t.won ? "won" : (t.finished ? "lost" : "unfinished"));
        play.Add(t.play);
        all.Add(t.play);
        all.Add(t.other);
        if (t.play.PerFrameUs(t.play.wall) > costliestUs) {
            costliest = t.level;
            costliestUs = t.play.PerFrameUs(t.play.wall);
            costliestStepUs = t.play.PerFrameUs(t.play.simulation);
        }
        finished += t.finished ? 1 : 0;
        won += t.won ? 1 : 0;
    }
    out << fmt::format(
        "game bench: every level tried once holding the finger from a fresh start, {} of {} "
        "won; {} frames in play ({:.1f} s of game time in {:.3f} s), the UI laid out in {} of "
        "them\n",
        won, levels, play.frames, play.game, play.wall, play.layouts);
    out << fmt::format(
        "  a frame in play {:.1f} us, Bullet's step inside it {:.1f} us; costliest level "
        "\"{}\": {:.1f} us, Bullet {:.1f} us\n",
        play.PerFrameUs(play.wall), play.PerFrameUs(play.simulation), costliest, costliestUs,
        costliestStepUs);
    out << fmt::format(
        "  every frame from boot (loading, menus, level loads): {} frames, frame-vs-physics "
        "{:.3f}, realtime {:.1f}\n",
        all.frames, Ratio(all.wall, all.simulation), Ratio(all.game, all.wall));
    // A total over a total, not a mean of the levels' ratios, so long tries weigh more: 2 s of
    // frames around 1.6 s of Bullet gives 1.250.
    out << fmt::format("frame-vs-physics-ratio: {:.3f}\n", Ratio(play.wall, play.simulation));
    out << fmt::format("realtime-factor: {:.1f}\n", Ratio(play.game, play.wall));
    // From this thread's CPU time, which the other processes of a shared machine do not inflate.
    out << fmt::format("realtime-factor-cpu: {:.1f}\n", Ratio(play.game, play.cpu));
    return finished == levels ? 0 : 1;
}

}  // namespace bench
