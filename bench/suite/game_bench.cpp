#include "bench/suite/game_bench.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "bench/suite/held_run.h"
#include "platform/physics/physics_world.h"
#include "platform/window/app_host.h"

namespace bench {

namespace {
// Ends a run that stopped winning, so the bench never runs for ever.
constexpr double kGameSecondsPerLevel = 120;
}  // namespace

int RunGameBench(std::ostream& out) {
    using Clock = std::chrono::steady_clock;
    HeldRun run("game-bench", false);
    if (!run.Ok()) {
        out << "game bench: the game could not start\n";
        return 1;
    }
    platform::World& world = run.world();
    platform::HostOptions hostOptions;
    hostOptions.headless = true;
    platform::AppHost host(world, hostOptions);
    host.Open();
    auto& physics = world.GetSystem<platform::PhysicsWorld>();
    const double simulationBefore = physics.SimulationSeconds();
    const double cpuSimulationBefore = physics.SimulationCpuSeconds();
    const double cpuBefore = platform::ThreadCpuSeconds();
    const double gameBefore = world.time().time;
    const int64_t framesBefore = world.time().frameCount;
    const auto start = Clock::now();
    while (run.Finished() < run.Levels() &&
           world.time().time < kGameSecondsPerLevel * run.Levels() &&
           host.Step([&] { run.Step(); })) {
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = platform::ThreadCpuSeconds() - cpuBefore;
    const double cpuSimulation = physics.SimulationCpuSeconds() - cpuSimulationBefore;
    const double simulation = physics.SimulationSeconds() - simulationBefore;
    const double game = world.time().time - gameBefore;
    const double frames =
        static_cast<double>(std::max<int64_t>(world.time().frameCount - framesBefore, 1));
    host.Close();
    out << fmt::format(
        "game bench: {} of {} levels won holding the finger, {} frames, {:.1f} s of game time "
        "in {:.3f} s\n",
        run.Won(), run.Levels(), frames, game, wall);
    out << fmt::format("  a frame {:.1f} us, Bullet's step inside it {:.1f} us\n",
                       1e6 * wall / frames, 1e6 * simulation / frames);
    out << fmt::format("frame-vs-physics-ratio: {:.3f}\n",
                       simulation > 0 ? wall / simulation : 0.0);
    out << fmt::format("realtime-factor: {:.1f}\n", wall > 0 ? game / wall : 0.0);
    // The same from this thread's CPU time: what the frame costs when the machine is shared.
    out << fmt::format("frame-vs-physics-ratio-cpu: {:.3f}\n",
                       cpuSimulation > 0 ? cpu / cpuSimulation : 0.0);
    out << fmt::format("realtime-factor-cpu: {:.1f}\n", cpu > 0 ? game / cpu : 0.0);
    return run.Won() == run.Levels() ? 0 : 1;
}

}  // namespace bench
