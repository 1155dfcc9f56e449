/*
 * Gives a mesh renderer a default unit box and computes its world bounds for whatever mesh it
 * holds.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

namespace platform {

MeshRenderer::MeshRenderer() {
    mesh_ = Mesh::Builtin(MeshShape{MeshKind::Box});
}

Bounds TransformBounds(const Mat4& m, const Bounds& local) {
    Vec3 c = m.MultiplyPoint(local.center);
    Vec3 e;
    for (int r = 0; r < 3; ++r) {
        // Absolute entries keep rotated extents from cancelling: 0.5 half-sizes turned 45 degrees
        // about y give 0.354 + 0.354 = 0.707 along x.
        e[r] = std::abs(m.At(r, 0)) * local.extents.x + std::abs(m.At(r, 1)) * local.extents.y +
               std::abs(m.At(r, 2)) * local.extents.z;
    }
    return {c, e};
}

std::optional<Bounds> MeshRenderer::WorldBounds() const {
    if (!mesh_ || mesh_->vertices.empty()) return std::nullopt;
    return TransformBounds(transform().LocalToWorldMatrix(), mesh_->bounds);
}

}  // namespace platform
