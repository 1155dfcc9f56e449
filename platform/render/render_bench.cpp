/*
 * Times two scenes one after the other, a stripped baseline and a full demo scene, and prints
 * their mean frame times and the renderer's share. Measure does the work for one scene: it opens a
 * window, builds the scene, steps the host through warm-up and timed frames, and fills a Sample.
 * RunRenderBench prints figures only when both runs succeed.
 */
#include "platform/render/render_bench.h"

#include <chrono>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/demo_scene.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/app_host.h"

namespace platform {

namespace {

// The times are means over the measured frames, while the counts come from the last frame alone.
struct Sample {
    double frameMs = 0;
    double renderMs = 0;
    int drawCalls = 0;
    int instances = 0;
    int uiQuads = 0;
};

// Runs one scene in its own world and window; false when no window opens.
bool Measure(bool full, int frames, Sample& out) {
    // Declared before the host, which is built on it, so it is destroyed after the host.
    World world;
    world.targetFrameRate = 0;  // flat out: the bench times work, not the pacing sleep
    HostOptions options;
    options.width = 540;
    options.height = 960;
    options.debugPanel = false;
    options.title = "Stumbrix render bench";
    AppHost host(world, options);
    if (!host.Open()) return false;
    auto* gl = dynamic_cast<GlRenderer*>(&host.renderer());
    // The cast yields null for another backend, which then runs without this setting.
    if (gl) gl->SetSynchronous(true);  // charge the GPU's work to the renderer

    DemoScene scene;
    if (full) {
        DemoSceneOptions o;
        o.props = 300;
        o.ui = true;
        o.confetti = true;
        scene = BuildDemoScene(world, o);
    } else {
        DemoSceneOptions o;
        o.props = 0;
        o.ui = false;
        o.confetti = false;
        scene = BuildDemoScene(world, o);
        // The baseline keeps the camera and sky only.
        for (auto& go : world.Objects())
            if (go->Name() != "Main Camera" && go->Name() != "Sun") world.Destroy(go.get());
        // The loop above spares only the camera and the sun, so the sway code below must not
        // follow this pointer.
        scene.figure = nullptr;
    }
    // The first 20 frames are stepped but not counted, which keeps start-up costs out of the mean:
    // 200 requested frames run 220 steps.
    const int warmup = 20;
    double total = 0, render = 0;
    for (int i = 0; i < warmup + frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        // Sway the camera and the figure so nothing is cached between frames.
        if (scene.camera) {
            float t = static_cast<float>(i) * 0.02f;
            scene.camera->transform().SetPosition({std::sin(t) * 0.6f, 5.2f, -6.5f});
            scene.camera->transform().LookAt({0, 0.6f, 4.5f});
        }
        if (scene.figure)
            scene.figure->transform().SetLocalEulerAngles({0, std::sin(i * 0.1f) * 20.0f, 0});
        host.Step();
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (i >= warmup) {
            total += ms;
            render += host.renderer().Stats().cpuMilliseconds;
        }
    }
    const RenderStats& s = host.renderer().Stats();
    // Divides by the timed frames only, as warm-up frames never reached the sums.
    out.frameMs = total / frames;
    out.renderMs = render / frames;
    out.drawCalls = s.drawCalls;
    out.instances = s.meshInstances;
    out.uiQuads = s.uiQuads;
    host.Close();
    return true;
}

}  // namespace

int RunRenderBench(std::ostream& out) {
    const int frames = 200;
    Sample baseline, full;
    // Short-circuiting skips the full scene when the baseline finds no window.
    if (!Measure(false, frames, baseline) || !Measure(true, frames, full)) {
        out << "render bench: no window could be opened (run under xvfb-run)\n";
        return 1;
    }
    out << fmt::format("render bench, 540x960, {} frames each\n", frames);
    out << fmt::format("  baseline (sky only):        {:7.2f} ms/frame\n", baseline.frameMs);
    // The 1e-6 floor keeps the ratio finite; 6 ms against a 2 ms baseline prints as 3.00x.
    out << fmt::format(
        "  demo scene (300 props, figure, UI): {:7.2f} ms/frame = {:.2f}x baseline; "
        "{} mesh instances, {} UI quads, {} draw calls\n",
        full.frameMs, full.frameMs / std::max(baseline.frameMs, 1e-6), full.instances, full.uiQuads,
        full.drawCalls);
    out << fmt::format("  share in the renderer:      {:5.1f}% ({:.2f} ms of {:.2f} ms)\n",
                       100.0 * full.renderMs / std::max(full.frameMs, 1e-6), full.renderMs,
                       full.frameMs);
    return 0;
}

}  // namespace platform
