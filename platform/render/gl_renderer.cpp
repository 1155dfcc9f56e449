/*
 * Draws a world, and over it a UI draw list, through OpenGL. Render gathers the scene and binds a
 * target, then RenderWorld sorts and culls the draws and packs the instances of all its passes
 * into one buffer before it draws shadows, opaque meshes, sky, blended meshes and sprites in that
 * order. RenderUi follows, and ResolveTarget brings a multisampled frame to the window. Meshes and
 * textures are uploaded when first drawn, again when their version changes, and dropped after long
 * disuse. The passes share the GL state, the scratch vectors and the frame counter, so their order
 * matters. Init must succeed before Render, with a GL context current for both.
 */
#include "platform/render/gl_renderer.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/shadow_cache.h"

namespace platform {

namespace {

// A 4x4 matrix (16) and three groups of four: colour, emission with gloss, and flags. PushInstance
// writes this layout and BindInstances reads it as seven vec4 attributes, so the three change
// together.
constexpr int kInstanceFloats = 28;
constexpr int kQuadFloats = 10;  // pos3 uv2 color4 fog1
// Counted in rendered frames, not time. Render calls Evict on multiples of 120, so something last
// used in frame 100 is still there at frame 600 and goes at frame 720, when its age is 620.
constexpr int64_t kEvictAfterFrames = 600;

// prefix (the version line and defines) goes before src when given.
GLuint Compile(GLenum type, const char* src, const char* name, const char* prefix = nullptr) {
    // Returns the shader's name, or 0 after logging the compiler's message; the failed shader
    // object is already deleted then.
    GLuint s = glCreateShader(type);
    // GL joins the two strings in order. A #version line has to come before other code, so it sits
    // in the prefix, and a source used with a prefix must not carry one of its own.
    const char* parts[2] = {prefix, src};
    if (prefix)
        glShaderSource(s, 2, parts, nullptr);
    else
        glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("GlRenderer", std::string("Shader ") + name + " failed: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either result is looked at, so one failed build logs the errors
// of both. Returns 0 on failure, which the callers test for.
GLuint Link(const char* vs, const char* fs, const char* name, const char* fsPrefix = nullptr) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, fsPrefix);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it once the program holding it goes, so
    // deleting the program later is enough.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("GlRenderer", std::string("Program ") + name + " failed: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The largest stretch of a model matrix along any of its axes.
float MaxScale(const Mat4& m) {
    float most = 0;
    // Column c is where the matrix sends the unit axis c, so its length is the scale along that
    // axis whatever the rotation. A scale of (1, 3, 2) gives 3.
    for (int c = 0; c < 3; ++c)
        most = std::max(most, Vec3{m.At(0, c), m.At(1, c), m.At(2, c)}.Length());
    return most;
}

// Drops alpha and leaves the values as they are; the sky and sprite colours go to their shaders
// this way, while the lit program gets its colours through Linear.
Vec3 Rgb(Color c) {
    return {c.r, c.g, c.b};
}
// sRGB to linear as the shaders take it; white and black, most of what meshes carry, need no
// power.
float Linear(float v) {
    // Negative input gives 0, as a power of it would not be a number. Input above 1 is not
    // clamped: 0.5 becomes about 0.218 and 2 about 4.59.
    return v <= 0 ? 0 : v == 1 ? 1 : std::pow(v, 2.2f);
}
Vec3 Linear(Color c) {
    return {Linear(c.r), Linear(c.g), Linear(c.b)};
}

// A linked program with its uniform locations remembered by name. The Set calls write to whichever
// program is in use, so glUseProgram with this id has to come before them.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    // A name the linker dropped gives -1, which is remembered too; GL ignores a write to location
    // -1, so variants may lack some uniforms. The map is not emptied when id changes, so id is set
    // once, before the first lookup.
    GLint Loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
    void Set(const char* n, const Mat4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, m.m); }
    void Set(const char* n, Vec3 v) { glUniform3f(Loc(n), v.x, v.y, v.z); }
    void Set(const char* n, float a, float b, float c, float d) { glUniform4f(Loc(n), a, b, c, d); }
    void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
    void SetInt(const char* n, int v) { glUniform1i(Loc(n), v); }
};

}  // namespace

// Owns the GL objects and the scratch memory kept between frames. Its destructor calls GL, so the
// context must still be current when the renderer is destroyed.
struct GlRenderer::Impl {
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        // The mesh's version at the last upload; Upload refills the buffers when the two differ.
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        TextureFormat format = TextureFormat::RGBA8;
        bool smooth = true;
        int64_t lastUsed = 0;
    };
    // One instanced draw: a run of consecutive entries in the shared instance data with the same
    // mesh and state. The mesh is borrowed from the scene, and in the shadow passes it may be the
    // coarser twin.
    struct Batch {
        const Mesh* mesh;
        size_t first;  // instance index
        size_t count;
        bool doubleSided;
        bool castShadows;
        float depth;              // of its nearest instance
        bool unshadowed = false;  // no shadow can reach it: drawn without the filter
    };

    // The lit program for each shadow filter (0, 1, 4, 9 taps) with and without highlights.
    std::array<Program, 8> litVariants;
    Program shadow, sky, quad;
    Program uiTextured, uiSolid;  // the quad program without fog, with and without a texture
    // Has no attributes enabled, but a core profile refuses to draw without a vertex array bound.
    GLuint skyVao = 0;
    // Refilled once a frame with the instances of the main, cached shadow, shadow and blended
    // draws one after another.
    GLuint instanceVbo = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    // How many quads the index buffer covers now; it only grows.
    size_t quadIboQuads = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // The still casters' map, on the frame map's grid with a margin about it, and the map the
    // frame reads while it is good: a copy of it with the moving casters drawn over. What they
    // covered is copied back from the still map the next frame, so nothing else is copied.
    GLuint cacheFbo = 0, cacheTex = 0, liveFbo = 0, liveTex = 0;
    // Side in texels of both the still map and the live one: the frame map's size plus a margin at
    // each side.
    int cacheSide = 0;
    // The first list holds rectangles of the live map to be restored from the still map, the
    // second those the moving casters cover in the frame being built. They are swapped once the
    // copying is done.
    std::vector<TexelRect> liveDirty, movedCovered;
    TexelRect liveValid;  // where the frame's map holds the still map (or it plus the movers)
    ShadowCasterCache casterCache;
    bool useCasterCache = true;
    GLuint white = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    int64_t frame = 0;
    FrameScene scene;
    // Cleared each frame but not released, so a steady scene soon stops allocating here.
    std::vector<float> instances;
    std::vector<float> quadVerts;
    std::vector<Mesh::Vertex> uploadVertices;
    std::vector<Batch> batches, shadowBatches, cacheBatches;
    // Points into scene.blended, so that vector must not change between culling and the blended
    // pass.
    std::vector<const MeshDraw*> visibleBlended;
    // The size of the last rendered frame, which ReadPixels reads back.
    int lastWidth = 0, lastHeight = 0;
    int drawCalls = 0;

    // GL ignores the name 0 in these calls, so this also cleans up after an Init that stopped half
    // way. Textures that came with a native handle were never entered in the map and stay with
    // their owner.
    ~Impl() {
        for (auto& [id, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
        GLuint bufs[] = {instanceVbo, quadVbo, quadIbo};
        glDeleteBuffers(3, bufs);
        GLuint vaos[] = {skyVao, quadVao};
        glDeleteVertexArrays(2, vaos);
        GLuint fbos[] = {shadowFbo, cacheFbo, liveFbo};
        glDeleteFramebuffers(3, fbos);
        GLuint texs[] = {shadowTex, white, cacheTex, liveTex};
        glDeleteTextures(4, texs);
        for (Program* p : {&shadow, &sky, &quad, &uiTextured, &uiSolid})
            if (p->id) glDeleteProgram(p->id);
        for (Program& p : litVariants)
            if (p.id) glDeleteProgram(p.id);
        ReleaseMsaa();
    }

    // Returns false as soon as a needed program or the shadow framebuffer fails; what was made by
    // then is left to the destructor. The shadow size is only a start, as RenderWorld resizes the
    // map to the quality asked for.
    bool Init(int shadowSize) {
        shadow.id = Link(shaders::kShadowVertex, shaders::kShadowFragment, "shadow");
        sky.id = Link(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
        quad.id = Link(shaders::kQuadVertex, shaders::kQuadFragment, "quad",
                       "#version 330 core\n#define FOG 1\n#define TEXTURED 1\n");
        uiTextured.id = Link(shaders::kQuadVertex, shaders::kQuadFragment, "ui",
                             "#version 330 core\n#define FOG 0\n#define TEXTURED 1\n");
        uiSolid.id = Link(shaders::kQuadVertex, shaders::kQuadFragment, "ui solid",
                          "#version 330 core\n#define FOG 0\n#define TEXTURED 0\n");
        // Links one lit variant right away so that a lit shader that does not build fails here and
        // not in the first frame. The other variants are linked by Lit when a frame first needs
        // them.
        if (!Lit(QualityForLevel(kSoftwareQualityLevel), true) || !shadow.id || !sky.id ||
            !quad.id || !uiTextured.id || !uiSolid.id)
            return false;
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &instanceVbo);

        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glGenBuffers(1, &quadIbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        // Ten floats make 40 bytes a vertex, with the position at byte 0, the texture coordinates
        // at 12, the colour at 20 and the fog flag at 36.
        const GLsizei stride = kQuadFloats * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(5 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(9 * sizeof(float)));
        // The index buffer binding is part of the vertex array's state, so it is made while
        // quadVao is bound and needs no repeating at draw time.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBindVertexArray(0);

        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        // One opaque white texel, given out by Texture when there is no usable image.
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete, so the filter is set even for one texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenTextures(1, &shadowTex);
        AllocateShadowMap(shadowSize);
        // These act on shadowTex, which AllocateShadowMap has left bound.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling then returns the result of comparing a reference depth with the stored one, lit
        // where it is less or equal, instead of the depth itself. With linear filtering the
        // hardware can blend the results of neighbouring texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment, and a framebuffer whose draw or read buffer names a
        // missing one does not count as complete in GL 3.3.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Error("GlRenderer", "Shadow framebuffer is incomplete");
            return false;
        }
        return true;
    }

    // The lit program for a quality, linked on first use; null when it does not link.
    Program* Lit(const RenderQuality& quality, bool shadows) {
        // Rounds the tap count down to a variant that exists: 6 taps give index 2, the 4 tap
        // filter, and with highlights slot 2 * 2 + 1 = 5. Without shadows the slot is 0 or 1
        // whatever the quality says.
        const int taps = shadows ? quality.shadowTaps : 0;
        const int tapIndex = taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
        Program& p = litVariants[static_cast<size_t>(tapIndex * 2 + (quality.highlights ? 1 : 0))];
        // A variant that did not link keeps id 0, so the next call for it tries again.
        if (p.id) return &p;
        static constexpr int kTaps[4] = {0, 1, 4, 9};
        const std::string prefix =
            fmt::format("#version 330 core\n#define SHADOW_TAPS {}\n#define HIGHLIGHTS {}\n",
                        kTaps[tapIndex], quality.highlights ? 1 : 0);
        p.id = Link(shaders::kLitVertex, shaders::kLitFragment, "lit", prefix.c_str());
        return p.id ? &p : nullptr;
    }

    // Sizes the shadow map's storage; the texture's sampling state and framebuffer stay.
    void AllocateShadowMap(int size) {
        // The texture keeps its name, so the framebuffer attachment holds across a resize, but the
        // old depths are gone. The texture is left bound, which Init relies on.
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        shadowSizeValue = size;
    }

    // A depth texture of side texels as the depth attachment of fbo; sampled with the
    // hardware's filtered compare when it is a shadow map the frame reads.
    bool DepthTarget(GLuint& tex, GLuint& fbo, int side, bool sampled) {
        // Existing names are reused, so calling again with another side only replaces the storage.
        // Returns whether the framebuffer is complete.
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, side, side, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        // The still map is only copied from, never sampled, so it needs neither filtering nor the
        // compare mode.
        const GLint filter = sampled ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (sampled) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        if (!fbo) glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // This runs in the middle of RenderWorld, after BindTarget, so it goes back to the frame's
        // target and not to framebuffer 0.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        return complete;
    }

    // Sizes the still casters' maps; false when they cannot be made (no cache then).
    bool AllocateCasterCache(int side) {
        // The size is remembered even if the attempt fails, so asking again for the same one
        // answers at once: true with framebuffers, false without.
        if (side == cacheSide) return cacheFbo != 0;
        cacheSide = side;
        if (DepthTarget(cacheTex, cacheFbo, side, false) &&
            DepthTarget(liveTex, liveFbo, side, true))
            return true;
        Log::Warning("GlRenderer",
                     "No framebuffer for the still casters' shadows; drawing every caster each "
                     "frame");
        // Turns the cache off after a failure, so later frames draw the casters straight into the
        // frame's own map. The textures keep their names and go in the destructor.
        GLuint fbos[] = {cacheFbo, liveFbo};
        glDeleteFramebuffers(2, fbos);
        cacheFbo = liveFbo = 0;
        useCasterCache = false;
        return false;
    }

    // The texels of the cached map a box can cover under viewProj, a texel to spare each side.
    TexelRect CoveredTexels(const Mat4& viewProj, const Bounds& box) const {
        // Starts inside out, so the first corner within the map sets both ends.
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
        // The three low bits of c choose the sign on x, y and z, which gives the eight corners; 5
        // is +x, -y, +z.
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner{box.center.x + (c & 1 ? box.extents.x : -box.extents.x),
                              box.center.y + (c & 2 ? box.extents.y : -box.extents.y),
                              box.center.z + (c & 4 ? box.extents.z : -box.extents.z)};
            // The matrix is orthographic, so the transformed point needs no divide by w.
            const Vec3 ndc = viewProj.MultiplyPoint(corner);
            x0 = std::min(x0, ndc.x);
            y0 = std::min(y0, ndc.y);
            x1 = std::max(x1, ndc.x);
            y1 = std::max(y1, ndc.y);
        }
        const float side = static_cast<float>(cacheSide);
        // The high end is exclusive, as blits take it. On a side of 2048, ndc 0 falls on texel
        // 1024: as a low edge it gives 1023 and as a high edge 1026, so 1025 is the last texel
        // taken. Clamping keeps the rectangle inside the map.
        auto texel = [&](float ndc, float spare) {
            return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * side + spare)), 0,
                              cacheSide);
        };
        return {texel(x0, -1), texel(y0, -1), texel(x1, 2), texel(y1, 2)};
    }

    // The mesh's vertices with their colours made linear, as the lit shader takes them.
    const std::vector<Mesh::Vertex>& LinearVertices(const Mesh& mesh) {
        // Fills a scratch vector shared by all uploads, so the result holds only until the next
        // call. The mesh keeps its own colours, and alpha is passed on unchanged.
        uploadVertices.assign(mesh.vertices.begin(), mesh.vertices.end());
        for (Mesh::Vertex& v : uploadVertices) {
            Vec3 c = Linear(v.color);
            v.color = {c.x, c.y, c.z, v.color.a};
        }
        return uploadVertices;
    }

    // Gives the GPU copy of a mesh, keyed by its id, and marks it used in this frame. An unchanged
    // version costs one lookup, a changed one refills the buffers and an unknown id creates them.
    // The reference stays good until Evict erases the entry.
    GpuMesh& Upload(const Mesh& mesh) {
        auto it = meshes.find(mesh.id);
        if (it != meshes.end() && it->second.version == mesh.version) {
            it->second.lastUsed = frame;
            return it->second;
        }
        if (it != meshes.end()) {
            // Changed data (cloth): refill the buffers in place.
            GpuMesh& g = it->second;
            // The buffers keep their names, so the attribute pointers stored in the vertex array
            // stay right. glBufferData replaces the whole storage, so the vertex and index counts
            // may change too.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Mesh::Vertex)),
                         LinearVertices(mesh).data(), GL_DYNAMIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                         mesh.indices.data(), GL_DYNAMIC_DRAW);
            glBindVertexArray(0);
            g.count = static_cast<GLsizei>(mesh.indices.size());
            g.version = mesh.version;
            g.lastUsed = frame;
            return g;
        }
        GpuMesh g;
        g.version = mesh.version;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Mesh::Vertex)),
                     LinearVertices(mesh).data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(Mesh::Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        // The per-instance attributes advance once per instance instead of once per vertex. Only
        // the switches are set here; the pointers depend on where a batch starts, so BindInstances
        // sets them before each draw.
        for (GLuint a = 3; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh.indices.size());
        g.lastUsed = frame;
        return meshes.emplace(mesh.id, g).first->second;
    }

    // Gives the GL name to bind for a UI or sprite texture, uploading the pixels when they are new
    // or changed. A native handle is passed through without being tracked, so it is neither
    // updated nor evicted here. Callers bind the result themselves.
    GLuint Texture(const UiTexture* t) {
        if (!t) return white;
        if (t->nativeHandle) return t->nativeHandle;
        if (t->width <= 0 || t->height <= 0) return white;
        size_t bpp = t->format == TextureFormat::A8 ? 1 : 4;
        // GL would read past the end of too short a pixel array. A 16 by 16 image needs 1024 bytes
        // as RGBA8 and 256 as A8; with fewer the white texel is used.
        if (t->pixels.size() < static_cast<size_t>(t->width) * t->height * bpp) return white;
        GpuTexture& g = textures[t->id];
        g.lastUsed = frame;
        if (g.tex && g.version == t->version) return g.tex;
        bool fresh = !g.tex;
        if (fresh) glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        // Rows are packed without padding. GL's default of 4 would expect 8 bytes for each row of
        // an A8 image 5 texels wide and shear it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLenum fmt = t->format == TextureFormat::A8 ? GL_RED : GL_RGBA;
        GLenum internal = t->format == TextureFormat::A8 ? GL_R8 : GL_RGBA8;
        // New storage is needed only when the size or format changes; otherwise the pixels are
        // replaced inside the old one.
        if (fresh || g.width != t->width || g.height != t->height || g.format != t->format) {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t->width, t->height, 0,
                         fmt, GL_UNSIGNED_BYTE, t->pixels.data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, fmt, GL_UNSIGNED_BYTE,
                            t->pixels.data());
        }
        GLint filter = t->smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (t->format == TextureFormat::A8) {
            // The single channel is stored in red but read as alpha with white in the colours, so
            // a shader can treat such a texture like an RGBA one.
            GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        g.version = t->version;
        g.width = t->width;
        g.height = t->height;
        g.format = t->format;
        return g.tex;
    }

    // Frees the GPU copies that no draw has asked for lately. Nothing is lost, as Upload and
    // Texture rebuild them from the source data at the next use. Render calls this after drawing,
    // when no reference into the maps is held.
    void Evict() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        casterCache.Evict();
    }

    // Writes 28 floats: the matrix for attributes 3 to 6, the colour for 7, emission and gloss for
    // 8, and unlit, rim and shadow flags with one float of padding for 9. Alpha and gloss are not
    // colours and skip the conversion to linear.
    static void PushInstance(std::vector<float>& out, const MeshDraw& d) {
        out.insert(out.end(), d.model.m, d.model.m + 16);
        const Vec3 color = Linear(d.color), emission = Linear(d.emission);
        out.insert(out.end(), {color.x, color.y, color.z, d.color.a});
        out.insert(out.end(), {emission.x, emission.y, emission.z, d.gloss});
        out.insert(out.end(), {d.unlit, d.rim, d.receiveShadows ? 1.0f : 0.0f, 0.0f});
    }

    // Points attributes 3 to 9 of the bound vertex array at instance number first, so the mesh's
    // array must be bound already. GL 3.3 has no base instance for draws, hence the offset:
    // instance 10 starts at byte 10 * 28 * 4 = 1120, and its colour, after the matrix, at 1184.
    void BindInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        const size_t base = first * kInstanceFloats * sizeof(float);
        const int sizes[7] = {4, 4, 4, 4, 4, 4, 4};
        size_t offset = 0;
        for (GLuint a = 3; a <= 9; ++a) {
            glVertexAttribPointer(a, sizes[a - 3], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offset));
            offset += 4 * sizeof(float);
        }
    }

    // Appends the sorted opaque draws to the instance data, one batch per run of the same mesh
    // and state; pick gives the mesh to draw each with (given the draw and its index), null to
    // leave it out.
    template <typename Pick>
    void BuildBatches(std::vector<Batch>& out, const Pick& pick) {
        BuildBatches(out, pick, [](const MeshDraw&) { return false; });
    }
    // The same, with draws that unshadowed picks kept in batches of their own.
    template <typename Pick, typename Unshadowed>
    void BuildBatches(std::vector<Batch>& out, const Pick& pick, const Unshadowed& unshadowed) {
        // Only the batch list is cleared. The instances are appended to what earlier passes wrote,
        // so each batch holds an index into the whole frame's data.
        out.clear();
        for (size_t i = 0; i < scene.opaque.size(); ++i) {
            const MeshDraw& d = scene.opaque[i];
            const Mesh* mesh = pick(d, i);
            // A draw left out adds no instance, so the kept ones on both sides of it stay next to
            // each other and can still share a batch.
            if (!mesh) continue;
            const size_t at = instances.size() / kInstanceFloats;
            PushInstance(instances, d);
            const bool plain = unshadowed(d);
            // Compares with the last batch only, which is why the draws are sorted by mesh and
            // state. Five draws of one mesh of which only the third is unshadowed give three
            // batches, of 2, 1 and 2. The mesh compared is the picked one, so full and coarse
            // versions do not mix.
            if (!out.empty() && out.back().mesh == mesh &&
                out.back().doubleSided == d.doubleSided &&
                out.back().castShadows == d.castShadows && out.back().unshadowed == plain) {
                ++out.back().count;
            } else {
                // The depth of the first instance is the smallest of the run, as the draws are
                // sorted front to back within the same mesh and state.
                out.push_back({mesh, at, 1, d.doubleSided, d.castShadows, d.viewDepth, plain});
            }
        }
    }

    // Needs the program and render state set and the frame's instances uploaded. The array is
    // bound after Upload, which leaves none bound when it has to fill buffers.
    void DrawBatch(const Batch& b) {
        GpuMesh& g = Upload(*b.mesh);
        glBindVertexArray(g.vao);
        BindInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++drawCalls;
    }

    // Light space: an orthographic box around the part of the view near the camera, snapped to
    // whole shadow texels so shadows do not crawl as the camera moves.
    struct LightSpace {
        Mat4 view;
        // Half the width of the box, and the size of one shadow texel, both in world units.
        float radius = 0, texel = 0;
    };
    // The box is as wide as the shadow distance: at 40 units and 2048 texels the radius is 20 and
    // a texel about 0.0195.
    static LightSpace LightSpaceFor(Vec3 lightDir, float distance, int size) {
        LightSpace ls;
        ls.radius = distance * 0.5f;
        ls.texel = 2 * ls.radius / static_cast<float>(size);
        // With the light nearly straight up or down the usual up vector is almost parallel to it
        // and fixes no rotation, so forward is used.
        Quat rot = Quat::LookRotation(lightDir,
                                      std::abs(lightDir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
        // Only a rotation, with no camera position in it: the texel grid stays put in the world
        // while the camera moves, and a map drawn earlier still lines up.
        ls.view = Mat4::TRS({}, rot, Vec3::One()).Inverse();
        return ls;
    }
    ShadowGrid FrameGrid(const LightSpace& ls, Vec3 lightDir, float distance, int size) const {
        ShadowGrid g;
        g.lightDir = lightDir;
        g.distance = distance;
        g.size = size;
        // The box is centred one radius ahead of the camera, so along the line of sight it spans
        // from the camera to the shadow distance.
        Vec3 lc = ls.view.MultiplyPoint(scene.cameraPosition + scene.cameraForward * ls.radius);
        // Floor and not a cast, which would round towards zero and make the cell around the origin
        // twice as wide: -0.3 has to give -1. The depth is kept as it is.
        g.x = static_cast<int64_t>(std::floor(lc.x / ls.texel));
        g.y = static_cast<int64_t>(std::floor(lc.y / ls.texel));
        g.depth = lc.z;
        return g;
    }
    // The box centred on grid texel (x, y), half wide either way, its depth range about depth.
    static Mat4 GridViewProj(const LightSpace& ls, int64_t x, int64_t y, float depth, float half) {
        // A centre at a whole number of texels moves the box in whole texel steps; the same x, y
        // and depth give the same matrix under the same light.
        const float cx = static_cast<float>(x) * ls.texel, cy = static_cast<float>(y) * ls.texel;
        // Casters further than this from the centre depth, along the light either way, fall
        // outside the volume.
        const float range = 120;
        return Mat4::Orthographic(cx - half, cx + half, cy - half, cy + half, depth - range,
                                  depth + range) *
               ls.view;
    }

    void QuadIndices(size_t quads) {
        if (quads <= quadIboQuads) return;
        // At least doubles, so a slowly growing count does not rebuild the buffer each frame:
        // covering 100 quads and asked for 101, it goes to 200. The indices are the same for any
        // content, so they are never rewritten otherwise.
        size_t n = std::max(quads, quadIboQuads * 2);
        std::vector<uint32_t> idx;
        idx.reserve(n * 6);
        for (uint32_t q = 0; q < n; ++q) {
            uint32_t b = q * 4;
            // Two triangles share the diagonal from corner 0 to corner 2: 0 1 2 and 0 2 3, then 4
            // 5 6 and 4 6 7 for the next quad.
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        // The vertex array has to be bound for the index buffer to belong to it. It is unbound
        // again below, so callers bind quadVao after this call.
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        quadIboQuads = n;
    }

    // Sends quadVerts, which the sprites and the UI fill in turn; each uploads and draws its own
    // before the other refills it.
    void UploadQuads() {
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVerts.size() * sizeof(float)),
                     quadVerts.data(), GL_STREAM_DRAW);
    }

    // Both arguments count quads: a start of 3 skips 3 * 6 indices, 72 bytes. Needs quadVao bound
    // and QuadIndices called for enough quads. An empty range adds no draw call.
    void DrawQuadRange(size_t first, size_t count) {
        if (!count) return;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
        ++drawCalls;
    }

    // Works in two halves: first the CPU sorts, culls and batches the draws of all passes, then
    // one upload serves the GL passes. Needs a camera in the scene and the frame's target bound.
    void RenderWorld(int width, int height, RenderStats& stats) {
        const RenderSettings& rs = scene.settings;
        const Camera* cam = scene.camera;
        Mat4 viewProj = scene.projection * scene.view;
        const Light* light = scene.light;
        // Without a light a fixed direction keeps the shader's vectors valid, while the zero
        // intensity below leaves only the ambient light.
        Vec3 lightDir = light ? light->Direction() : Vec3{0.3f, -0.8f, 0.5f}.Normalized();
        Color lc = light ? light->color : Color::White();
        float li = light ? light->intensity : 0.0f;
        const RenderQuality& quality = scene.quality;
        bool shadows = light && light->shadows && quality.shadows && !unlitBaseline;
        // Must come before shadowSizeValue is read below, as the texel size, the grid and the
        // matrices derive from it.
        if (shadows && quality.shadowMapSize != shadowSizeValue)
            AllocateShadowMap(quality.shadowMapSize);

        // Instances: opaque grouped by mesh so each kind is one draw.
        std::sort(scene.opaque.begin(), scene.opaque.end(),
                  [](const MeshDraw& a, const MeshDraw& b) {
                      // The pointer order means nothing in itself; it only brings equal meshes
                      // together. This sort has to precede casterCache.Track, whose answers are
                      // asked for by index in this vector.
                      if (a.mesh != b.mesh) return a.mesh < b.mesh;
                      if (a.doubleSided != b.doubleSided) return a.doubleSided < b.doubleSided;
                      if (a.castShadows != b.castShadows) return a.castShadows > b.castShadows;
                      // Front to back inside a draw helps early depth rejection.
                      return a.viewDepth < b.viewDepth;
                  });
        const int shadowSize = shadowSizeValue;
        float shadowDistance = light ? light->shadowDistance : 40.0f;
        const LightSpace lightSpace = LightSpaceFor(lightDir, shadowDistance, shadowSize);
        const ShadowGrid frameGrid = FrameGrid(lightSpace, lightDir, shadowDistance, shadowSize);
        // The window of a map drawn for this frame alone; it is replaced further down when a
        // cached map sets the depth range.
        Mat4 lightVP =
            GridViewProj(lightSpace, frameGrid.x, frameGrid.y, frameGrid.depth, lightSpace.radius);
        // What lies outside a pass's volume cannot put a pixel in it; on a software rasteriser
        // every triangle sent costs its vertices and its set-up even when clipped away.
        instances.clear();
        // Lowered by seen as the main pass is culled, so that must run before the casters are
        // tested. If no visible draw receives shadows it stays at the maximum, and a caster's box
        // is then not swept at all.
        float lowestReceiver = std::numeric_limits<float>::max();
        auto seen = [&](const MeshDraw& d) {
            if (!IntersectsClipVolume(viewProj, d.worldBounds)) return false;
            if (d.receiveShadows) lowestReceiver = std::min(lowestReceiver, d.worldBounds.Min().y);
            return true;
        };
        // A receiver wholly beyond the shadow distance (where shadows have faded out), one that
        // receives none or an unlit one shows no shadow: on a software rasteriser the filter
        // is paid by every fragment of the program, so those draw without it.
        auto unshadowed = [&](const MeshDraw& d) {
            if (!d.receiveShadows || d.unlit > 0.5f) return true;
            // The distance from the camera to the nearest point of the box, taken per axis and
            // zero where the camera is within its span. A box centred 50 away along x with an
            // extent of 5 has a gap of 45, beyond a shadow distance of 40.
            const Vec3 gap =
                Vec3::Max(Vec3{std::abs(scene.cameraPosition.x - d.worldBounds.center.x),
                               std::abs(scene.cameraPosition.y - d.worldBounds.center.y),
                               std::abs(scene.cameraPosition.z - d.worldBounds.center.z)} -
                              d.worldBounds.extents,
                          Vec3{});
            return gap.Length() > shadowDistance * 1.001f;
        };
        BuildBatches(
            batches, [&](const MeshDraw& d, size_t) { return seen(d) ? d.mesh : nullptr; },
            unshadowed);
        visibleBlended.clear();
        // Keeps the order of scene.blended, and lets blended receivers lower the height that
        // casters are tested against.
        for (const MeshDraw& d : scene.blended)
            if (seen(d)) visibleBlended.push_back(&d);
        shadowBatches.clear();
        cacheBatches.clear();
        bool redrawCache = false, fromCache = false;
        Mat4 cacheVP;
        if (shadows) {
            // A caster matters only if its shadow can land in view: on a receiver, so no lower
            // than the lowest one seen, and short of the shadow distance, where shadows have
            // faded out. Its box swept down the light to that height must meet the view, with
            // the reach of the filter and the normal offset to spare.
            const float texel = shadowDistance / static_cast<float>(shadowSize);
            // The camera's view cut off at the shadow distance. The near plane is held to half
            // that distance, so it stays in front of the far one even for a camera with a distant
            // near clip.
            const Mat4 shadowedView =
                Mat4::Perspective(cam->fieldOfView, static_cast<float>(width) / height,
                                  std::min(cam->nearClip, shadowDistance * 0.5f),
                                  std::min(cam->farClip, shadowDistance)) *
                scene.view;
            // Under a light close to level or from below, the way down to the lowest receiver
            // grows without limit or never ends, so the casters are kept without the test.
            const bool sweepable = -lightDir.y > 0.1f;
            auto shadowReachesView = [&](const Bounds& box) {
                if (!sweepable) return true;
                // How far along the light the top of the box travels to the lowest receiver. A top
                // at 5 over ground at 0 with a light direction of y = -0.8 gives 5 / 0.8 = 6.25.
                const float drop = std::max(0.0f, box.Max().y - lowestReceiver) / -lightDir.y;
                Bounds swept = box;
                swept.Encapsulate(Bounds{box.center + lightDir * drop, box.extents});
                swept.extents = swept.extents + Vec3::One() * (6 * texel);
                return IntersectsClipVolume(shadowedView, swept);
            };
            // A shadow texel is wider than a curved shape's finer segments: its coarser twin
            // casts the same shadow for a fraction of the triangles, unless it is large enough
            // for its facets to reach half a texel.
            const float halfTexel = 0.5f * texel;
            // The twin's error is in the mesh's own units, so it is scaled to the world first.
            // With a half texel of 0.0098, an error of 0.004 passes at scale 2 (0.008) but not at
            // scale 3 (0.012), where the full mesh is cast.
            auto shadowMesh = [&](const MeshDraw& d) {
                if (d.mesh->coarse && d.mesh->coarseError * MaxScale(d.model) < halfTexel)
                    return d.mesh->coarse.get();
                return d.mesh;
            };
            // Casters that keep still are drawn once into the cached map; the frame copies its
            // window out of it and draws only the rest over it.
            const bool cacheOn = useCasterCache;
            if (cacheOn) {
                // Takes the draws in their sorted order; the indices given to IsStill, IsCached
                // and Add below refer to it, so scene.opaque must not be reordered until the
                // shadow batches are built.
                casterCache.Track(scene.opaque);
                casterCache.SetGrid(frameGrid);
                // Triangles of still casters in the light's box that the cached map does not hold
                // yet, and which are therefore drawn again each frame they are in view.
                // NeedsRedraw weighs them along with the grid.
                size_t stillTriangles = 0;
                for (size_t i = 0; i < scene.opaque.size(); ++i) {
                    const MeshDraw& d = scene.opaque[i];
                    if (d.castShadows && casterCache.IsStill(i) && !casterCache.IsCached(i) &&
                        IntersectsClipVolume(lightVP, d.worldBounds))
                        stillTriangles += d.mesh->indices.size() / 3;
                }
                const int margin = ShadowCasterCache::MarginFor(shadowSize);
                // The maps are sized only once a redraw is wanted. If they cannot be made, the
                // redraw is skipped.
                if (casterCache.NeedsRedraw(frameGrid, stillTriangles) &&
                    AllocateCasterCache(shadowSize + 2 * margin)) {
                    casterCache.Redraw(frameGrid);
                    // The margin widens the box and the map alike, so texels keep their size. At
                    // distance 40 and 2048 texels, a margin of 256 gives a half width of 20 + 5 =
                    // 25 and a side of 2560, still 0.0195 a texel.
                    cacheVP = GridViewProj(lightSpace, frameGrid.x, frameGrid.y, frameGrid.depth,
                                           lightSpace.radius + static_cast<float>(margin) * texel);
                    BuildBatches(cacheBatches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
                        // Tested against the whole cached map and not against the camera's view,
                        // because later frames with other views read the same map.
                        if (!d.castShadows || !casterCache.IsStill(i) ||
                            !IntersectsClipVolume(cacheVP, d.worldBounds))
                            return nullptr;
                        // Recorded as held by the map, so the shadow pass below leaves this caster
                        // out.
                        casterCache.Add(i);
                        return shadowMesh(d);
                    });
                    redrawCache = casterCache.Valid();
                }
                // The frame's depths must be the cached map's to draw over it.
                if (casterCache.Valid())
                    lightVP = GridViewProj(lightSpace, frameGrid.x, frameGrid.y,
                                           casterCache.Grid().depth, lightSpace.radius);
            }
            fromCache = cacheOn && casterCache.Valid();
            if (fromCache) {
                const ShadowGrid& cg = casterCache.Grid();
                // Built from the grid the map was drawn on, which in a frame without a redraw is
                // not the frame's own.
                cacheVP = GridViewProj(
                    lightSpace, cg.x, cg.y, cg.depth,
                    lightSpace.radius + static_cast<float>(casterCache.Margin()) * texel);
            }
            movedCovered.clear();
            BuildBatches(shadowBatches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
                // Leaves out what the cached map already holds, what misses the light's box and
                // what cannot throw a shadow into view. Without a good cached map the still
                // casters are drawn here as well.
                if (!d.castShadows || (fromCache && casterCache.IsCached(i)) ||
                    !IntersectsClipVolume(lightVP, d.worldBounds) ||
                    !shadowReachesView(d.worldBounds))
                    return nullptr;
                // Notes where this caster will mark the live map, so that the next frame can
                // restore those texels.
                if (fromCache) CoverTexels(movedCovered, CoveredTexels(cacheVP, d.worldBounds));
                return shadowMesh(d);
            });
        }
        // Nearest batches first, so large far surfaces (water, ground) are mostly rejected.
        std::stable_sort(batches.begin(), batches.end(),
                         [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
        // The blended draws go last and unbatched: number i is instance blendedFirst + i. They
        // must be in before the upload below, after which nothing may be appended for this frame.
        const size_t blendedFirst = instances.size() / kInstanceFloats;
        for (const MeshDraw* d : visibleBlended) PushInstance(instances, *d);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)),
                     instances.data(), GL_STREAM_DRAW);
        // Counts the draws gathered, before any culling.
        stats.meshInstances = static_cast<int>(scene.opaque.size() + scene.blended.size());

        if (shadows) {
            glEnable(GL_DEPTH_TEST);
            // The mask governs clears as well as draws, so it has to be on before the depth is
            // cleared.
            glDepthMask(GL_TRUE);
            // Only the faces towards the light: on a closed mesh they are the nearest to it, so
            // the map is the same and the faces behind cost nothing to fill.
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            // Pushes the stored depths a little away from the light, more on steep slopes. The lit
            // faces are the very ones in the map, and without the offset they would shadow
            // themselves in patches.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(shadow.id);
            auto drawCasters = [&](const std::vector<Batch>& list) {
                for (const Batch& b : list) {
                    if (b.doubleSided)
                        glDisable(GL_CULL_FACE);
                    else
                        glEnable(GL_CULL_FACE);
                    DrawBatch(b);
                }
            };
            if (fromCache) {
                // Still and moving casters both use the cached map's matrix, so their texels line
                // up in the live map.
                shadow.Set("uLightViewProj", cacheVP);
                if (redrawCache) {
                    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
                    glViewport(0, 0, cacheSide, cacheSide);
                    glClear(GL_DEPTH_BUFFER_BIT);
                    drawCasters(cacheBatches);
                    // A new still map makes the whole live map stale. With the valid area empty,
                    // the copy below takes the full window, so the old list of rectangles is not
                    // needed.
                    liveDirty.clear();
                    liveValid = {};
                }
                // Back to the still casters wherever the moving ones were drawn last frame, and
                // the still map copied in where the frame's window (and its filter's reach) moved
                // onto texels not copied yet: a few rows or columns as the camera goes on.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, liveFbo);
                // Where the frame's window begins inside the cached map, in texels.
                const int ox = casterCache.OffsetX(frameGrid), oy = casterCache.OffsetY(frameGrid);
                const int reach = 4;
                const TexelRect window{std::max(0, ox - reach), std::max(0, oy - reach),
                                       std::min(cacheSide, ox + shadowSize + reach),
                                       std::min(cacheSide, oy + shadowSize + reach)};
                // Adds only what the window covers beyond last frame's. Texels that leave the
                // window are forgotten, and are copied again should it come back.
                for (const TexelRect& r : TexelsMissing(window, liveValid)) liveDirty.push_back(r);
                liveValid = window;
                // The two maps have the same size and depth format, so the coordinates match and
                // the copy is exact; GL allows depth blits only with nearest filtering.
                for (const TexelRect& r : liveDirty)
                    if (!r.Empty())
                        glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1,
                                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                // This frame's moving casters become the next frame's rectangles to restore. It
                // has to follow the copying, which still needs the old list.
                liveDirty.swap(movedCovered);
                // The live map is not cleared: it already holds the still casters, and the depth
                // test merges the moving ones into it.
                glBindFramebuffer(GL_FRAMEBUFFER, liveFbo);
                glViewport(0, 0, cacheSide, cacheSide);
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
                glViewport(0, 0, shadowSize, shadowSize);
                glClear(GL_DEPTH_BUFFER_BIT);
                shadow.Set("uLightViewProj", lightVP);
            }
            drawCasters(shadowBatches);
            glDisable(GL_POLYGON_OFFSET_FILL);
            // Back to the window's framebuffer or the multisampled one, whichever BindTarget
            // chose.
            glBindFramebuffer(GL_FRAMEBUFFER, target);
        }

        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearColor(cam->skyHorizon.r, cam->skyHorizon.g, cam->skyHorizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        // Opaque.
        glEnable(GL_DEPTH_TEST);
        // Equal depths must pass, or the sky at the far plane would fail against the cleared depth
        // of 1.
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        Program* litProgram = Lit(quality, shadows);
        // Without shadows both pointers name the same variant, and the batches then never switch
        // programs.
        Program* plainProgram = shadows ? Lit(quality, false) : litProgram;
        if (!litProgram || !plainProgram) return;
        // Uniforms belong to a program, so both need the full set. The shadowed one comes last and
        // stays in use, as the draw loop below expects.
        for (Program* program : {plainProgram, litProgram}) {
            Program& lit = *program;
            glUseProgram(lit.id);
            lit.Set("uViewProj", viewProj);
            lit.Set("uLightViewProj", lightVP);
            // Two shadow texels in world units, about 0.039 at distance 40 and 2048 texels, so the
            // offset follows the map's resolution.
            lit.Set("uNormalOffset", 2.0f * shadowDistance / static_cast<float>(shadowSize));
            lit.Set("uLightDir", lightDir);
            lit.Set("uLightColor", Linear(lc) * li);
            lit.Set("uAmbientSky", Linear(rs.ambientSky) * rs.ambientIntensity);
            lit.Set("uAmbientGround", Linear(rs.ambientGround) * rs.ambientIntensity);
            lit.Set("uCameraPos", scene.cameraPosition);
            lit.Set("uFogColor", Linear(rs.fogColor));
            lit.Set("uFogParams", Vec3{rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f});
            // The frame's map is a window of the cached one when that is good: same texels.
            const int readSide = fromCache ? cacheSide : shadowSize;
            const float toRead = 1.0f / static_cast<float>(readSide);
            lit.Set("uShadowParams",
                    Vec3{light ? light->shadowStrength : 0.0f, toRead, shadowDistance});
            // The size and start of the frame's window as fractions of the map read. A 2048 window
            // starting at texel 256 of a 2560 map gives 0.8, 0.1 and 0.1; the frame's own map
            // gives 1, 0 and 0.
            lit.Set(
                "uShadowWindow",
                Vec3{static_cast<float>(shadowSize) * toRead,
                     fromCache ? static_cast<float>(casterCache.OffsetX(frameGrid)) * toRead : 0.0f,
                     fromCache ? static_cast<float>(casterCache.OffsetY(frameGrid)) * toRead
                               : 0.0f});
            lit.Set("uUnlit", unlitBaseline ? 1.0f : 0.0f);
            lit.SetInt("uShadowMap", 0);
        }
        glActiveTexture(GL_TEXTURE0);
        // A depth texture is bound even with shadows off, when it is simply the frame's own map.
        glBindTexture(GL_TEXTURE_2D, fromCache ? liveTex : shadowTex);
        Program* inUse = litProgram;
        for (const Batch& b : batches) {
            Program* wanted = b.unshadowed ? plainProgram : litProgram;
            // Sorting by depth mixes the two kinds of batch, so the program is changed only where
            // the kind does.
            if (wanted != inUse) glUseProgram((inUse = wanted)->id);
            if (b.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            DrawBatch(b);
        }

        // The sky after the opaque world, at the far plane behind it, so only the pixels the
        // world leaves uncovered pay its gradient (the play camera looks down: most are covered).
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glUseProgram(sky.id);
        Mat4 skyView = scene.view;
        // Takes the camera's position out of the view, so the inverse turns screen points into
        // pure directions and the sky does not shift as the camera moves.
        skyView.At(0, 3) = skyView.At(1, 3) = skyView.At(2, 3) = 0;
        sky.Set("uInvViewProj", (scene.projection * skyView).Inverse());
        sky.Set("uTop", Rgb(cam->skyTop));
        sky.Set("uHorizon", Rgb(cam->skyHorizon));
        sky.Set("uBottom", Rgb(cam->skyBottom));
        sky.Set("uSunDir", -lightDir);
        sky.Set("uSunColor", Rgb(lc) * li);
        glBindVertexArray(skyVao);
        // Three vertices without any buffer: the vertex shader has to make their positions itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;

        // Blended meshes, back to front, lit as the opaque ones (the sky's program is bound).
        glUseProgram(litProgram->id);
        glEnable(GL_BLEND);
        // Colour mixes by the source alpha, while alpha adds up as coverage: 0.5 over 0.5 gives
        // 0.75 and not the 0.5 that the colour factors would leave.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against the opaque depth but do not write their own, so one
        // cannot cut holes in another drawn after it.
        glDepthMask(GL_FALSE);
        for (size_t i = 0; i < visibleBlended.size(); ++i) {
            const MeshDraw& d = *visibleBlended[i];
            if (d.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // Drawn one by one, since merging by mesh would break the order from back to front.
            // They use the shadowed program even where an opaque draw would go without the filter.
            DrawBatch({d.mesh, blendedFirst + i, 1, d.doubleSided, false, d.viewDepth});
        }
        glDisable(GL_CULL_FACE);

        // Sprites and particles.
        if (!scene.quads.empty()) {
            quadVerts.clear();
            for (const QuadDraw& q : scene.quads) {
                // The first row of the image has v = 0, so it ends up at corners 2 and 3 of the
                // quad.
                const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                for (int k = 0; k < 4; ++k) {
                    Vec3 p = q.corners[k];
                    quadVerts.insert(quadVerts.end(),
                                     {p.x, p.y, p.z, uv[k][0], uv[k][1], q.color.r, q.color.g,
                                      q.color.b, q.color.a, q.fog ? 1.0f : 0.0f});
                }
            }
            // Comes before the bind, because growing the index buffer leaves no vertex array
            // bound.
            QuadIndices(scene.quads.size());
            glBindVertexArray(quadVao);
            UploadQuads();
            glUseProgram(quad.id);
            quad.Set("uViewProj", viewProj);
            quad.Set("uCameraPos", scene.cameraPosition);
            quad.Set("uFogColor", Rgb(rs.fogColor));
            quad.Set("uFogParams", Vec3{rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f});
            quad.SetInt("uTexture", 0);
            size_t runStart = 0;
            // Goes one step past the end to flush the last run. Textures A, A, B draw quads 0 to 1
            // at i = 2 and quad 2 at i = 3. Only neighbours are joined, so the blending order
            // stays.
            for (size_t i = 1; i <= scene.quads.size(); ++i) {
                if (i < scene.quads.size() &&
                    scene.quads[i].texture == scene.quads[runStart].texture)
                    continue;
                glBindTexture(GL_TEXTURE_2D, Texture(scene.quads[runStart].texture));
                DrawQuadRange(runStart, i - runStart);
                runStart = i;
            }
        }
        glDepthMask(GL_TRUE);
        stats.sprites = scene.sprites;
        stats.particles = scene.particles;
    }

    // Draws the UI over whatever the target holds, in list order. An empty list returns before any
    // GL state is touched.
    void RenderUi(const DrawList& ui, int width, int height, RenderStats& stats) {
        if (ui.quads.empty()) return;
        Vec2 size = ui.screenSize;
        // Without a usable size in the list, one UI unit is one pixel.
        if (size.x <= 0 || size.y <= 0)
            size = {static_cast<float>(width), static_cast<float>(height)};
        quadVerts.clear();
        for (const UiQuad& q : ui.quads)
            for (const UiVertex& v : q.v)
                quadVerts.insert(quadVerts.end(), {v.position.x, v.position.y, 0, v.uv.x, v.uv.y,
                                                   v.color.r, v.color.g, v.color.b, v.color.a, 0});
        QuadIndices(ui.quads.size());
        glViewport(0, 0, width, height);
        // With no depth test a later quad covers an earlier one, so the list's order is the
        // stacking order.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(quadVao);
        UploadQuads();
        // The origin is the bottom left corner with y going up, the same as for the scissor
        // rectangle below.
        const Mat4 ortho = Mat4::Orthographic(0, size.x, 0, size.y, -1, 1);
        // The textured program comes last and stays in use, which is what inUse starts from.
        for (Program* p : {&uiSolid, &uiTextured}) {
            glUseProgram(p->id);
            p->Set("uViewProj", ortho);
            p->SetInt("uTexture", 0);
        }
        GLuint inUse = uiTextured.id;
        glActiveTexture(GL_TEXTURE0);
        // Pixels per UI unit: a 1280 wide layout on a 2560 pixel target gives 2.
        const float sx = static_cast<float>(width) / size.x;
        const float sy = static_cast<float>(height) / size.y;
        // The clip rectangles are compared only when both quads are clipped, so leftover values in
        // unclipped ones do not split a run.
        auto sameState = [](const UiQuad& a, const UiQuad& b) {
            if (a.texture != b.texture || a.clipped != b.clipped) return false;
            return !a.clipped || a.clip == b.clip;
        };
        size_t runStart = 0;
        for (size_t i = 1; i <= ui.quads.size(); ++i) {
            if (i < ui.quads.size() && sameState(ui.quads[i], ui.quads[runStart])) continue;
            const UiQuad& q = ui.quads[runStart];
            if (q.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // GL takes the scissor in target pixels, so the clip is scaled up from UI units.
                glScissor(static_cast<GLint>(std::floor(q.clip.x * sx)),
                          static_cast<GLint>(std::floor(q.clip.y * sy)),
                          static_cast<GLsizei>(std::ceil(q.clip.width * sx)),
                          static_cast<GLsizei>(std::ceil(q.clip.height * sy)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            const GLuint program = q.texture ? uiTextured.id : uiSolid.id;
            if (program != inUse) glUseProgram(inUse = program);
            if (q.texture) glBindTexture(GL_TEXTURE_2D, Texture(q.texture.get()));
            DrawQuadRange(runStart, i - runStart);
            runStart = i;
        }
        // Left on, it would also cut the resolve blit and the next frame's clears.
        glDisable(GL_SCISSOR_TEST);
        stats.uiQuads = static_cast<int>(ui.quads.size());
    }

    // The side of shadowTex as last allocated; RenderWorld compares it with the quality's size to
    // know when to resize.
    int shadowSizeValue = 2048;
    bool unlitBaseline = false;

    // Anti-aliasing draws into a multisampled framebuffer resolved onto the window's, so the
    // window itself never has to be made again with another pixel format.
    int msaaSamples = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    // The size the multisampled buffers were made for, zero when there are none, which makes
    // BindTarget build them.
    int msaaWidth = 0, msaaHeight = 0;
    GLuint target = 0;  // where the frame is drawn: the window's framebuffer or msaaFbo

    // May be called with nothing allocated. Colour and depth are made together, so testing one
    // covers both. The sample count is kept, so the next BindTarget makes the buffers anew.
    void ReleaseMsaa() {
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        GLuint rbs[] = {msaaColor, msaaDepth};
        if (msaaColor) glDeleteRenderbuffers(2, rbs);
        msaaFbo = msaaColor = msaaDepth = 0;
        msaaWidth = msaaHeight = 0;
    }

    // Binds the frame's target, making the multisampled one at this size when asked for.
    void BindTarget(int width, int height) {
        target = 0;
        // Only a change of size is looked for here. A new sample count works too, because
        // SetMultisampling releases the buffers and so zeroes the size.
        if (msaaSamples > 0 && (width != msaaWidth || height != msaaHeight)) {
            ReleaseMsaa();
            glGenFramebuffers(1, &msaaFbo);
            glGenRenderbuffers(1, &msaaColor);
            glGenRenderbuffers(1, &msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH24_STENCIL8,
                                             width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      msaaDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Warning("GlRenderer", fmt::format("No {}x anti-aliasing here; drawing without",
                                                       msaaSamples));
                ReleaseMsaa();
                // Gives up on anti-aliasing until SetMultisampling is called again, so the attempt
                // and its warning do not come back each frame.
                msaaSamples = 0;
            } else {
                msaaWidth = width;
                msaaHeight = height;
            }
        }
        if (msaaSamples > 0) target = msaaFbo;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    }

    // Resolves the multisampled frame onto the window's framebuffer.
    void ResolveTarget() {
        if (target == 0) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // GL resolves samples only between rectangles of equal size, so nothing is scaled. Only
        // colour is copied; the window's own depth is not used afterwards.
        glBlitFramebuffer(0, 0, msaaWidth, msaaHeight, 0, 0, msaaWidth, msaaHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target = 0;
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the header knows Impl only by name, and destroying a unique_ptr needs the
// complete type.
GlRenderer::~GlRenderer() = default;

// Needs a current context with its functions already loaded through GLEW. The name test recognises
// Mesa's software rasterisers; a null name counts as hardware.
bool GlRenderer::Init() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    software_ = renderer.find("llvmpipe") != std::string::npos ||
                renderer.find("softpipe") != std::string::npos ||
                renderer.find("swrast") != std::string::npos;
    return impl_->Init(2048);
}

// Zero or less turns anti-aliasing off, and more than the driver offers is cut to its limit. The
// buffers are released first, so the next frame builds them with the new count even at an
// unchanged size.
void GlRenderer::SetMultisampling(int samples) {
    impl_->ReleaseMsaa();
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    impl_->msaaSamples = std::clamp(samples, 0, static_cast<int>(most));
}

// The count after clamping; it reads 0 once a frame has found that the buffers cannot be made.
int GlRenderer::Multisampling() const {
    return impl_->msaaSamples;
}

// From the next Render on this also skips the shadow passes, not just the lighting.
void GlRenderer::SetUnlitBaseline(bool unlit) {
    impl_->unlitBaseline = unlit;
}

void GlRenderer::SetShadowCasterCache(bool on) {
    impl_->useCasterCache = on;
    // Cleared whichever way the switch goes, so nothing tracked before it is relied on afterwards.
    impl_->casterCache.Clear();
}

int64_t GlRenderer::ShadowCacheRedraws() const {
    return impl_->casterCache.Redraws();
}

// The frame's own map, without the margin of the cached one. It follows the quality setting only
// in frames that draw shadows.
int GlRenderer::ShadowMapSize() const {
    return impl_->shadowSizeValue;
}

void GlRenderer::Render(World& world, Vec2 pixelSize, const DrawList* ui) {
    auto start = std::chrono::steady_clock::now();
    Impl& g = *impl_;
    // Advanced before any drawing, as uploads stamp this number and Evict measures age from it.
    ++g.frame;
    g.drawCalls = 0;
    stats_ = {};
    // A minimised window can report zero, which would break the aspect ratio and the buffer sizes.
    int width = std::max(1, static_cast<int>(pixelSize.x));
    int height = std::max(1, static_cast<int>(pixelSize.y));
    g.lastWidth = width;
    g.lastHeight = height;
    GatherScene(world, static_cast<float>(width) / static_cast<float>(height), g.scene);
    // Has to come before RenderWorld, whose shadow passes return to the target chosen here.
    g.BindTarget(width, height);
    if (g.scene.camera) {
        g.RenderWorld(width, height, stats_);
    } else {
        // With no camera there is just a plain background, and the UI is still drawn over it.
        glViewport(0, 0, width, height);
        glClearColor(0.62f, 0.84f, 0.96f, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (ui) g.RenderUi(*ui, width, height, stats_);
    // After the UI, so that the UI is anti-aliased too and reaches the window with the world.
    g.ResolveTarget();
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    if (g.frame % 120 == 0) g.Evict();
    // Waits for the GPU, so the time measured below then includes its work and not only the
    // sending of commands.
    if (synchronous_) glFinish();
    stats_.drawCalls = g.drawCalls;
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Call it after Render and before the buffers are swapped, since a swap leaves the back buffer
// undefined. Returns false if nothing has been rendered yet.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = impl_->lastWidth;
    height = impl_->lastHeight;
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL hands back the bottom row first, while the result starts at the top: with a height of 3,
    // row 0 is taken from raw row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    // Alpha in the frame is only what blending left there, so the image is made opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// The caller owns the backend. Null means that Init failed, and whatever it had created is freed
// with the renderer, so the context must be current here too.
std::unique_ptr<RenderBackend> CreateGlRenderBackend() {
    auto r = std::make_unique<GlRenderer>();
    if (!r->Init()) return nullptr;
    return r;
}

}  // namespace platform
