/*
 * Boots the game afresh for each level, plays one try of it headless and prints what a frame costs
 * next to what Bullet's step inside it costs. RunGameBench calls PlayOnce level by level; PlayOnce
 * puts clock readings and counter differences around each host step and adds them to one of two
 * Totals, play or other. These are merged into play (frames in a level) and all (every stepped
 * frame), from which the table, the percentiles and the ratios are printed. The number of levels
 * is known only after the first boot.
 */
#include "bench/suite/game_bench.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/suite/held_run.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"
#include "platform/window/app_host.h"

namespace bench {

namespace {
// A first try that has neither won nor fallen by then ends, as the balance check plays them.
constexpr double kGameSecondsPerLevel = 45;

// Sums over a set of frames: wall, cpu and simulation in real seconds, game in game seconds.
// frameUs keeps each frame's wall time in microseconds, because percentiles cannot be had from
// sums.
struct Totals {
    double wall = 0, cpu = 0, simulation = 0, game = 0;
    platform::PhysicsWorld::StepTimes parts;
    int64_t frames = 0, layouts = 0;
    std::vector<double> frameUs;

    // Merges a single frame as well as a whole try; a single frame carries cpu 0, since PlayOnce
    // charges CPU time by segment.
    void Add(const Totals& o) {
        wall += o.wall, cpu += o.cpu, simulation += o.simulation, game += o.game;
        parts.ownStep += o.parts.ownStep, parts.callbacks += o.parts.callbacks;
        parts.extraSlices += o.parts.extraSlices;
        frames += o.frames, layouts += o.layouts;
        frameUs.insert(frameUs.end(), o.frameUs.begin(), o.frameUs.end());
    }
    double PerFrameUs(double seconds) const {
        return frames > 0 ? 1e6 * seconds / static_cast<double>(frames) : 0.0;
    }
};

// A zero denominator gives 0, so a level that never came into play prints 0.000 instead of inf or
// nan.
double Ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

// The frame time below which a share of the frames fall (nearest rank).
double Percentile(std::vector<double> us, double share) {
    if (us.empty()) return 0;
    // Five samples and share 0.5 give 0.5 * 4 + 0.5 = 2.5, cut to rank 2, the third smallest;
    // share 1.0 gives the last rank, the maximum. The vector is a copy because nth_element
    // reorders it.
    const auto rank = static_cast<size_t>(share * static_cast<double>(us.size() - 1) + 0.5);
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(rank), us.end());
    return us[rank];
}

// One level's first try, from boot: the frames in play and the others (loading, menus).
struct Try {
    std::string level;
    Totals play, other;
    bool finished = false, won = false;
    // From the start of the boot to the end of the first frame past the loading screen.
    double startupSeconds = 0;
};

// Writes levels only once the game has booted. On a failed boot the Try comes back with no frames
// in either part, which RunGameBench takes as the sign to stop.
Try PlayOnce(int level, int& levels) {
    using Clock = std::chrono::steady_clock;
    Try t;
    const auto boot = Clock::now();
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
    // CPU time is counted from here, so the boot itself is in startupSeconds but in neither cpu
    // sum.
    double segmentCpu = platform::ThreadCpuSeconds();
    // Charges the CPU time since the last reading to the part named by segmentPlaying, so it has
    // to run before that flag changes.
    auto closeSegment = [&] {
        const double now = platform::ThreadCpuSeconds();
        (segmentPlaying ? t.play : t.other).cpu += now - segmentCpu;
        segmentCpu = now;
    };
    bool going = true;
    while (going && run.Finished() == 0 && world.time().time < kGameSecondsPerLevel) {
        // Read before the step: the frame that brings the level into play counts as other, and the
        // frame that ends it counts as play.
        const bool playing = run.session().IsLevelPlaying();
        if (playing && t.level.empty()) t.level = run.session().CurrentLevelName();
        if (playing != segmentPlaying) {
            closeSegment();
            segmentPlaying = playing;
        }
        Totals frame;
        // These counters are running totals, so a frame's share is the reading after the step
        // minus the one before. They are read outside the two clock readings and stay out of the
        // frame's wall time.
        const double simulation = physics.SimulationSeconds();
        const double game = world.time().time;
        const int64_t layouts = ui.LayoutPasses();
        const auto parts = physics.SimulationParts();
        const auto start = Clock::now();
        going = host.Step([&] { run.Step(); });
        const auto end = Clock::now();
        frame.wall = std::chrono::duration<double>(end - start).count();
        frame.frameUs.push_back(1e6 * frame.wall);
        // The first frame past the loading screen: the main screen's, unless the player is
        // already on the way into the level (the held finger presses Play on sight).
        if (t.startupSeconds == 0 && run.session().CurrentScreen() != stumbrix::FlowScreen::Loading)
            t.startupSeconds = std::chrono::duration<double>(end - boot).count();
        frame.simulation = physics.SimulationSeconds() - simulation;
        const auto after = physics.SimulationParts();
        frame.parts = {after.ownStep - parts.ownStep, after.callbacks - parts.callbacks,
                       after.extraSlices - parts.extraSlices};
        frame.game = world.time().time - game;
        frame.frames = 1;
        frame.layouts = ui.LayoutPasses() - layouts;
        (playing ? t.play : t.other).Add(frame);
    }
    // The loop closes a segment only when play starts or stops; the last one is still open here.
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
    std::vector<double> startups;
    // levels is 1 until the first PlayOnce fills in the real count, so the loop's bound moves
    // during its first pass.
    for (int level = 1; level <= levels; ++level) {
        Try t = PlayOnce(level, levels);
        if (t.startupSeconds > 0) startups.push_back(1e3 * t.startupSeconds);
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
        // The strict comparison with a start of 0 keeps a level without frames in play from being
        // named costliest.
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
    out << fmt::format(
        "  Bullet's step in play taken apart, a frame: its own work {:.1f} us, our callbacks "
        "inside it {:.1f} us, extra slices for fast sweeps {:.1f} us\n",
        play.PerFrameUs(play.parts.ownStep), play.PerFrameUs(play.parts.callbacks),
        play.PerFrameUs(play.parts.extraSlices));
    out << fmt::format(
        "  frames in play: p50 {:.0f} us, p99 {:.0f} us, max {:.0f} us; every frame from boot: "
        "p50 {:.0f} us, p99 {:.0f} us, max {:.0f} us\n",
        Percentile(play.frameUs, 0.5), Percentile(play.frameUs, 0.99),
        Percentile(play.frameUs, 1.0), Percentile(all.frameUs, 0.5), Percentile(all.frameUs, 0.99),
        Percentile(all.frameUs, 1.0));
    out << fmt::format(
        "  start to the first frame past the loading screen (every try boots afresh): median "
        "{:.1f} ms, "
        "worst {:.1f} ms\n",
        Percentile(startups, 0.5), Percentile(startups, 1.0));
    out << fmt::format("frame-vs-physics-ratio: {:.3f}\n", Ratio(play.wall, play.simulation));
    out << fmt::format("frame-vs-physics-ratio-all: {:.3f}\n", Ratio(all.wall, all.simulation));
    // Against Bullet's own work alone: what our layer and the game cost on top of the physics.
    out << fmt::format("frame-vs-bullet-own-step-ratio: {:.3f}\n",
                       Ratio(play.wall, play.parts.ownStep));
    out << fmt::format("frame-p50-us: {:.0f}\n", Percentile(all.frameUs, 0.5));
    out << fmt::format("frame-p99-us: {:.0f}\n", Percentile(all.frameUs, 0.99));
    out << fmt::format("frame-max-us: {:.0f}\n", Percentile(all.frameUs, 1.0));
    out << fmt::format("startup-ms: {:.1f}\n", Percentile(startups, 0.5));
    // Game seconds over wall seconds: 30 s of game time played in 0.5 s gives 60.0.
    out << fmt::format("realtime-factor: {:.1f}\n", Ratio(play.game, play.wall));
    // From this thread's CPU time, which the other processes of a shared machine do not inflate.
    out << fmt::format("realtime-factor-cpu: {:.1f}\n", Ratio(play.game, play.cpu));
    // A lost try counts as finished; one stopped by the time limit or by the host makes the result
    // 1.
    return finished == levels ? 0 : 1;
}

}  // namespace bench
