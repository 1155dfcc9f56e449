#pragma once
// Hazards that announce themselves before they matter: a vehicle coming from behind throws its
// flashing lights onto the road ahead of it, up to the character's heels, and turns see-through
// as it nears the camera; a stomping hand marks the walkway where its palm lands with a shadow
// that darkens as the palm comes down.
// Both live on the prop's root and draw their own marks, so a new model for the prop keeps them.

#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class MeshRenderer;
class Material;
}  // namespace platform

namespace stumbrix {

class PlayerController;

class ApproachWarningView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Update() override;
    // Whether the lights on the road show this frame, and where (tests).
    bool WarningShown() const;
    platform::Vec3 WarningPosition() const;

    // Authored.
    float front = 1.7f;          // the vehicle's nose ahead of its origin, metres
    float lead = 8;              // how far ahead of the nose the lights fall on the road
    float pastCharacter = 2.5f;  // the lights never go further than this past the character
    float warnDistance = 30;     // the lights show once the nose is this near the character
    float flashRate = 2;         // flashes a second far away; four times faster at the heels
    platform::Vec3 size{2.4f, 0.02f, 1.6f};
    platform::Color colorA{1, 0.15f, 0.2f, 0.6f};
    platform::Color colorB{0.15f, 0.45f, 1, 0.6f};
    float fadeNear = 2.5f;  // nearer the camera than this, the vehicle is at its faintest
    float fadeFar = 6;      // farther than this, it is solid
    float fadedAlpha = 0.25f;

private:
    PlayerController* Player();
    bool Driving() const;
    void Fade();
    platform::di::Container* container_ = nullptr;
    PlayerController* player_ = nullptr;
    platform::GameObject* marker_ = nullptr;
    platform::MeshRenderer* markerRenderer_ = nullptr;
    float phase_ = 0;
};

class DropShadowView : public platform::Component {
public:
    void Start() override;
    void LateUpdate() override;
    bool ShadowShown() const;
    platform::Vec3 ShadowPosition() const;
    float ShadowAlpha() const;

    // Authored.
    platform::Vec3 casterOffset{0, 0, 0};    // the palm, in the prop's own space
    platform::Vec3 landingAngles{0, 0, 0};   // the prop's turn (Euler degrees) as it lands
    platform::Vec3 size{2.6f, 0.01f, 1.2f};  // the mark on the ground
    float maxDistance = 4;   // the palm this far from where it lands: the faintest mark
    float faintest = 0.12f;  // its opacity then; it darkens as the palm comes down
    float darkest = 0.6f;    // and this with the palm on the ground

private:
    platform::GameObject* shadow_ = nullptr;
    platform::MeshRenderer* renderer_ = nullptr;
    platform::Vec3 landing_;
};

}  // namespace stumbrix
