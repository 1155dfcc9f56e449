/*
 * Runs a frame from start to finish and keeps the state that outlives it. Render fixes the output
 * size, gathers the scene, lets the frame budget lower quality and 3D size, draws the world and
 * UI, then fills in the statistics. ReadPixels, WorldWidth and WorldHeight answer from the frame
 * context the last Render left behind. Init has to succeed before the first Render, which
 * CreateGlRenderBackend sees to.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/quality_settings.h"
#include "platform/core/world.h"
#include "platform/render/gl_device.h"
#include "platform/render/render_passes.h"
#include "platform/render/render_scene.h"

// The GL backend's face: a frame is gathered from the world, drawn pass by pass
// (render_passes.h) through the device that holds every GL call (gl_device.h), then the UI.

namespace platform {

// Render points frame.scene at the scene beside it, so the two must live together; holding them
// behind one pointer keeps that address fixed.
struct GlRenderer::Impl {
    GlDevice device;
    FrameScene scene;
    FrameContext frame;
    ShadowCacheState shadowCache;
    bool unlitBaseline = false;
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init() {
    const std::string renderer = impl_->device.RendererName();
    // The name is read before the device is set up, so software_ holds its answer even when Init
    // fails. The match is case-sensitive.
    software_ = renderer.find("llvmpipe") != std::string::npos ||
                renderer.find("SwiftShader") != std::string::npos ||
                renderer.find("softpipe") != std::string::npos ||
                renderer.find("swrast") != std::string::npos;
    return impl_->device.Init(2048);
}

void GlRenderer::SetMultisampling(int samples) {
    impl_->device.SetMultisampling(samples);
}

int GlRenderer::Multisampling() const {
    return impl_->device.Multisampling();
}

void GlRenderer::SetUnlitBaseline(bool unlit) {
    impl_->unlitBaseline = unlit;
}

// Clears in both directions, so switching back on does not start from casters kept before.
void GlRenderer::SetShadowCasterCache(bool on) {
    impl_->shadowCache.enabled = on;
    impl_->shadowCache.casters.Clear();
}

int64_t GlRenderer::ShadowCacheRedraws() const {
    return impl_->shadowCache.casters.Redraws();
}

int GlRenderer::WorldWidth() const {
    return impl_->frame.viewWidth;
}

int GlRenderer::WorldHeight() const {
    return impl_->frame.viewHeight;
}

GlRenderer::ShadowCacheCounts GlRenderer::CountShadowCacheWork() const {
    const ShadowCasterCache& c = impl_->shadowCache.casters;
    // Positional: the order must follow the fields fills, shifts, additions, mends.
    return {c.Redraws(), c.Shifts(), c.Additions(), c.Mends()};
}

int GlRenderer::ShadowMapSize() const {
    return impl_->device.ShadowMapSize();
}

void GlRenderer::Render(World& world, Vec2 pixelSize, const DrawList* ui) {
    auto start = std::chrono::steady_clock::now();
    Impl& g = *impl_;
    GlDevice& device = g.device;
    device.BeginFrame();
    stats_ = {};
    FrameContext& frame = g.frame;
    // At least 1 by 1, so a minimised window's 0 by 0 still gives a valid aspect ratio below.
    frame.width = std::max(1, static_cast<int>(pixelSize.x));
    frame.height = std::max(1, static_cast<int>(pixelSize.y));
    frame.unlitBaseline = g.unlitBaseline;
    frame.scene = &g.scene;
    GatherScene(world, static_cast<float>(frame.width) / static_cast<float>(frame.height), g.scene);
    // The budget's step: the lighting of a lower quality level, the 3D pass at a lower size.
    if (budget_.QualityDrop() > 0)
        g.scene.quality =
            QualityForLevel(budget_.QualityLevel(world.GetSystem<QualitySettings>().Level()));
    // Multisampled frames ignore the budget's scale. Otherwise 0.75 turns 1920 by 1080 into 1440
    // by 810.
    const float scale = device.Multisampling() > 0 ? 1.0f : budget_.Scale();
    frame.viewWidth = frame.width;
    frame.viewHeight = frame.height;
    if (scale < 1) {
        frame.viewWidth = std::max(1, static_cast<int>(static_cast<float>(frame.width) * scale));
        frame.viewHeight = std::max(1, static_cast<int>(static_cast<float>(frame.height) * scale));
    }
    // Compares sizes, not the scale: 1 by 1 at 0.5 is clamped back to 1 by 1 and needs no scaled
    // pass.
    const bool scaled = frame.viewWidth != frame.width || frame.viewHeight != frame.height;
    device.BindTarget(frame.width, frame.height);
    if (g.scene.camera) {
        if (scaled) device.BeginScaledWorld(frame.viewWidth, frame.viewHeight);
        DrawWorld(frame, g.shadowCache, device, stats_);
        if (scaled) device.EndScaledWorld(frame.width, frame.height);
    } else
        device.ClearTarget(frame.width, frame.height, {0.62f, 0.84f, 0.96f, 1});
    // Comes after EndScaledWorld, so the UI keeps the full size.
    if (ui) UiPass(*ui, frame, device, stats_);
    device.EndFrame();
    if (device.Frame() % 120 == 0) {
        device.Evict();
        g.shadowCache.casters.Evict();
    }
    if (synchronous_) device.WaitForGpu();
    stats_.drawCalls = device.DrawCalls();
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = impl_->frame.width;
    height = impl_->frame.height;
    // The sizes are written out even when this returns false.
    if (width <= 0 || height <= 0) return false;
    return impl_->device.ReadPixels(width, height, rgba);
}

std::unique_ptr<RenderBackend> CreateGlRenderBackend() {
    auto r = std::make_unique<GlRenderer>();
    // A failed Init destroys the renderer on return, and the caller gets null.
    if (!r->Init()) return nullptr;
    return r;
}

}  // namespace platform
