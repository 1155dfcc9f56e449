// Cost of the World's frame loop against calling the same Update callbacks by hand.
//
// BM_WorldTick runs one World::Tick over 10,000 objects that each carry a component with an
// Update; BM_PlainLoop makes the same virtual Update calls on the same component objects from a
// plain vector. The run ends with "frame-loop-overhead-ratio: X" (tick time / plain loop time,
// the fastest repetition of each when run with --benchmark_repetitions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

constexpr int kObjects = 10000;

class Drifter : public platform::Component {
public:
    void Update() override { value = value * 0.99f + 1.0f; }
    float value = 0;
};

struct Scene {
    platform::World world;
    std::vector<platform::Component*> components;
    Scene() {
        components.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i)
            components.push_back(world.CreateObject("drifter")->AddComponent<Drifter>());
        // The first frame runs every Start; measure steady frames only.
        world.Tick(world.time().fixedDeltaTime);
    }
};

Scene* g_scene = nullptr;

void BM_WorldTick(benchmark::State& state) {
    auto& world = g_scene->world;
    const float dt = world.time().fixedDeltaTime;  // one fixed step per frame, as at 60 fps
    for (auto _ : state) world.Tick(dt);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WorldTick);

void BM_PlainLoop(benchmark::State& state) {
    auto& components = g_scene->components;
    for (auto _ : state) {
        for (platform::Component* c : components) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainLoop);

// Keeps the per-iteration times so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The fastest repetition: the machine is shared and noise only adds time.
                auto [it, fresh] = times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
                if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    platform::Log::SetStderrEnabled(false);
    auto scene = std::make_unique<Scene>();
    g_scene = scene.get();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto tick = reporter.times.find("BM_WorldTick");
    auto plain = reporter.times.find("BM_PlainLoop");
    if (tick != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
        std::printf("frame-loop-overhead-ratio: %.3f\n", tick->second / plain->second);
    g_scene = nullptr;
    benchmark::Shutdown();
    return 0;
}
