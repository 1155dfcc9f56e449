#pragma once
// The OpenGL 3.3 core backend. Internal to the render module; others use render_backend.h.

#include <memory>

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
    int ShadowMapSize() const { return shadowSize_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool synchronous_ = false;
    int shadowSize_ = 2048;
};

}  // namespace platform
