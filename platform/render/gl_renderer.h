#pragma once
// The OpenGL 3.3 core backend. Internal to the render module; others use render_backend.h.

#include <cstdint>
#include <memory>

#include "platform/render/frame_budget.h"
#include "platform/render/render_backend.h"

namespace platform {

class GlRenderer final : public RenderBackend {
public:
    GlRenderer();
    ~GlRenderer() override;
    bool Init();
    void Render(World& world, Vec2 pixelSize, const DrawList* ui) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Waits for the GPU at the end of Render, so the time measured includes it (benchmarks).
    void SetSynchronous(bool s) { synchronous_ = s; }
    // Anti-aliasing samples (0: none), clamped to what the implementation offers.
    void SetMultisampling(int samples);
    int Multisampling() const;
    // Draws everything unlit and without shadows: the baseline the render benchmark sets the
    // full frame against.
    void SetUnlitBaseline(bool unlit);
    // Still shadow casters drawn once into a cached map (on by default); off draws every caster
    // each frame, the picture being the same.
    void SetShadowCasterCache(bool on);
    // How many times the still casters' map was filled (drawn whole).
    int64_t ShadowCacheRedraws() const;
    // And how often it was kept up by parts instead.
    struct ShadowCacheCounts {
        int64_t fills = 0, shifts = 0, additions = 0, mends = 0;
    };
    ShadowCacheCounts CountShadowCacheWork() const;
    // The shadow map's side in texels, as the quality level last asked for.
    int ShadowMapSize() const;
    // The frame budget the 3D pass's resolution and lighting follow; the host notes each whole
    // frame's time. Anti-aliased frames keep their full size (only the lighting steps down).
    FrameBudget& Budget() { return budget_; }
    // The size the 3D pass was last drawn at.
    int WorldWidth() const;
    int WorldHeight() const;
    // Whether the GL implementation rasterises on the CPU (llvmpipe and its kin).
    bool IsSoftware() const override { return software_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FrameBudget budget_;
    bool synchronous_ = false;
    bool software_ = false;
};

}  // namespace platform
