#pragma once
// One frame of the GL backend as passes over one per-frame context. The passes decide what is
// drawn, in which order and with which values; the device (gl_device.h) holds every GL call.
//
//   DrawWorld runs, in order:
//   [1] set-up        the camera, the light, the quality, the light space and its texel grid
//   [2] cull          what the camera can see, sorted by mesh and batched into instanced draws
//   [3] shadow cache  what the still casters' map needs (filled once, then shifted, mended
//                     under moved casters, added to), and which casters the frame draws itself
//                     (all of them without the cache, else the moving)
//   [4] shadow pass   the still map's parts, then the casters into the depth maps
//   [5] opaque pass   lit and shadowed, nearest batches first; the sky behind what is left
//   [6] blended pass  see-through meshes back to front, then sprites and particles
//   then, over it all, [7] the UI pass: the draw list at the window's full size. When the frame
//   budget asks, [1] to [6] draw into a smaller target stretched over the window before [7].

#include <cstddef>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_scene.h"
#include "platform/render/shadow_cache.h"

namespace platform {

class GlDevice;
class GpuProgram;
struct RenderStats;

// A run of opaque draws of one mesh and state: one instanced draw.
struct DrawBatch {
    const Mesh* mesh;
    size_t first;  // instance index
    size_t count;
    bool doubleSided;
    bool castShadows;
    float depth;              // of its nearest instance
    bool unshadowed = false;  // no shadow can reach it: drawn without the filter
};

// Light space: an orthographic box around the part of the view near the camera, snapped to
// whole shadow texels so shadows do not crawl as the camera moves.
struct LightSpace {
    Mat4 view;
    float radius = 0, texel = 0;
};

// What the still casters' map keeps from frame to frame beside the GL objects.
struct ShadowCacheState {
    ShadowCasterCache casters;
    bool enabled = true;
    // What the moving casters covered on the live map the frame before (copied back from the
    // still map next frame), and where the live map holds the still one.
    std::vector<TexelRect> liveDirty, movedCovered;
    TexelRect liveValid;
};

struct FrameContext {
    FrameScene* scene = nullptr;
    int width = 0, height = 0;          // the window's
    int viewWidth = 0, viewHeight = 0;  // the 3D pass's: smaller when the frame budget asks
    bool unlitBaseline = false;

    // [1] set-up
    Mat4 viewProj;
    const Light* light = nullptr;
    Vec3 lightDir;
    Color lightColor;
    float lightIntensity = 0;
    RenderQuality quality;
    bool shadows = false;
    int shadowSize = 0;
    float shadowDistance = 0;
    LightSpace lightSpace;
    ShadowGrid frameGrid;
    Mat4 lightVP;

    // [2] cull: the instance data of every pass, in the order the batches index it
    std::vector<float> instances;
    std::vector<DrawBatch> batches;
    std::vector<const MeshDraw*> visibleBlended;
    float lowestReceiver = 0;  // the lowest bottom of a receiver in view
    size_t blendedFirst = 0;   // the first blended instance

    // [3] shadow cache: the parts of the still map drawn this frame, each cleared first unless
    // it adds to what is there, and the texels the live map must take from it again
    struct StillPatch {
        TexelRect rect;  // drawn only inside it
        bool clear = true;
        std::vector<DrawBatch> batches;
    };
    std::vector<StillPatch> patches;
    size_t patchCount = 0;
    int shiftX = 0, shiftY = 0;  // texels the still map's content moves by first
    bool resetLive = false;      // the live map holds nothing of the still map any more
    std::vector<TexelRect> stillChanged;
    std::vector<DrawBatch> shadowBatches;
    bool fromCache = false;
    Mat4 cacheVP;
    int windowX = 0, windowY = 0;  // the frame map's corner inside the cached one

    // [5] opaque pass
    GpuProgram* litProgram = nullptr;
    GpuProgram* plainProgram = nullptr;  // without the shadow filter

    // [6] blended pass, and the UI's
    std::vector<float> quadVertices;
};

// The world from the scene's camera, every pass in order; the scene must have a camera.
void DrawWorld(FrameContext& frame, ShadowCacheState& cache, GlDevice& device, RenderStats& stats);
// [7] The UI draw list over the frame.
void UiPass(const DrawList& ui, FrameContext& frame, GlDevice& device, RenderStats& stats);

}  // namespace platform
