/*
 * Swaps an intact prop for its pieces when a contact or its own motion is fast enough. Glass
 * checks the contact, raises _broke and calls the virtual Break, which its subclasses override to
 * add their own effect around Shatter. Vase stands apart and also watches its own speed on each
 * physics step.
 */
#include "game/props/breaking_props.h"

#include <algorithm>
#include <memory>

#include "game/props/prop_helpers.h"
#include "platform/core/renderer.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace level_props {

namespace {

// The hitter's speed as it arrived. After the step a hit on something solid has already slowed
// the hitter, so a static prop also reads the speed from before the step.
float HitSpeed(const platform::Component& self, const platform::Collision& c) {
    // The caller must have checked c.rigidbody. For a static pane, a hitter slowed to 1 by the
    // impact but arriving at 4 counts as 4 and breaks a BreakForce of 3. A prop with a body of its
    // own uses only the hitter's speed.
    float speed = c.rigidbody->Velocity().Length();
    if (!self.GetComponent<platform::Rigidbody>())
        speed = std::max(speed, c.relativeVelocity.Length());
    return speed;
}

// The object itself stays active, since the break sound and TopGlass's routine are still started
// from it. Pieces are optional.
void HideAndShowPieces(platform::GameObject& go, platform::GameObject* pieces) {
    if (auto* collider = go.GetComponent<platform::Collider>()) collider->SetEnabled(false);
    if (auto* renderer = go.GetComponent<platform::MeshRenderer>()) renderer->SetEnabled(false);
    if (pieces) pieces->SetActive(true);
}

}  // namespace

void Glass::OnCollisionEnter(const platform::Collision& collision) {
    if (_broke || !collision.gameObject || !IsOnPlayerLayer(*collision.gameObject)) return;
    if (!collision.rigidbody || HitSpeed(*this, collision) <= BreakForce) return;
    // Raised before Break, so further contacts of the same hit don't shatter the pane again.
    _broke = true;
    Break(collision);
}

void Glass::Break(const platform::Collision&) {
    Shatter();
}

void Glass::Shatter() {
    HideAndShowPieces(gameObject(), PiecesGO);
    PlayPropSound(*this, breakSound);
}

void GlassDoor::Break(const platform::Collision& collision) {
    Shatter();
    if (PiecesGO) PiecesGO->transform().SetParent(LevelRoot(*this), true);
}

void TopGlass::Break(const platform::Collision& collision) {
    auto bodies = std::make_shared<std::vector<platform::Ref<platform::Rigidbody>>>();
    // The bodies are collected once, at the hit, and held as Refs so that one destroyed during the
    // push is skipped.
    for (auto* b : collision.gameObject->GetComponentsInChildren<platform::Rigidbody>())
        bodies->emplace_back(b);
    // Shared, because the routine's lambda can't change a value it captured by copy, and the time
    // left must last from frame to frame.
    auto left = std::make_shared<float>(kDownTime);
    platform::World* w = &world();
    StartRoutine([bodies, left, w] {
        // Returning true ends the routine. With frames of 0.125 s it pushes four times and adds 20
        // to the downward speed in all, whatever the body's mass.
        if (*left <= 0) return true;
        for (auto& b : *bodies)
            if (b)
                b->AddForce(platform::Vec3{0, -kDownSpeed, 0}, platform::ForceMode::VelocityChange);
        *left -= w->time().deltaTime;
        return *left <= 0;
    });
    Shatter();
}

void Vase::Awake() {
    _rigidbody = GetComponent<platform::Rigidbody>();
    if (PiecesGO) PiecesGO->SetActive(false);
}

void Vase::FixedUpdate() {
    // Without a rigidbody this check never breaks the vase, and only a contact with the character
    // can.
    if (!_broke && _rigidbody && _rigidbody->Velocity().Length() > kBreakSpeed) Break();
}

void Vase::OnCollisionEnter(const platform::Collision& collision) {
    if (_broke || !collision.gameObject || !IsOnPlayerLayer(*collision.gameObject)) return;
    // Here the hitter's speed counts, not the vase's, so a resting vase breaks too. Exactly
    // kBreakSpeed isn't enough.
    if (collision.rigidbody && collision.rigidbody->Velocity().Length() > kBreakSpeed) Break();
}

void Vase::Break() {
    _broke = true;
    HideAndShowPieces(gameObject(), PiecesGO);
    PlayPropSound(*this, breakSound);
}

}  // namespace level_props
