/*
 * Keeps a renderer's material slots and a parallel list of flags telling whether each slot is the
 * renderer's own. Shared setters clear the flags, the others set them, and material() and
 * materials() copy a slot whose flag is still clear. Both lists must keep the same length, since
 * positions in one index the other.
 */
#include "platform/render/material_renderer.h"

namespace platform {

namespace {
const Material& DefaultMaterial() {
    static const Material white("Default");
    return white;
}
}  // namespace

MaterialRenderer::MaterialRenderer() {}

std::shared_ptr<Material> MaterialRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

// Replaces the first slot only; further slots and their flags stay.
void MaterialRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        owned_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        owned_[0] = false;
    }
}

std::shared_ptr<Material> MaterialRenderer::material() {
    if (materials_.empty()) {
        materials_.push_back(std::make_shared<Material>(DefaultMaterial()));
        owned_.push_back(true);
    } else if (!owned_[0]) {
        // A null slot becomes a copy of the default, so the shared white object itself is never
        // handed out for editing.
        materials_[0] = materials_[0] ? std::make_shared<Material>(*materials_[0])
                                      : std::make_shared<Material>(DefaultMaterial());
        owned_[0] = true;
    }
    return materials_[0];
}

void MaterialRenderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    // Slot 0 exists by now, because the call above adds it when the list is empty.
    owned_[0] = true;
}

void MaterialRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
    materials_ = std::move(ms);
    owned_.assign(materials_.size(), false);
}

const std::vector<std::shared_ptr<Material>>& MaterialRenderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (owned_[i]) continue;
        materials_[i] = materials_[i] ? std::make_shared<Material>(*materials_[i])
                                      : std::make_shared<Material>(DefaultMaterial());
        owned_[i] = true;
    }
    return materials_;
}

void MaterialRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> ms) {
    materials_ = std::move(ms);
    owned_.assign(materials_.size(), true);
}

// Falls back from the slot to slot 0, then to the default: index 2 with one material draws with
// slot 0.
const Material& MaterialRenderer::DrawMaterial(size_t index) const {
    if (index < materials_.size() && materials_[index]) return *materials_[index];
    if (!materials_.empty() && materials_[0]) return *materials_[0];
    return DefaultMaterial();
}

}  // namespace platform
