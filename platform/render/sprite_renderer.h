#pragma once
// A textured quad in the world (footprints, the landing marker, decals): size x size in the
// object's local xy plane, centred, facing -z, or turned to face the camera when billboard is
// set. Lay it on the ground by rotating the object 90 degrees about x. Drawn blended after the
// opaque pass, unlit by default.
//
// Scene file fields: "texture" ("circle", "ring", "softCircle", "footprint", "square" or an
// image path under the content root), "size" [w, h], "color", "billboard", "sortingOrder",
// "material" (library name).

#include <memory>
#include <optional>

#include "platform/render/material_renderer.h"

namespace platform {

class SpriteRenderer : public MaterialRenderer {
public:
    SpriteRenderer();

    Color color = Color::White();  // multiplied with the material colour; alpha fades it
    Vec2 size{1, 1};
    bool billboard = false;
    int sortingOrder = 0;                      // higher draws later among sprites at similar depth
    std::shared_ptr<const UiTexture> texture;  // null: the material's texture, else white

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    std::optional<Bounds> WorldBounds() const override;

    // Shared procedural textures: "circle", "softCircle", "ring", "square", "footprint".
    // Returns null for an unknown name.
    static std::shared_ptr<const UiTexture> BuiltinTexture(std::string_view name);
    // Loads an image file (PNG, ...) once per path; null and a logged error when unreadable.
    static std::shared_ptr<const UiTexture> LoadTexture(const std::string& path);
};

}  // namespace platform
