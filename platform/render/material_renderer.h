#pragma once
// The renderers that draw with materials (meshes, skinned meshes, sprites) share this.
//
// sharedMaterial() is the material as assigned (often a library material shared by many
// objects); material() gives this renderer its own copy on first access and returns that copy
// from then on, so changing it ("_EmissionColor" on a finish line) affects this object only.

#include <memory>
#include <vector>

#include "platform/core/renderer.h"
#include "platform/render/material.h"

namespace platform {

class MaterialRenderer : public Renderer {
public:
    MaterialRenderer();

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material (copied on first access).
    std::shared_ptr<Material> material();
    // Assigns m as this renderer's own material (no further copy on material()).
    void SetMaterial(std::shared_ptr<Material> m);

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> ms);

    bool castShadows = true;
    bool receiveShadows = true;

    // What the renderer draws with (never null).
    const Material& DrawMaterial(size_t index = 0) const;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;
};

}  // namespace platform
