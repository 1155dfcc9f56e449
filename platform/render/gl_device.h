#pragma once
// Every OpenGL call the renderer makes: the programs, the mesh and texture caches, the instance
// and quad buffers, the shadow maps, the frame's target and the few states the passes switch.
// The passes (render_passes.h) decide what is drawn and in which order; this is how. No GL type
// leaves this header's implementation, so a port to another GL flavour changes gl_device.cpp,
// gl_api.h and the shaders' prelude, and nothing above them.
//
// Sections of gl_device.cpp:
//   [1] programs: compiling with the prelude, uniforms
//   [2] set-up and tear-down
//   [3] meshes, textures and their eviction
//   [4] instances and quads
//   [5] shadow maps: the frame's, the still casters' and the live copy
//   [6] frame states: the target, anti-aliasing, the passes' states, reading back

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/shadow_cache.h"

namespace platform {

struct RenderQuality;
struct UiTexture;

// A linked program and its uniforms' locations, looked up once each.
class GpuProgram {
public:
    void Set(const char* name, const Mat4& m);
    void Set(const char* name, Vec3 v);
    void Set(const char* name, float v);
    void SetInt(const char* name, int v);
    bool Linked() const { return id_ != 0; }

private:
    friend class GlDevice;
    int Location(const char* name);
    unsigned id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

// Which depth map the casters go into.
enum class ShadowTarget {
    Frame,  // the frame's own map, every caster drawn each frame
    Still,  // the still casters' cached map
    Live,   // the copy of the still map the frame reads, the moving casters drawn over it
};

class GlDevice {
public:
    GlDevice() = default;
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // [2] Makes the programs, buffers and the frame's shadow map; false (logged) on failure.
    bool Init(int shadowSize);
    std::string RendererName() const;

    // [1] The lit program for a quality (the shadow filter only when shadows), linked on first
    // use; null when it does not link.
    GpuProgram* Lit(const RenderQuality& quality, bool shadows);
    GpuProgram& Shadow() { return shadow_; }
    GpuProgram& Sky() { return sky_; }
    GpuProgram& WorldQuads() { return quad_; }
    GpuProgram& UiQuads(bool textured) { return textured ? uiTextured_ : uiSolid_; }
    void Use(GpuProgram& program);

    // [3] Advances the frame count the caches age by; Evict drops what went unused for long.
    void BeginFrame() {
        ++frame_;
        drawCalls_ = 0;
    }
    int64_t Frame() const { return frame_; }
    void Evict();
    int DrawCalls() const { return drawCalls_; }

    // [4] The frame's per-instance data (kInstanceFloats each), uploaded once a frame.
    static constexpr int kInstanceFloats = 28;
    void UploadInstances(const std::vector<float>& instances);
    // Draws mesh once per instance first .. first + count - 1.
    void DrawInstanced(const Mesh& mesh, size_t first, size_t count);
    // Quads as four vertices of kQuadFloats each; binds them for DrawQuads.
    static constexpr int kQuadFloats = 10;  // pos3 uv2 color4 fog1
    void UploadQuads(const std::vector<float>& vertices, size_t quads);
    void DrawQuads(size_t first, size_t count);
    void BindTexture(const UiTexture* texture);  // null: white
    void DrawFullScreenTriangle();

    // [5] The frame map's side, as the quality level last asked for.
    int ShadowMapSize() const { return shadowSize_; }
    void ResizeShadowMap(int size);
    // Sizes the still casters' maps; false when they cannot be made (there is no cache then).
    bool AllocateStillMaps(int side);
    int StillMapSide() const { return stillSide_; }
    // Depth drawing towards the light: the faces towards it, with a depth offset.
    void BeginCasters();
    // Casters go into target from now on, only inside scissor when given (a clear too).
    void TargetCasters(ShadowTarget target, bool clear, const TexelRect* scissor);
    // Copies the rectangles of the still map onto the live one.
    void CopyStillToLive(const std::vector<TexelRect>& rects);
    // Moves the still map's content by whole texels: texel (x, y) takes what (x + dx, y + dy)
    // held; what it uncovers is left for the caller to draw. The live map is stale after it.
    void ShiftStillMap(int dx, int dy);
    void EndCasters();
    void BindShadowMap(bool live);

    // [6] The frame's target, multisampled when asked for, and back onto the window's.
    void SetMultisampling(int samples);
    int Multisampling() const { return msaaSamples_; }
    void BindTarget(int width, int height);
    void ResolveTarget();
    void ClearTarget(int width, int height, Color color);
    // The 3D pass into an offscreen target of this size, then stretched over the frame's.
    void BeginScaledWorld(int width, int height);
    void EndScaledWorld(int width, int height);
    // Depth tested and written, back faces culled, no blending.
    void BeginOpaque();
    void CullBackFaces(bool cull);
    // The sky behind the world: no depth writes, no blending.
    void BeginSky();
    // Straight alpha over what is drawn, depth tested but not written.
    void BeginBlended();
    void EndBlended();
    // Screen space: no depth, blending, scissored by Clip.
    void BeginUi(int width, int height);
    void Clip(bool clipped, int x, int y, int width, int height);
    void EndUi();
    void EndFrame();
    void WaitForGpu();
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned tex = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        int format = 0;
        bool smooth = true;
        int64_t lastUsed = 0;
    };

    GpuMesh& Upload(const Mesh& mesh);
    const std::vector<Mesh::Vertex>& LinearVertices(const Mesh& mesh);
    unsigned Texture(const UiTexture* t);
    void BindInstances(size_t first);
    void QuadIndices(size_t quads);
    bool DepthTarget(unsigned& tex, unsigned& fbo, int side, bool sampled);
    void ReleaseMsaa();

    // The lit program for each shadow filter (0, 1, 4, 9 taps) with and without highlights.
    std::array<GpuProgram, 8> litVariants_;
    GpuProgram shadow_, sky_, quad_;
    GpuProgram uiTextured_, uiSolid_;  // the quad program without fog, with and without texture
    unsigned skyVao_ = 0;
    unsigned instanceVbo_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
    size_t quadIboQuads_ = 0;
    unsigned white_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 2048;
    // The still casters' map, on the frame map's grid with a margin about it, and the map the
    // frame reads while it is good: a copy of it with the moving casters drawn over.
    unsigned stillFbo_ = 0, stillTex_ = 0, liveFbo_ = 0, liveTex_ = 0;
    int stillSide_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::vector<uint8_t> expanded_;  // a one-channel image as RGBA, for its upload
    std::vector<Mesh::Vertex> uploadVertices_;
    int64_t frame_ = 0;
    int drawCalls_ = 0;

    // Anti-aliasing draws into a multisampled framebuffer resolved onto the window's, so the
    // window itself never has to be made again with another pixel format.
    int msaaSamples_ = 0;
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int msaaWidth_ = 0, msaaHeight_ = 0;
    unsigned target_ = 0;      // where the frame is drawn: the window's framebuffer or msaaFbo_
    unsigned drawTarget_ = 0;  // where the passes draw now: target_ or the scaled world's
    // The 3D pass at a lower size, stretched over the frame.
    unsigned scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
    int scaledWidth_ = 0, scaledHeight_ = 0;
};

}  // namespace platform
