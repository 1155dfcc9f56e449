/*
 * A backend that draws nothing: each Render gathers the scene for the given aspect ratio and turns
 * the sizes of the result into statistics. The gathered scene is a member, so the same object is
 * handed to GatherScene every frame.
 */
#include <chrono>

#include "platform/render/render_backend.h"
#include "platform/render/render_scene.h"

namespace platform {

namespace {

// Walks the scene like the GL backend so headless runs exercise the same gathering.
class NullRenderer final : public RenderBackend {
public:
    void Render(World& world, Vec2 pixelSize, const DrawList* ui) override {
        auto start = std::chrono::steady_clock::now();
        // A zero-height target would divide by zero, so it gets a portrait 9:16 ratio instead.
        float aspect = pixelSize.y > 0 ? pixelSize.x / pixelSize.y : 9.0f / 16.0f;
        GatherScene(world, aspect, scene_);
        // Clears the previous frame's counts; drawCalls then stays 0.
        stats_ = {};
        stats_.meshInstances = static_cast<int>(scene_.opaque.size() + scene_.blended.size());
        stats_.sprites = scene_.sprites;
        stats_.particles = scene_.particles;
        stats_.uiQuads = ui ? static_cast<int>(ui->quads.size()) : 0;
        stats_.cpuMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    bool IsNull() const override { return true; }

private:
    FrameScene scene_;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend() {
    return std::make_unique<NullRenderer>();
}

}  // namespace platform
