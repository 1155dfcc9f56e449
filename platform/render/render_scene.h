#pragma once
// What one frame draws, gathered from the world without touching the GPU, so the null and GL
// backends walk the same scene.

#include <cmath>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_settings.h"
#include "platform/ui/draw_list.h"

namespace platform {

class World;
class Camera;
class Light;
struct Mesh;

struct MeshDraw {
    const Mesh* mesh = nullptr;
    Mat4 model;
    Color color;     // sRGB, straight alpha
    Color emission;  // sRGB
    float gloss = 0;
    float unlit = 0;
    float rim = 0.25f;
    bool receiveShadows = true;
    bool castShadows = true;
    bool doubleSided = false;
    bool blended = false;
    float viewDepth = 0;
    Bounds worldBounds;  // the mesh's box under the model matrix
    // What drew it (the renderer and which of its parts), to follow a caster from frame to frame.
    const void* source = nullptr;
    int part = 0;
};

// A camera-facing or world-placed textured quad, already in world space.
struct QuadDraw {
    Vec3 corners[4];  // bottom-left, bottom-right, top-right, top-left
    Color color;
    const UiTexture* texture = nullptr;  // null: white
    float viewDepth = 0;
    int order = 0;
    bool fog = true;
};

// What the quality level buys per frame. The shadow filter and the highlights are most of a
// lit fragment's cost on a software rasteriser.
struct RenderQuality {
    bool shadows = true;
    int shadowTaps = 9;  // 9 (a soft 3x3), 4 (2x2) or 1 (the hardware's own bilinear compare)
    int shadowMapSize = 2048;
    bool highlights = true;  // specular and rim light
};
// Very Low has no shadows; Low one tap and no highlights; Medium four taps on a smaller map;
// High and above the full filter.
RenderQuality QualityForLevel(int level);
// The level a software renderer starts at unless the game chose one: Medium.
inline constexpr int kSoftwareQualityLevel = 2;

struct FrameScene {
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    RenderSettings settings;
    RenderQuality quality;
    Vec3 cameraPosition;
    Vec3 cameraForward{0, 0, 1};
    Mat4 view, projection;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> blended;  // back to front
    std::vector<QuadDraw> quads;    // back to front
    int sprites = 0;
    int particles = 0;

    void Clear();
};

// Whether any of a world box can land inside the clip volume of viewProj. Conservative: a box
// near a corner of the volume may pass without showing, one that shows never fails.
bool IntersectsClipVolume(const Mat4& viewProj, const Bounds& world);

// sRGB to linear as the shaders take it; white and black, most of what meshes carry, need no
// power.
inline float LinearChannel(float v) {
    return v <= 0 ? 0 : v == 1 ? 1 : std::pow(v, 2.2f);
}
inline Vec3 LinearRgb(Color c) {
    return {LinearChannel(c.r), LinearChannel(c.g), LinearChannel(c.b)};
}

// aspect: drawable width / height.
void GatherScene(World& world, float aspect, FrameScene& out);

}  // namespace platform
