// One frame of the walking character (touch input, both foot machines, root follow, the physics
// step) against the physics step of the same activated scene alone, as a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/physics/physics_world.h"
#include "tests/player/walking_course.h"

namespace {

double g_frame = 0, g_physics = 0;

// A long walkway of abutting 40-unit pieces (one huge box makes contacts unreliable).
std::vector<stumbrix::testing::GroundPiece> LongCourse() {
    std::vector<stumbrix::testing::GroundPiece> pieces;
    for (int i = 0; i < 60; ++i) pieces.push_back({-3.0f + 40.0f * i, 37.0f + 40.0f * i});
    return pieces;
}

void ReportRatio() {
    if (g_frame > 0 && g_physics > 0)
        std::printf("walking frame / physics step alone: %.2fx\n", g_frame / g_physics);
}

// A full frame with the finger held: the character keeps walking along a long course.
void BM_WalkingFrame(benchmark::State& state) {
    stumbrix::testing::WalkingCourse course(LongCourse());
    course.Activate();
    course.touches->Down();
    for (auto _ : state) course.touches->Step();
    state.counters["walked"] = course.RootZ();
    state.counters["fell"] = course.player->IsStaggerStarted();
}

// The same scene, activated and with the finger down as above, only the physics system
// stepped once per frame: the same bodies awake in the same world, without the game's frame.
void BM_PhysicsStepAlone(benchmark::State& state) {
    stumbrix::testing::WalkingCourse course(LongCourse());
    course.Activate();
    course.touches->Down();
    auto& physics = course.world.GetSystem<platform::PhysicsWorld>();
    float dt = course.world.time().fixedDeltaTime;
    for (auto _ : state) physics.FixedStep(course.world, dt);
}

}  // namespace

BENCHMARK(BM_WalkingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepAlone)->Unit(benchmark::kMicrosecond);

// Runs both and prints their ratio from this one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            double perIter = r.GetAdjustedRealTime();
            if (r.benchmark_name().find("BM_WalkingFrame") != std::string::npos) g_frame = perIter;
            if (r.benchmark_name().find("BM_PhysicsStepAlone") != std::string::npos)
                g_physics = perIter;
        }
    }
};

// The upper body's life over a few strides of a held walk (not a timing: figures of the motion).
void ReportStrides() {
    stumbrix::testing::WalkingCourse course(LongCourse());
    course.Activate();
    course.touches->Down();
    course.RunSeconds(2);  // into the stride
    stumbrix::testing::StrideMotion m = stumbrix::testing::MeasureStrides(course, 4);
    std::printf("walking torso sway: %.3f units peak to peak\n", m.torsoSway);
    std::printf("walking arm swing: %.3f units peak to peak\n", m.armSwing);
}

int main(int argc, char** argv) {
    platform::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ReportRatio();
    ReportStrides();
    benchmark::Shutdown();
    return 0;
}
