#pragma once
// A mesh drawn at its object's transform with one material.
// Scene file fields: "mesh" (a MeshKind name, default "box"), "model" (a glTF file under the
// content folder, "models/hand.glb", see model_loader.h) or "vertices"/"triangles" for an
// authored mesh, "segments", "tube", "bevel", "material" (library name), "color" / "emission" /
// "alpha" (give this object its own copy with these values), "castShadows", "receiveShadows",
// "visible".

#include <memory>
#include <optional>

#include "platform/render/material_renderer.h"
#include "platform/render/mesh.h"

namespace platform {

class MeshRenderer : public MaterialRenderer {
public:
    MeshRenderer();
    void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
    void SetShape(const MeshShape& shape) { mesh_ = Mesh::Builtin(shape); }
    void SetShape(MeshKind kind) { SetShape(MeshShape{kind}); }
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }

    std::optional<Bounds> WorldBounds() const override;

private:
    std::shared_ptr<const Mesh> mesh_;
};

// World-space box of a local box under a matrix.
Bounds TransformBounds(const Mat4& m, const Bounds& local);

}  // namespace platform
