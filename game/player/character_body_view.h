#pragma once
// The character's visible body: chunky primitives (capsule limbs, a big round head, mitten
// hands, shoes, an outfit) parented under the physical ragdoll bones so they follow the
// simulation without any per-frame work. The ragdoll itself has only colliders.
//
// Template fields (colours "#RRGGBB"): "skinColor", "outfitColor" (shirt and sleeves),
// "outfitAccentColor" (belly patch), "pantsColor", "shoeColor", "hairColor", "eyeColor",
// "chunkiness" (limb thickness relative to the colliders), "headScale" (head diameter
// relative to the head collider's).

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"

namespace platform {
class Material;
class MeshRenderer;
}  // namespace platform

namespace stumbrix {

class CharacterBodyView : public platform::Component {
public:
    platform::Color skinColor = platform::Color::FromHex("#FFCFA6");
    platform::Color outfitColor = platform::Color::FromHex("#FF6B57");
    platform::Color outfitAccentColor = platform::Color::FromHex("#FFE066");
    platform::Color pantsColor = platform::Color::FromHex("#3F7FD9");
    platform::Color shoeColor = platform::Color::FromHex("#FFFFFF");
    platform::Color hairColor = platform::Color::FromHex("#6B4226");
    platform::Color eyeColor = platform::Color::FromHex("#2B2B3A");
    float chunkiness = 1.5f;
    float headScale = 1.45f;

    void Start() override;

    // Builds the visuals under the bones found below this object (once); false when no bone
    // was found. Safe to call before Start, e.g. from a test or a skin preview.
    bool Attach();
    bool Attached() const { return !parts_.empty(); }
    // Pushes the colour fields into the body's materials (after a skin changes them).
    void ApplyColours();
    // Shows or hides the built-in body (a worn skin replaces it); kept for a later Attach.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Every visual object made by Attach.
    const std::vector<platform::GameObject*>& Parts() const { return parts_; }

private:
    enum class Paint { Skin, Outfit, Accent, Pants, Shoe, Hair, Eye, Cheek, Count };
    platform::MeshRenderer* AddPart(platform::Transform& bone, const char* name,
                                    const platform::MeshShape& shape, platform::Vec3 position,
                                    platform::Vec3 scale, Paint paint,
                                    platform::Quat rotation = platform::Quat::Identity());
    platform::Color PaintColour(Paint paint) const;

    std::vector<platform::GameObject*> parts_;
    bool visible_ = true;
    std::shared_ptr<platform::Material> materials_[static_cast<int>(Paint::Count)];
};

}  // namespace stumbrix
