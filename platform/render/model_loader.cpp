/*
 * Turns a glTF file into one merged Mesh and remembers the outcome, good or bad, per path. On a
 * cache miss LoadModel calls Read, which checks the raw bytes for outside references, has tinygltf
 * parse them and walks the nodes with AddNode. AddNode carries the accumulated matrix down the
 * tree and hands each primitive to AddPrimitive, which fetches data through ReadFloats and
 * ReadIndices and appends to the shared mesh. Failures travel up as false with text in `error`,
 * gaining context on the way, and the first one drops the whole model.
 */
#include "platform/render/model_loader.h"

#include "platform/core/content_file.h"

#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// glTF matrices are column-major: m[column * 4 + row].
using Matrix = std::array<double, 16>;

// Parent of the root nodes, so a root's own matrix is also its model matrix.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Applies b first and a second, so a parent goes on the left. A parent moved by 1 along x and a
// child scaled by 2 send x = 1 to 2 * 1 + 1 = 3; the other order would give 4.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// A full 16-number matrix wins; otherwise the result is translation * rotation * scale, with an
// absent part left at its identity value. The rotation formula expects a quaternion of unit
// length.
Matrix NodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Matrix m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    std::array<double, 3> t{0, 0, 0}, s{1, 1, 1};
    std::array<double, 4> q{0, 0, 0, 1};
    if (node.translation.size() == 3)
        std::copy(node.translation.begin(), node.translation.end(), t.begin());
    if (node.scale.size() == 3) std::copy(node.scale.begin(), node.scale.end(), s.begin());
    if (node.rotation.size() == 4) std::copy(node.rotation.begin(), node.rotation.end(), q.begin());
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Three columns of three. A quarter turn about y, (0, 0.7071, 0, 0.7071), gives (0, 0, -1) as
    // the first column: x turns to -z, still in glTF's right-handed space.
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    Matrix m{};
    // Scaling column c by s[c] makes the scale act before the rotation, along the node's own axes.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[c * 4 + row] = r[c * 3 + row] * s[c];
    m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1;
    return m;
}

// An accessor with the buffer view and buffer it reads from; null with `error` when any of
// the three is missing.
struct Source {
    // Borrowed from the model, so these pointers last only while it lives and its lists stay
    // unchanged.
    const tinygltf::Accessor* accessor = nullptr;
    const tinygltf::BufferView* view = nullptr;
    const std::vector<unsigned char>* data = nullptr;
};

// Each index comes from the file, so it is range-checked before it is followed; the -1 of an unset
// index fails the same test. `out` is written only when all three links are found.
bool FindSource(const tinygltf::Model& model, int index, Source& out, std::string& error) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const auto& a = model.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) {
        error = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const auto& view = model.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
        error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    out = {&a, &view, &model.buffers[view.buffer].data};
    return true;
}

// Reads an accessor's elements as floats (normalised integers become 0..1); false with `error`
// when it points outside its buffer or has another shape than asked.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error) {
    Source source;
    if (!FindSource(model, index, source, error)) return false;
    const auto& a = *source.accessor;
    const auto& view = *source.view;
    const auto& data = *source.data;
    const int have = tinygltf::GetNumComponentsInType(a.type);
    // Asking for four components also accepts three, which lets COLOR_0 be RGB or RGBA.
    if (have != components && !(components == 4 && have == 3)) {
        error = "accessor " + std::to_string(index) + " has " + std::to_string(have) +
                " components, not " + std::to_string(components);
        return false;
    }
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (size <= 0) {
        error = "accessor " + std::to_string(index) + " has an unknown component type";
        return false;
    }
    // A byteStride of 0 means tightly packed, so three floats step by 12 bytes; interleaved data
    // states its own, larger step.
    const size_t element = static_cast<size_t>(size) * have;
    const size_t stride = view.byteStride ? view.byteStride : element;
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs its own size and not a full stride: count 3, stride 24 and element 12
    // end 24 * 2 + 12 = 60 bytes after the start. The range must fit the buffer and the view.
    // Testing count first keeps count - 1 from wrapping round on an empty accessor.
    if (a.count > 0 && (start + stride * (a.count - 1) + element > data.size() ||
                        a.byteOffset + stride * (a.count - 1) + element > view.byteLength)) {
        error = "accessor " + std::to_string(index) + " reaches past its buffer";
        return false;
    }
    out.assign(a.count * components, 1.0f);  // a missing alpha reads as opaque
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < have; ++c) {
            const unsigned char* p = data.data() + start + stride * i + size * c;
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied and not cast, since the address need not be aligned for a float.
                    std::memcpy(&v, p, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // The full range maps to 0..1: 255 gives 1.0 and 51 gives 0.2.
                    v = *p / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = u / 65535.0f;
                    break;
                }
                default:
                    error = "accessor " + std::to_string(index) + " is not float or normalised";
                    return false;
            }
            out[i * components + c] = v;
        }
    return true;
}

// Fills `out` with indices local to the primitive, each below vertexCount, so the offset
// AddPrimitive adds cannot lead into another primitive's vertices.
bool ReadIndices(const tinygltf::Model& model, int index, size_t vertexCount,
                 std::vector<uint32_t>& out, std::string& error) {
    out.clear();
    if (index < 0) {  // unindexed: every three vertices make a triangle
        for (uint32_t i = 0; i < vertexCount; ++i) out.push_back(i);
        return true;
    }
    Source source;
    if (!FindSource(model, index, source, error)) return false;
    const auto& a = *source.accessor;
    const auto& view = *source.view;
    const auto& data = *source.data;
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    const size_t start = view.byteOffset + a.byteOffset;
    if (size != 1 && size != 2 && size != 4) {
        error = "index accessor " + std::to_string(index) + " is not of integers";
        return false;
    }
    if (start + static_cast<size_t>(size) * a.count > data.size()) {
        error = "index accessor " + std::to_string(index) + " reaches past its buffer";
        return false;
    }
    for (size_t i = 0; i < a.count; ++i) {
        // Zeroed because a 1- or 2-byte index fills only part of v. On a little-endian host, which
        // matches glTF's byte order, the bytes 2C 01 read as 300.
        uint32_t v = 0;
        std::memcpy(&v, data.data() + start + size * i, static_cast<size_t>(size));
        if (v >= vertexCount) {
            error = "index " + std::to_string(v) + " is past the " + std::to_string(vertexCount) +
                    " vertices";
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Appends one primitive's triangles, in the game's space, to `mesh`.
bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                  const Matrix& m, Mesh& mesh, std::string& error) {
    // Points, lines and strips are skipped as a success, so the rest of the model still loads; -1
    // is a mode left unset and counts as triangles.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return true;
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) {
        error = "a primitive has no POSITION";
        return false;
    }
    std::vector<float> p, n, c;
    if (!ReadFloats(model, position->second, 3, p, error)) return false;
    const size_t count = p.size() / 3;
    if (auto it = primitive.attributes.find("NORMAL"); it != primitive.attributes.end()) {
        if (!ReadFloats(model, it->second, 3, n, error)) return false;
        if (n.size() != p.size()) {
            error = "NORMAL and POSITION differ in count";
            return false;
        }
    }
    if (auto it = primitive.attributes.find("COLOR_0"); it != primitive.attributes.end()) {
        if (!ReadFloats(model, it->second, 4, c, error)) return false;
        if (c.size() != count * 4) {
            error = "COLOR_0 and POSITION differ in count";
            return false;
        }
    }
    // White is neutral in the multiplication below, so a missing material changes nothing.
    Color base = Color::White();
    if (primitive.material >= 0 && primitive.material < static_cast<int>(model.materials.size())) {
        const auto& f = model.materials[primitive.material].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            base = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                    static_cast<float>(f[3])};
    }
    // The last step that can fail comes before the first append, so a failing primitive adds
    // nothing to the mesh.
    std::vector<uint32_t> indices;
    if (!ReadIndices(model, primitive.indices, count, indices, error)) return false;

    // Indices count from this primitive's own first vertex and must move up in the merged mesh.
    // After 24 earlier vertices, triangle 0, 1, 2 is stored as 24, 26, 25.
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < count; ++i) {
        const double x = p[i * 3], y = p[i * 3 + 1], z = p[i * 3 + 2];
        Mesh::Vertex v;
        // z is negated after the node matrix, so the matrices themselves stay in glTF space. Under
        // the identity, (1, 2, 3) becomes (1, 2, -3).
        v.position = {static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]),
                      static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]),
                      -static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14])};
        // Directions leave out the translation in m[12] to m[14] but take the same z flip;
        // normalising removes the length a scale adds.
        if (!n.empty()) {
            const double nx = n[i * 3], ny = n[i * 3 + 1], nz = n[i * 3 + 2];
            v.normal = Vec3{static_cast<float>(m[0] * nx + m[4] * ny + m[8] * nz),
                            static_cast<float>(m[1] * nx + m[5] * ny + m[9] * nz),
                            -static_cast<float>(m[2] * nx + m[6] * ny + m[10] * nz)}
                           .Normalized();
        }
        v.color = base;
        if (!c.empty())
            v.color = {base.r * c[i * 4], base.g * c[i * 4 + 1], base.b * c[i * 4 + 2],
                       base.a * c[i * 4 + 3]};
        mesh.vertices.push_back(v);
    }
    // The mirror turns each triangle over; swapping two corners turns it back.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // One or two indices left over at the end form no triangle and are dropped: 7 indices give
        // two triangles.
        mesh.indices.push_back(first + indices[i]);
        mesh.indices.push_back(first + indices[i + 2]);
        mesh.indices.push_back(first + indices[i + 1]);
    }
    return true;
}

// Adds the node's mesh, then its children, depth first. A mesh named by several nodes is appended
// once for each, under that node's transform. hasNormals is shared by the whole walk and only ever
// goes to false.
bool AddNode(const tinygltf::Model& model, int index, const Matrix& parent, int depth, Mesh& mesh,
             bool& hasNormals, std::string& error) {
    // The depth limit also ends a cycle: a node listing itself as a child fails at depth 65
    // instead of exhausting the stack.
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) {
        error = "node " + std::to_string(index) + " does not exist or nests too deep";
        return false;
    }
    const auto& node = model.nodes[index];
    const Matrix m = Multiply(parent, NodeMatrix(node));
    if (node.mesh >= 0) {
        if (node.mesh >= static_cast<int>(model.meshes.size())) {
            error = "node " + std::to_string(index) + " names a missing mesh";
            return false;
        }
        const auto& gm = model.meshes[node.mesh];
        for (const auto& primitive : gm.primitives) {
            if (primitive.attributes.find("NORMAL") == primitive.attributes.end())
                hasNormals = false;
            if (!AddPrimitive(model, primitive, m, mesh, error)) {
                error = "mesh \"" + gm.name + "\": " + error;
                return false;
            }
        }
    }
    for (int child : node.children)
        if (!AddNode(model, child, m, depth + 1, mesh, hasNormals, error)) return false;
    return true;
}

// A model is content: it may carry its buffers and images inside itself (a .glb's chunk, a data
// URI), never name other files, which the library would read from wherever the path led.
bool NamesNoOtherFile(const std::string& bytes, bool binary, std::string& error) {
    std::string_view json = bytes;
    if (binary) {
        // Header (magic, version, length), then the JSON chunk's length and type.
        if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return true;  // the loader says
        // The size test above guarantees 20 bytes; with fewer, size() - 20 below would wrap to a
        // huge number and let any length through.
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 12, 4);
        if (length > bytes.size() - 20) return true;
        json = std::string_view(bytes).substr(20, length);
    }
    // Parses without exceptions: a syntax error comes back as a discarded value.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return true;  // the loader names the fault
    for (const char* list : {"buffers", "images"}) {
        if (!doc.contains(list) || !doc[list].is_array()) continue;
        for (const auto& entry : doc[list]) {
            if (!entry.is_object() || !entry.contains("uri")) continue;
            const auto& uri = entry["uri"];
            // rfind from position 0 matches only at the start, so "data:" further along a file
            // name does not count.
            if (!uri.is_string() || uri.get<std::string>().rfind("data:", 0) != 0) {
                error = std::string("its ") + list + " name a file outside the model";
                return false;
            }
        }
    }
    return true;
}

std::shared_ptr<Mesh> Read(const std::string& path, std::string& error) {
    // Bounded and regular: a FIFO or a device named as a model must not hang or fill the start.
    auto bytes = ReadBoundedFile(path, content_limits::kMediaFileBytes, error);
    if (!bytes) return nullptr;
    const bool binary = std::filesystem::path(path).extension() == ".glb";
    // Must come before the parse, because tinygltf opens the files a uri names while parsing.
    if (!NamesNoOtherFile(*bytes, binary, error)) return nullptr;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string warn;
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &error, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes->data()),
                                             static_cast<unsigned int>(bytes->size()))
               : loader.LoadASCIIFromString(&model, &error, &warn, bytes->data(),
                                            static_cast<unsigned int>(bytes->size()), "");
    if (!ok) {
        if (error.empty()) error = "not a glTF file";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    // One primitive without NORMAL clears this, which sends the whole merged mesh through
    // RecalculateNormals.
    bool hasNormals = true;
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // An unset or out-of-range default scene falls back to the first one.
        int scene =
            model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                ? model.defaultScene
                : 0;
        roots = model.scenes[scene].nodes;
    } else {
        for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) roots.push_back(i);
    }
    for (int root : roots)
        if (!AddNode(model, root, kIdentity, 0, *mesh, hasNormals, error)) return nullptr;
    if (mesh->indices.empty()) {
        error = "no triangles";
        return nullptr;
    }
    if (!hasNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Both maps are keyed by the path exactly as given and guarded by the mutex. A path sits in at
// most one of them, since a hit in either returns before Read runs.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Mesh>> models;
    std::unordered_map<std::string, std::string> failures;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

// Holds the lock through Read, so two callers asking for one path at once cause one load and share
// its Mesh; a call for another path waits as well.
std::shared_ptr<const Mesh> LoadModel(const std::string& path, std::string& error) {
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.models.find(path); it != cache.models.end()) return it->second;
    // A failed path is not tried again until ClearModelCache, so many props naming one broken file
    // read it once and all get the same message.
    if (auto it = cache.failures.find(path); it != cache.failures.end()) {
        error = it->second;
        return nullptr;
    }
    std::shared_ptr<const Mesh> mesh = Read(path, error);
    if (!mesh) {
        // The path goes in before the text is stored, so a repeat reports the same as the first
        // call, such as: models/hand.glb: mesh "palm": a primitive has no POSITION.
        error = path + ": " + error;
        cache.failures[path] = error;
        return nullptr;
    }
    cache.models[path] = mesh;
    return mesh;
}

// Failures go too, so a repaired file is read again. Meshes held elsewhere live on through their
// shared_ptr, and a later load makes a separate Mesh.
void ClearModelCache() {
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.models.clear();
    cache.failures.clear();
}

}  // namespace platform
