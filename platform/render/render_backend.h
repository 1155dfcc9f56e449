#pragma once
// Draws one frame of a world: the sky, the world from the main camera (shadowed, fogged), the
// blended sprites and particles, then the UI draw list on top. The GL backend needs a current
// OpenGL 3.3 core context (the window host makes one); the null backend walks the same scene
// and counts what it would draw, for headless runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/draw_list.h"

namespace platform {

class World;

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int sprites = 0;
    int particles = 0;
    int uiQuads = 0;
    double cpuMilliseconds = 0;  // time spent in Render, GPU waits included when they happen
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // pixelSize is the drawable size; ui may be null.
    virtual void Render(World& world, Vec2 pixelSize, const DrawList* ui) = 0;
    const RenderStats& Stats() const { return stats_; }
    // The last rendered frame as RGBA rows, top row first; false when there is none.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) { return false; }
    virtual bool IsNull() const { return false; }
    // A rasteriser on the CPU, where every per-fragment cost shows in the frame time.
    virtual bool IsSoftware() const { return false; }

protected:
    RenderStats stats_;
};

std::unique_ptr<RenderBackend> CreateNullRenderBackend();
// Null (with a logged error) when the GL objects cannot be made.
std::unique_ptr<RenderBackend> CreateGlRenderBackend();

// Writes RGBA rows (top first) as a PNG; false and a logged error on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

// Registers MeshRenderer, SkinnedMeshRenderer, SpriteRenderer, ClothRenderer, Camera, Light,
// RenderSettings and ParticleSystem in the ComponentRegistry. Safe to call more than once.
void RegisterRenderComponents();

}  // namespace platform
