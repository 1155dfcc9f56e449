/*
 * Turns the passes' requests into OpenGL calls and keeps the GPU objects they need between frames.
 * Meshes and textures are uploaded when first drawn and again when their version changes, and they
 * age by a frame counter until Evict drops them. Instance and quad data go into shared buffers,
 * from which draws pick ranges. Most methods rely on state an earlier call left bound: a program
 * before its uniforms, UploadQuads before DrawQuads, BindTarget before the passes. drawTarget_
 * records where shadow work must return to, and EndFrame resolves the result onto the window's
 * framebuffer.
 */
#include "platform/render/gl_device.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/render_scene.h"
#include "platform/ui/draw_list.h"

namespace platform {

namespace {
// Cached meshes and textures survive this many frames without use. One last used in frame 100 is
// still kept in frame 700 and dropped by an Evict in frame 701.
constexpr int64_t kEvictAfterFrames = 600;
}  // namespace

// =============================================================================================
// [1] Programs
// =============================================================================================

namespace {

// The target's prelude, then the variant's defines (may be empty), then the source.
GLuint Compile(GLenum type, const char* src, const char* name, const char* defines) {
    GLuint s = glCreateShader(type);
    // GL joins the three strings in order, so the defines are already in force when the source is
    // read. The null length array below means that each string ends at its zero byte.
    const char* parts[3] = {shaders::kPrelude, defines ? defines : "", src};
    glShaderSource(s, 3, parts, nullptr);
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

// Builds a program from both sources, with the defines given to the fragment shader only. Returns
// 0 after logging when a stage does not compile or the program does not link, so callers test the
// id.
GLuint Link(const char* vs, const char* fs, const char* name, const char* fsDefines = nullptr) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name, nullptr);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, fsDefines);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached is only marked here and goes away with the program, so nothing else
    // has to remember v and f.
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

}  // namespace

// Asks GL once per name and remembers the answer, even the -1 for a uniform the linked program
// does not have. GL silently ignores a write to -1, so a variant whose defines removed a uniform
// can be set like the others.
int GpuProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, name);
    locations_.emplace(name, l);
    return l;
}
// The glUniform calls write to whichever program is current, so Use must have been called on this
// one before any Set. GL_FALSE hands the matrix over untransposed, its sixteen floats read column
// by column.
void GpuProgram::Set(const char* n, const Mat4& m) {
    glUniformMatrix4fv(Location(n), 1, GL_FALSE, m.m);
}
void GpuProgram::Set(const char* n, Vec3 v) {
    glUniform3f(Location(n), v.x, v.y, v.z);
}
void GpuProgram::Set(const char* n, float v) {
    glUniform1f(Location(n), v);
}
// Samplers can only be set through the integer call, so texture units go this way and not through
// the float Set.
void GpuProgram::SetInt(const char* n, int v) {
    glUniform1i(Location(n), v);
}

// Picks one of eight variants and links it when first asked for. Without shadows the tap count is
// taken as 0, whatever the quality says.
GpuProgram* GlDevice::Lit(const RenderQuality& quality, bool shadows) {
    const int taps = shadows ? quality.shadowTaps : 0;
    // Rounds the tap count down to a filter that exists: 6 taps give index 2, which is the 4-tap
    // filter, and anything from 9 up gives index 3.
    const int tapIndex = taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
    // Each filter takes two neighbouring slots, without and with highlights. Four taps with
    // highlights land in slot 2 * 2 + 1 = 5; the largest slot is 3 * 2 + 1 = 7.
    GpuProgram& p = litVariants_[static_cast<size_t>(tapIndex * 2 + (quality.highlights ? 1 : 0))];
    if (p.id_) return &p;
    static constexpr int kTaps[4] = {0, 1, 4, 9};
    // The defines come from the rounded index and not from the quality's own count, so every
    // quality that shares a slot would produce the same program.
    const std::string defines = fmt::format("#define SHADOW_TAPS {}\n#define HIGHLIGHTS {}\n",
                                            kTaps[tapIndex], quality.highlights ? 1 : 0);
    p.id_ = Link(shaders::kLitVertex, shaders::kLitFragment, "lit", defines.c_str());
    return p.id_ ? &p : nullptr;
}

void GlDevice::Use(GpuProgram& program) {
    glUseProgram(program.id_);
}

// =============================================================================================
// [2] Set-up and tear-down
// =============================================================================================

bool GlDevice::Init(int shadowSize) {
    // Needs a current context with its entry points loaded. On failure it stops early and leaves
    // the remaining ids at 0, which the destructor copes with.
    shadow_.id_ = Link(shaders::kShadowVertex, shaders::kShadowFragment, "shadow");
    sky_.id_ = Link(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
    quad_.id_ = Link(shaders::kQuadVertex, shaders::kQuadFragment, "quad",
                     "#define FOG 1\n#define TEXTURED 1\n");
    uiTextured_.id_ = Link(shaders::kQuadVertex, shaders::kQuadFragment, "ui",
                           "#define FOG 0\n#define TEXTURED 1\n");
    uiSolid_.id_ = Link(shaders::kQuadVertex, shaders::kQuadFragment, "ui solid",
                        "#define FOG 0\n#define TEXTURED 0\n");
    // One lit variant is linked here so that a broken lit shader is found at start-up; the others
    // wait for Lit to ask for them.
    if (!Lit(QualityForLevel(kSoftwareQualityLevel), true) || !shadow_.id_ || !sky_.id_ ||
        !quad_.id_ || !uiTextured_.id_ || !uiSolid_.id_)
        return false;
    // A vertex array with no attributes enabled. The core profile refuses to draw without one
    // bound, even when the vertex shader forms its positions without any buffer, as the
    // full-screen triangle requires.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glGenBuffers(1, &quadIbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Ten floats make 40 bytes a vertex: position at byte 0, texture coordinates at 12, colour at
    // 20 and fog at 36. The offsets below must follow any change to kQuadFloats or to the order in
    // which vertices are written.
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
    // The index buffer binding is stored in the vertex array, so it has to be made while quadVao_
    // is bound. The buffer's storage comes later, from QuadIndices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBindVertexArray(0);

    // A single opaque white texel that Texture hands out when there is no usable image, so
    // textured programs always have something to sample.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!DepthTarget(shadowTex_, shadowFbo_, shadowSize, true)) {
        Log::Error("GlRenderer", "Shadow framebuffer is incomplete");
        return false;
    }
    shadowSize_ = shadowSize;
    return true;
}

// The context that made these objects must still be current. GL ignores an id of 0 in its delete
// calls for buffers, textures and framebuffers, so a device whose Init stopped half-way is torn
// down by the same code.
GlDevice::~GlDevice() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    GLuint bufs[] = {instanceVbo_, quadVbo_, quadIbo_};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {skyVao_, quadVao_};
    glDeleteVertexArrays(2, vaos);
    GLuint fbos[] = {shadowFbo_, stillFbo_, liveFbo_};
    glDeleteFramebuffers(3, fbos);
    GLuint texs[] = {shadowTex_, white_, stillTex_, liveTex_};
    glDeleteTextures(4, texs);
    if (scaledFbo_) {
        glDeleteFramebuffers(1, &scaledFbo_);
        GLuint rbs[] = {scaledColor_, scaledDepth_};
        glDeleteRenderbuffers(2, rbs);
    }
    for (GpuProgram* p : {&shadow_, &sky_, &quad_, &uiTextured_, &uiSolid_})
        if (p->id_) glDeleteProgram(p->id_);
    for (GpuProgram& p : litVariants_)
        if (p.id_) glDeleteProgram(p.id_);
    ReleaseMsaa();
}

std::string GlDevice::RendererName() const {
    return GlRendererName();
}

// =============================================================================================
// [3] Meshes, textures and their eviction
// =============================================================================================

// The mesh's vertices with their colours made linear, as the lit shader takes them.
const std::vector<Mesh::Vertex>& GlDevice::LinearVertices(const Mesh& mesh) {
    uploadVertices_.assign(mesh.vertices.begin(), mesh.vertices.end());
    for (Mesh::Vertex& v : uploadVertices_) {
        Vec3 c = LinearRgb(v.color);
        v.color = {c.x, c.y, c.z, v.color.a};
    }
    return uploadVertices_;
}

// Returns the buffers for mesh.id, in one of three ways: unchanged data is only marked as used, a
// new version refills the existing buffers, and an unknown id gets new ones. Edited vertices or
// indices therefore reach the GPU only when the mesh's version changes too.
GlDevice::GpuMesh& GlDevice::Upload(const Mesh& mesh) {
    auto it = meshes_.find(mesh.id);
    if (it != meshes_.end() && it->second.version == mesh.version) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    if (it != meshes_.end()) {
        // Changed data (cloth): refill the buffers in place.
        GpuMesh& g = it->second;
        // The vertex array is bound first because the index buffer binding belongs to it. Its
        // attribute pointers stay valid, since the buffer names do not change when their storage
        // is replaced.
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
        // The index count may differ between versions, and DrawInstanced draws by this number.
        g.count = static_cast<GLsizei>(mesh.indices.size());
        g.version = mesh.version;
        g.lastUsed = frame_;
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
    // Attributes 3 to 9 carry the instance data, seven groups of four floats, which makes the 28
    // of kInstanceFloats. The divisor of 1 advances them once per instance instead of once per
    // vertex. Their pointers are left to BindInstances, as they depend on the range being drawn.
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    g.lastUsed = frame_;
    // References into an unordered_map survive a rehash, so the result stays usable until Evict
    // erases the entry.
    return meshes_.emplace(mesh.id, g).first->second;
}

// Gives the GL texture to bind for an image, uploading it when it is new or its version changed. A
// null image, an empty size or too few pixels for that size gives the white texel instead of a
// failed upload.
unsigned GlDevice::Texture(const UiTexture* t) {
    if (!t) return white_;
    // A texture that already lives on the GPU is used directly. It never enters the cache, so
    // neither Evict nor the destructor deletes it.
    if (t->nativeHandle) return t->nativeHandle;
    if (t->width <= 0 || t->height <= 0) return white_;
    size_t bpp = t->format == TextureFormat::A8 ? 1 : 4;
    // The width is widened before multiplying, so a large image cannot overflow int. A 64 by 64
    // RGBA image needs 16384 bytes, and a one-channel image of that size 4096.
    if (t->pixels.size() < static_cast<size_t>(t->width) * t->height * bpp) return white_;
    // A new id gets an entry with tex at 0, which is how the lines below tell a fresh texture from
    // a cached one.
    GpuTexture& g = textures_[t->id];
    g.lastUsed = frame_;
    if (g.tex && g.version == t->version) return g.tex;
    bool fresh = !g.tex;
    if (fresh) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A one-channel image (glyphs, masks) goes up as white with that channel as alpha: WebGL
    // has no texture swizzle to read it so.
    const uint8_t* pixels = t->pixels.data();
    if (t->format == TextureFormat::A8) {
        const size_t count = static_cast<size_t>(t->width) * t->height;
        expanded_.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            // A coverage byte of 128 becomes 255, 255, 255, 128, so the glyph takes its colour
            // from elsewhere and only its alpha from the image.
            expanded_[i * 4] = expanded_[i * 4 + 1] = expanded_[i * 4 + 2] = 255;
            expanded_[i * 4 + 3] = t->pixels[i];
        }
        pixels = expanded_.data();
    }
    const int format = static_cast<int>(t->format);
    // Storage is made again only when the size or format changed; otherwise the pixels are
    // replaced within the storage already there.
    if (fresh || g.width != t->width || g.height != t->height || g.format != format) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels);
    }
    // The filter is set only along with an upload, so switching smooth on an image takes effect
    // once its version changes.
    GLint filter = t->smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = t->version;
    g.width = t->width;
    g.height = t->height;
    g.format = format;
    return g.tex;
}

// Deletes what has not been used for more than kEvictAfterFrames frames. An image or mesh dropped
// here is simply uploaded again when next drawn. erase returns the following entry, so the
// iterator advances only in the other branch.
void GlDevice::Evict() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// =============================================================================================
// [4] Instances and quads
// =============================================================================================

void GlDevice::UploadInstances(const std::vector<float>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)),
                 instances.data(), GL_STREAM_DRAW);
}

// Points attributes 3 to 9 at the instance numbered first. The pointers are stored in the bound
// vertex array, so the mesh's own must be bound before the call.
void GlDevice::BindInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // Neither GL 3.3 core nor ES 3.0 lets a draw start at a later instance, so the start goes into
    // the pointers. An instance is 112 bytes, so first = 2 begins at byte 224, and its seven
    // attributes sit at 224, 240 and so on up to 320.
    const size_t base = first * kInstanceFloats * sizeof(float);
    size_t offset = 0;
    for (GLuint a = 3; a <= 9; ++a) {
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offset));
        offset += 4 * sizeof(float);
    }
}

// The pointers are set again for each draw, because the same mesh may be drawn with another range
// of instances next time.
void GlDevice::DrawInstanced(const Mesh& mesh, size_t first, size_t count) {
    GpuMesh& g = Upload(mesh);
    glBindVertexArray(g.vao);
    BindInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++drawCalls_;
}

// Makes sure the shared index buffer covers this many quads. The pattern is the same for all
// quads, so it is rebuilt only to grow.
void GlDevice::QuadIndices(size_t quads) {
    if (quads <= quadIboQuads_) return;
    // At least doubling keeps a slowly rising count from rebuilding the buffer each time: with
    // room for 100 quads, a request for 101 makes room for 200.
    size_t n = std::max(quads, quadIboQuads_ * 2);
    std::vector<uint32_t> idx;
    idx.reserve(n * 6);
    for (uint32_t q = 0; q < n; ++q) {
        // Two triangles share the diagonal between the first and third corner. Quad 1 starts at
        // vertex 4 and gets 4, 5, 6 and 4, 6, 7, so corners must be given in order around the
        // quad.
        uint32_t b = q * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    quadIboQuads_ = n;
}

// Leaves quadVao_ bound, and DrawQuads depends on that. A mesh or full-screen draw in between
// binds another vertex array, after which the quads must be uploaded again before they are drawn.
void GlDevice::UploadQuads(const std::vector<float>& vertices, size_t quads) {
    QuadIndices(quads);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STREAM_DRAW);
}

void GlDevice::DrawQuads(size_t first, size_t count) {
    if (!count) return;
    // Counts and offsets are in quads, six indices each. Starting at quad 2 means byte 2 * 6 * 4 =
    // 48 of the index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
    ++drawCalls_;
}

void GlDevice::BindTexture(const UiTexture* texture) {
    // Fetched before the unit is chosen, because an upload binds its texture on whatever unit is
    // active. The two calls below then put the result on unit 0 either way.
    const GLuint tex = Texture(texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
}

void GlDevice::DrawFullScreenTriangle() {
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

// =============================================================================================
// [5] Shadow maps
// =============================================================================================

void GlDevice::ResizeShadowMap(int size) {
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    shadowSize_ = size;
}

// A depth texture of side texels as the depth attachment of fbo; sampled with the hardware's
// filtered compare when it is a shadow map the frame reads.
bool GlDevice::DepthTarget(unsigned& tex, unsigned& fbo, int side, bool sampled) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, side, side, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    const GLint filter = sampled ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (sampled) {
        // With the compare mode on, a lookup returns how far the reference depth passes the test,
        // and linear filtering blends the results of neighbouring texels instead of their depths.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; otherwise the
    // framebuffer could count as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // This can run in the middle of a frame, so the passes get back the framebuffer they were
    // drawing into.
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget_);
    return complete;
}

// Does nothing when the side is unchanged. The side is recorded before the attempt, so one that
// failed is answered with false from then on and not tried again each frame; another side starts a
// new attempt.
bool GlDevice::AllocateStillMaps(int side) {
    if (side == stillSide_) return stillFbo_ != 0;
    stillSide_ = side;
    // Both sampled alike, as a shift swaps them.
    if (DepthTarget(stillTex_, stillFbo_, side, true) &&
        DepthTarget(liveTex_, liveFbo_, side, true))
        return true;
    GLuint fbos[] = {stillFbo_, liveFbo_};
    glDeleteFramebuffers(2, fbos);
    // A zero stillFbo_ is what marks the cache as unavailable. The textures keep their names and
    // DepthTarget reuses them at the next attempt.
    stillFbo_ = liveFbo_ = 0;
    return false;
}

// Sets the state for drawing depth only and is followed by TargetCasters, which picks the map.
// Culling itself is switched by CullBackFaces; here only the side it removes is chosen.
void GlDevice::BeginCasters() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Only the faces towards the light: on a closed mesh they are the nearest to it, so the map
    // is the same and the faces behind cost nothing to fill.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on slopes, so that a lit surface does
    // not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadow_.id_);
}

void GlDevice::TargetCasters(ShadowTarget target, bool clear, const TexelRect* scissor) {
    const GLuint fbo = target == ShadowTarget::Frame   ? shadowFbo_
                       : target == ShadowTarget::Still ? stillFbo_
                                                       : liveFbo_;
    const int side = target == ShadowTarget::Frame ? shadowSize_ : stillSide_;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The viewport covers the whole map even when a scissor is given, so casters land on the same
    // texels as in a full redraw and only the writes are limited.
    glViewport(0, 0, side, side);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        // GL wants a size rather than a far corner: a rectangle from 10 to 30 across is 20 texels
        // wide, with x1 itself outside.
        glScissor(scissor->x0, scissor->y0, scissor->x1 - scissor->x0, scissor->y1 - scissor->y0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
}

void GlDevice::ShiftStillMap(int dx, int dy) {
    glDisable(GL_SCISSOR_TEST);
    const int side = stillSide_;
    // The texels whose source lies inside the map. With a side of 100 and dx = 3, columns 0 to 96
    // are kept and read from 3 to 99; with dx = -3, columns 3 to 99 are kept and read from 0 to
    // 96. A shift of a whole side or more keeps nothing.
    const TexelRect kept{std::max(0, -dx), std::max(0, -dy), side - std::max(0, dx),
                         side - std::max(0, dy)};
    if (!kept.Empty()) {
        // A framebuffer cannot be copied onto itself: the content goes to the live map, which
        // then becomes the still one (the live map is filled from it again anyway).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, liveFbo_);
        glBlitFramebuffer(kept.x0 + dx, kept.y0 + dy, kept.x1 + dx, kept.y1 + dy, kept.x0, kept.y0,
                          kept.x1, kept.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    // Framebuffer and texture are swapped together, as each framebuffer has its own texture
    // attached. This happens even when nothing was kept, as the whole map then has to be drawn
    // anew.
    std::swap(stillFbo_, liveFbo_);
    std::swap(stillTex_, liveTex_);
}

// Wipes the moving casters of the last frame by putting the still depths back over them. Source
// and target rectangles are equal, and depth copies allow no filter but GL_NEAREST.
void GlDevice::CopyStillToLive(const std::vector<TexelRect>& rects) {
    glDisable(GL_SCISSOR_TEST);  // a copy is cut by the scissor too
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, liveFbo_);
    for (const TexelRect& r : rects)
        if (!r.Empty())
            glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
}

// Returns to the framebuffer the passes were using. The viewport is still the shadow map's, so the
// next pass needs its own before it draws.
void GlDevice::EndCasters() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget_);
}

// Uses the same unit 0 as BindTexture, so whichever was called last is what a shader reads there.
void GlDevice::BindShadowMap(bool live) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, live ? liveTex_ : shadowTex_);
}

// =============================================================================================
// [6] Frame states
// =============================================================================================

void GlDevice::SetMultisampling(int samples) {
    // Releasing sets the remembered size to 0, which makes the next BindTarget build buffers with
    // the new sample count.
    ReleaseMsaa();
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request above what the driver offers is lowered to its limit, and 0 turns anti-aliasing
    // off, so Multisampling may report less than was asked for.
    msaaSamples_ = std::clamp(samples, 0, static_cast<int>(most));
}

void GlDevice::ReleaseMsaa() {
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    GLuint rbs[] = {msaaColor_, msaaDepth_};
    // Colour and depth buffers are made together, so testing one is enough.
    if (msaaColor_) glDeleteRenderbuffers(2, rbs);
    msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    msaaWidth_ = msaaHeight_ = 0;
}

// Chooses where the frame is drawn: framebuffer 0, the window's, or the multisampled one. The
// latter is rebuilt only when the size differs from the last one, so calling this each frame is
// cheap.
void GlDevice::BindTarget(int width, int height) {
    target_ = 0;
    if (msaaSamples_ > 0 && (width != msaaWidth_ || height != msaaHeight_)) {
        ReleaseMsaa();
        glGenFramebuffers(1, &msaaFbo_);
        glGenRenderbuffers(1, &msaaColor_);
        glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_DEPTH24_STENCIL8, width,
                                         height);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msaaDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("GlRenderer",
                         fmt::format("No {}x anti-aliasing here; drawing without", msaaSamples_));
            ReleaseMsaa();
            // Setting the count to 0 keeps later frames from trying and warning again; the frame
            // goes straight to the window until SetMultisampling asks anew.
            msaaSamples_ = 0;
        } else {
            msaaWidth_ = width;
            msaaHeight_ = height;
        }
    }
    if (msaaSamples_ > 0) target_ = msaaFbo_;
    drawTarget_ = target_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Redirects the 3D pass to a buffer of its own size, which is given new storage only when that
// size changes. It must follow BindTarget, which would set drawTarget_ back to the frame's target.
void GlDevice::BeginScaledWorld(int width, int height) {
    if (width != scaledWidth_ || height != scaledHeight_) {
        if (!scaledFbo_) {
            glGenFramebuffers(1, &scaledFbo_);
            glGenRenderbuffers(1, &scaledColor_);
            glGenRenderbuffers(1, &scaledDepth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  scaledColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  scaledDepth_);
        scaledWidth_ = width;
        scaledHeight_ = height;
    }
    // Recorded so that shadow work during the 3D pass returns here and not to the frame's target.
    drawTarget_ = scaledFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
}

void GlDevice::EndScaledWorld(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    // Only colour is carried over, so what is drawn afterwards cannot be depth tested against the
    // scaled world. Linear filtering smooths the stretch, for instance from 960 by 540 to 1920 by
    // 1080.
    glBlitFramebuffer(0, 0, scaledWidth_, scaledHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    drawTarget_ = target_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

void GlDevice::ResolveTarget() {
    // Without multisampling the frame is already in the window's framebuffer. The same test makes
    // a second call harmless, since target_ is 0 after the first.
    if (target_ == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Copying out of a multisampled framebuffer averages its samples, and GL requires both
    // rectangles to have the same size for it.
    glBlitFramebuffer(0, 0, msaaWidth_, msaaHeight_, 0, 0, msaaWidth_, msaaHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_ = drawTarget_ = 0;
}

void GlDevice::ClearTarget(int width, int height, Color color) {
    glViewport(0, 0, width, height);
    // A clear obeys the depth mask, so with writes left off by an earlier pass the old depths
    // would remain.
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Sets the depth test and which faces count as front. Depth writes stay as ClearTarget left them,
// and culling is turned on separately by CullBackFaces.
void GlDevice::BeginOpaque() {
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal also passes a fragment at exactly the cleared depth of 1, which the default
    // comparison would reject.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

void GlDevice::CullBackFaces(bool cull) {
    if (cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

// Depth writes are off so that the sky leaves no depth behind to hide what is drawn later. Culling
// is off, so the winding of its triangle does not matter.
void GlDevice::BeginSky() {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(sky_.id_);
}

void GlDevice::BeginBlended() {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

// Depth writes come back for the passes and clears that follow. Blending stays on until BeginSky
// or EndFrame turns it off.
void GlDevice::EndBlended() {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Quads are layered by the order they are drawn in, as there is no depth test. The viewport is set
// to the full size again, since the 3D pass may have used a smaller one.
void GlDevice::BeginUi(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The rectangle is in GL window coordinates, with y counted from the bottom edge up.
void GlDevice::Clip(bool clipped, int x, int y, int width, int height) {
    if (clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// A scissor left on would also cut the copy in ResolveTarget and the next frame's clear, so this
// comes before EndFrame.
void GlDevice::EndUi() {
    glDisable(GL_SCISSOR_TEST);
}

void GlDevice::EndFrame() {
    // Resolving comes first, so the window's framebuffer holds the finished picture once EndFrame
    // returns.
    ResolveTarget();
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

// Blocks until the GPU has carried out all commands given so far.
void GlDevice::WaitForGpu() {
    glFinish();
}

// Reads the window's back buffer, so with anti-aliasing the frame must have been resolved first,
// and the buffers not yet swapped. Framebuffer 0 stays bound afterwards.
bool GlDevice::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL's first row is the bottom one, while the result starts at the top: with a height of 4,
    // output row 0 comes from raw row 3 and row 3 from raw row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    // The window's alpha may hold anything or not exist, so the image is made opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace platform
