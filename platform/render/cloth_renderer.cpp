/*
 * Mirrors the simulated cloth into one mesh that is kept and refilled, so its id stays the same
 * while its version counts the rebuilds.
 */
#include "platform/render/cloth_renderer.h"

#include "platform/physics/cloth.h"

namespace platform {

ClothRenderer::ClothRenderer() : mesh_(std::make_shared<Mesh>()) {
    mesh_->id = Mesh::NextId();
    castShadows = true;
}

const Mesh* ClothRenderer::CurrentMesh() const {
    auto* cloth = GetComponent<Cloth>();
    if (!cloth || cloth->Vertices().empty() || cloth->Triangles().empty()) return nullptr;
    const auto& v = cloth->Vertices();
    // Skips the rebuild when positions and index count are unchanged. Comparing with the last copy
    // costs a pass over the vertices but saves recomputing normals and bounds.
    if (v == last_ && mesh_->indices.size() == cloth->Triangles().size()) return mesh_.get();
    last_ = v;
    Mesh& m = *mesh_;
    m.vertices.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) m.vertices[i] = {v[i], {}, Color::White()};
    m.indices = cloth->Triangles();
    m.RecalculateNormals();
    m.RecalculateBounds();
    ++m.version;
    return mesh_.get();
}

std::optional<Bounds> ClothRenderer::WorldBounds() const {
    const Mesh* m = CurrentMesh();
    if (!m) return std::nullopt;
    return m->bounds;  // the cloth's vertices are already in world space
}

}  // namespace platform
