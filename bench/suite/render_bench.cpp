#include "bench/suite/render_bench.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/suite/held_run.h"
#include "game/levels/game_levels.h"
#include "platform/core/content_folder.h"
#include "platform/core/quality_settings.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/window/app_host.h"

namespace bench {

namespace {

// The heavy levels: props raining down and coming to rest, glass that shatters, a cloth, and a
// long course that carries the camera (and the shadows' cached map) far from where it began.
constexpr std::array<const char*, 4> kHeavyLevels = {
    "scenes/levels/sweet_rain.json", "scenes/levels/glass_shop.json",
    "scenes/levels/bat_swing.json", "scenes/levels/gap_and_ramp.json"};
// A first try is measured for at most this many frames in play (ten seconds), which
// holds several rests of the falling props and keeps the bench short on a two-core machine.
constexpr int kMaxFramesInPlay = 600;
constexpr int kMaxFramesToPlay = 3000;  // from boot to the level in play
// Every this many frames in play the scene is drawn again unlit and without shadows, outside
// the frame's time: the baseline of render-vs-unlit.
constexpr int kUnlitEvery = 6;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct LevelFigures {
    std::string name;
    std::vector<double> frames;  // whole frames in play (tick, draw, swap), milliseconds
    double full = 0, unlit = 0;  // draw times of the frames drawn both ways
    int64_t redrawsBefore = 0, redrawsInPlay = 0;
    int drawCalls = 0;
    std::string quality;
    int64_t patches = 0;    // the still map kept up by parts: shifts, additions, mends
    std::string worldSize;  // the 3D pass's size at the end, as the frame budget left it
    std::string outcome = "unfinished";

    double Percentile(double p) const {
        if (frames.empty()) return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
    double UnderBudgetPercent() const {
        if (frames.empty()) return 0;
        const auto under = std::count_if(frames.begin(), frames.end(),
                                         [](double ms) { return ms < kFrameBudgetMs; });
        return 100.0 * static_cast<double>(under) / static_cast<double>(frames.size());
    }
    double HitchRatio() const { return Ratio(Percentile(0.99), Percentile(0.5)); }
    double MaxRatio() const { return Ratio(Percentile(1.0), Percentile(0.5)); }
    static double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }
};

// The threads of this process: the software rasteriser's workers are most of them.
int ThreadCount() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// The machine's load over the last minute, as the figures were taken.
double MachineLoad() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The 1-based place of a scene in the level order; 0 when the order lacks it.
int PlaceOf(const std::string& scene) {
    const auto order = stumbrix::GameLevelScenePaths(platform::ContentFolder());
    const auto it = std::find(order.begin(), order.end(), scene);
    return it == order.end() ? 0 : static_cast<int>(it - order.begin()) + 1;
}

// Plays the first try of the level at place in a window; false when it could not be measured.
bool PlayLevel(int place, LevelFigures& out, int& threads) {
    using Clock = std::chrono::steady_clock;
    HeldRun run("render-bench", true, place);
    if (!run.Ok()) return false;
    platform::World& world = run.world();
    world.targetFrameRate = 0;  // flat out: the bench times work, not the pacing sleep
    platform::HostOptions options;
    options.debugPanel = false;
    options.fixedStep = true;  // the same frames every run
    options.title = "Stumbrix render bench";
    options.frameBudget = {true, 1.0f};  // as the game plays: adapting to the frame time
    platform::AppHost host(world, options);
    auto* gl = host.Open() ? dynamic_cast<platform::GlRenderer*>(&host.renderer()) : nullptr;
    if (!gl) return false;
    gl->SetSynchronous(true);  // charge the GPU's work to the frame that asked for it
    auto step = [&] { return host.Step([&] { run.Step(); }); };
    for (int i = 0; i < kMaxFramesToPlay && !run.session().IsLevelPlaying(); ++i) step();
    if (!run.session().IsLevelPlaying()) return false;
    out.name = run.session().CurrentLevelName();
    out.redrawsBefore = gl->ShadowCacheRedraws();
    const auto* ui = world.FindSystem<platform::UiSystem>();
    for (int i = 0; i < kMaxFramesInPlay && run.Finished() == 0; ++i) {
        const auto start = Clock::now();
        if (!step()) break;
        out.frames.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (i % kUnlitEvery != 0) continue;
        out.full += gl->Stats().cpuMilliseconds;
        out.drawCalls = std::max(out.drawCalls, gl->Stats().drawCalls);
        // The same scene again, over the frame just shown; the next frame clears it.
        gl->SetUnlitBaseline(true);
        gl->Render(world, host.ScreenSize(), ui ? &ui->LastDrawList() : nullptr);
        gl->SetUnlitBaseline(false);
        out.unlit += gl->Stats().cpuMilliseconds;
    }
    out.redrawsInPlay = gl->ShadowCacheRedraws() - out.redrawsBefore;
    const auto work = gl->CountShadowCacheWork();
    out.patches = work.shifts + work.additions + work.mends;
    out.worldSize = fmt::format("{}x{}", gl->WorldWidth(), gl->WorldHeight());
    const auto& quality = world.GetSystem<platform::QualitySettings>();
    out.quality = quality.NameOf(quality.Level()) + (gl->IsSoftware() ? ", software" : "");
    out.outcome = run.Won() > 0 ? "won" : run.Finished() > 0 ? "lost" : "unfinished";
    threads = std::max(threads, ThreadCount());
    host.Close();
    return true;
}

void PrintLevel(std::ostream& out, const LevelFigures& l) {
    out << fmt::format(
        "  {:<14} {:4} frames in play ({}), p50 {:5.2f} p95 {:5.2f} p99 {:5.2f} max {:6.2f} ms, "
        "hitch {:.2f}, max {:.2f}, under 16.7 ms {:5.1f}%; shadow map filled {} times before "
        "play and {} in play, kept up by parts {} times; {} draw calls, quality {}, 3D at {} at "
        "the end\n",
        l.name, l.frames.size(), l.outcome, l.Percentile(0.5), l.Percentile(0.95),
        l.Percentile(0.99), l.Percentile(1.0), l.HitchRatio(), l.MaxRatio(), l.UnderBudgetPercent(),
        l.redrawsBefore, l.redrawsInPlay, l.patches, l.drawCalls, l.quality, l.worldSize);
}

}  // namespace

int RunRenderBench(std::ostream& out) {
    const double load = MachineLoad();
    std::vector<LevelFigures> levels;
    int threads = 0;
    for (const char* scene : kHeavyLevels) {
        const int place = PlaceOf(scene);
        if (place == 0) {
            out << fmt::format("render bench: the level order has no {}\n", scene);
            return 1;
        }
        LevelFigures figures;
        if (!PlayLevel(place, figures, threads)) {
            out << fmt::format(
                "render bench: {} could not be played in a window (run under xvfb-run)\n", scene);
            return 1;
        }
        levels.push_back(std::move(figures));
    }
    out << "render bench: the first try of each heavy level in play in a 540x960 window, whole "
           "frames, the frame budget on\n";
    double full = 0, unlit = 0, worstP50 = 0, worstP95 = 0, worstP99 = 0, worstMax = 0;
    double hitch = 0, maxRatio = 0, underWorst = 100;
    int64_t redraws = 0, frames = 0, under = 0;
    for (const LevelFigures& l : levels) {
        PrintLevel(out, l);
        full += l.full;
        unlit += l.unlit;
        worstP50 = std::max(worstP50, l.Percentile(0.5));
        worstP95 = std::max(worstP95, l.Percentile(0.95));
        worstP99 = std::max(worstP99, l.Percentile(0.99));
        worstMax = std::max(worstMax, l.Percentile(1.0));
        hitch = std::max(hitch, l.HitchRatio());
        maxRatio = std::max(maxRatio, l.MaxRatio());
        underWorst = std::min(underWorst, l.UnderBudgetPercent());
        redraws = std::max(redraws, l.redrawsInPlay);
        frames += static_cast<int64_t>(l.frames.size());
        under += std::count_if(l.frames.begin(), l.frames.end(),
                               [](double ms) { return ms < kFrameBudgetMs; });
    }
    // Each figure below is the worst measured level's; the load is the machine's as it began.
    out << fmt::format("render-vs-unlit-ratio: {:.3f}\n", LevelFigures::Ratio(full, unlit));
    out << fmt::format(
        "frames-under-16.7ms: {:.1f}%\n",
        frames > 0 ? 100.0 * static_cast<double>(under) / static_cast<double>(frames) : 0.0);
    out << fmt::format("frames-under-budget-percent: {:.1f}\n", underWorst);
    out << fmt::format("frame-p50-ms: {:.2f}\n", worstP50);
    out << fmt::format("frame-p95-ms: {:.2f}\n", worstP95);
    out << fmt::format("frame-p99-ms: {:.2f}\n", worstP99);
    out << fmt::format("frame-max-ms: {:.2f}\n", worstMax);
    out << fmt::format("hitch-ratio: {:.3f}\n", hitch);
    out << fmt::format("max-ratio: {:.3f}\n", maxRatio);
    out << fmt::format("shadow-redraws-in-play: {}\n", redraws);
    out << fmt::format("render-threads: {}\n", threads);
    out << fmt::format("machine-load: {:.2f}\n", load);
    // The whole windowed process so far: boot, the levels, the GL contexts and their buffers.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << fmt::format("peak-rss-mb: {:.1f}\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace bench
