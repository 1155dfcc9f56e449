#pragma once
// Draws the Cloth on the same object: its simulated vertices, both sides, re-shaded every frame.
// Scene file: {"type": "ClothRenderer", "material": ..., "color": ...} next to a "Cloth".

#include <memory>
#include <optional>

#include "platform/render/material_renderer.h"
#include "platform/render/mesh.h"

namespace platform {

class ClothRenderer : public MaterialRenderer {
public:
    ClothRenderer();
    // Rebuilds the mesh from the cloth's vertices when they changed; called by the renderer.
    const Mesh* CurrentMesh() const;
    std::optional<Bounds> WorldBounds() const override;

private:
    std::shared_ptr<Mesh> mesh_;
    mutable std::vector<Vec3> last_;
};

}  // namespace platform
