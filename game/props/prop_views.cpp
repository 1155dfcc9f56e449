/*
 * Ties props to the character: a contact can kill it, break a prop, play a sound or stick the prop
 * to it. Inject must run before the Awake or Start that subscribes or resolves services through
 * it. The ambulance and axe then begin moving from callbacks, while collision handlers recognise
 * the character by layer name or through PlayerController::GetFromCollider. One-shot flags stop
 * breaking and sticking from happening twice.
 */
#include "game/props/prop_views.h"

#include <fmt/format.h>

#include "game/player/player_controller.h"
#include "game/props/level_start_hook.h"
#include "game/props/prop_helpers.h"
#include "library/camera/abstract_camera_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/utilities/collections.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/signal_hub.h"
#include "platform/physics/cloth.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace stumbrix {

using platform::Vec3;

namespace {

// Goes by the layer's name, where level_props::IsOnPlayerLayer compares a number. A true result
// also guarantees a collider, which AxeView relies on when it dereferences it.
bool OnNamedPlayerLayer(const platform::Collision& c) {
    return c.collider && platform::layers::NameOf(c.collider->gameObject().Layer()) == "Player";
}

}  // namespace

// ---- AmbulanceView ----

void AmbulanceView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void AmbulanceView::Awake() {
    rigidbody = GetComponent<platform::Rigidbody>();
    if (!container_) return;
    container_->Signals().Subscribe<corvane::LevelStartSignal>(*this, [this] {
        // Tested before `drive` is set, so the siren sounds on the first start signal and not on a
        // repeated one.
        if (!drive) level_props::PlayPropSound(*this, sirenSound);
        drive = true;
    });
}

// Resolved on first need and then kept. A failed lookup is not remembered, so a character
// registered later is still found.
PlayerController* AmbulanceView::Player() {
    if (!playerController && container_)
        playerController = container_->TryResolve<PlayerController>();
    return playerController;
}

void AmbulanceView::FixedUpdate() {
    // The push follows world z, however the ambulance is turned.
    if (drive && rigidbody) rigidbody->AddForce(Vec3{0, 0, force}, platform::ForceMode::Force);
}

void AmbulanceView::OnCollisionEnter(const platform::Collision& collision) {
    if (!OnNamedPlayerLayer(collision)) return;
    if (PlayerController* player = Player()) player->TryDie();
}

// ---- AxeView ----

void AxeView::Inject(platform::di::Container& container) {
    cameraController = container.TryResolve<corvane::camera::AbstractCameraController>();
    signalBus = &container.Signals();
}

void AxeView::Start() {
    rigidbody = GetComponent<platform::Rigidbody>();
    BeginNowOrAtLevelStart(*this, signalBus, enableOnLevelStart, [this] {
        // The spin is set once; from then on the physics alone carries it.
        if (rigidbody) rigidbody->SetAngularVelocity(velocity);
    });
}

void AxeView::Update() {
    if (!block || !cameraController) return;
    const float distance =
        (block->transform().Position() - cameraController->transform().Position()).Length();
    // Evaluated each frame because both the axe and the camera may have moved.
    block->material()->SetAlpha(transparencyToCamera.Evaluate(distance));
}

void AxeView::OnCollisionEnter(const platform::Collision& collision) {
    if (!OnNamedPlayerLayer(collision)) return;
    const float impact = collision.impulse.Length();
    // Logged before the threshold test, so hits too weak to kill show up as well. With
    // minimumImpact 1, an impulse of (0.3, 0, 0.4) has length 0.5 and is survived; (3, 0, 4) has
    // length 5 and kills.
    platform::Log::Info(*this, fmt::format("hit the character with an impulse of {:.2f}", impact));
    if (impact < minimumImpact) return;
    if (PlayerController* player = PlayerController::GetFromCollider(*collision.collider))
        player->TryDie();
}

// ---- Breakable ----

void Breakable::Break() {
    if (broken_) return;
    broken_ = true;
    // The object is hidden and not destroyed, so its components live on. Going kinematic keeps the
    // body from falling once its colliders are off.
    for (auto* r : gameObject().GetComponents<platform::MeshRenderer>()) r->SetEnabled(false);
    for (auto* c : gameObject().GetComponents<platform::Collider>()) c->SetEnabled(false);
    if (auto* body = GetComponent<platform::Rigidbody>()) body->SetIsKinematic(true);
    if (pieces) {
        // The pieces leave the prop before they are switched on, keeping their world pose, so they
        // no longer follow its transform.
        pieces->transform().SetParent(level_props::LevelRoot(*this), true);
        pieces->SetActive(true);
    }
    level_props::PlayPropSound(*this, breakSound);
}

// ---- BreakableView ----

void BreakableView::Awake() {
    breakable = GetComponent<Breakable>();
    if (!breakable)
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has nothing to break");
}

void BreakableView::OnCollisionEnter(const platform::Collision& collision) {
    // isBroken stops this view from asking twice; Breakable keeps its own flag for calls from
    // elsewhere.
    if (isBroken || !breakable || !collision.collider) return;
    if (!PlayerController::GetFromCollider(*collision.collider)) return;
    isBroken = true;
    breakable->Break();
}

// ---- HitSoundView ----

void HitSoundView::OnCollisionEnter(const platform::Collision& collision) {
    // A hit at exactly minSpeed still sounds.
    if (!collision.collider || collision.relativeVelocity.Length() < minSpeed) return;
    if (PlayerController::GetFromCollider(*collision.collider))
        level_props::PlayPropSound(*this, sound);
}

// ---- CarpetView ----

void CarpetView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void CarpetView::Start() {
    cloth = GetComponent<platform::Cloth>();
    PlayerController* player = container_ ? container_->TryResolve<PlayerController>() : nullptr;
    if (!cloth || !player) return;
    const platform::GameObject& body = player->gameObject();
    cloth->SetCapsuleColliders(body.GetComponentsInChildren<platform::CapsuleCollider>());
    std::vector<std::pair<platform::SphereCollider*, platform::SphereCollider*>> spheres;
    // The cloth takes spheres in pairs; pairing each with itself keeps it separate from the
    // others.
    for (auto* s : body.GetComponentsInChildren<platform::SphereCollider>())
        spheres.emplace_back(s, s);
    cloth->SetSphereColliders(std::move(spheres));
}

// ---- HeapView ----

void HeapView::Awake() {
    // A random pick needs at least one name. A count of 0 passes quietly, as nothing is picked.
    if (count > 0 && templates.empty()) {
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has no pieces to heap");
        return;
    }
    auto& random = world().random();
    for (int i = 0; i < count; ++i) {
        const std::string& name = corvane::Collections::GetRandom(templates, random);
        platform::GameObject* piece = level_props::SpawnTemplate(*this, name, &transform());
        // A template that cannot be built costs one piece, so the heap may hold fewer than
        // `count`.
        if (!piece) continue;
        const Vec3 offset = level_props::RandomBetween(random, bounds.Min(), bounds.Max());
        // The offset is not turned with the heap: a heap at (0, 2, 0) and an offset of (1, 0.5, 0)
        // put the piece at (1, 2.5, 0).
        piece->transform().SetPositionAndRotation(transform().Position() + offset,
                                                  level_props::RandomRotation(random));
    }
}

// ---- StickyObjectView ----

void StickyObjectView::Awake() {
    collider = GetComponent<platform::Collider>();
    rigidbody = GetComponent<platform::Rigidbody>();
}

void StickyObjectView::OnCollisionEnter(const platform::Collision& collision) {
    if (isTriggered || !collision.collider) return;
    if (!PlayerController::GetFromCollider(*collision.collider)) return;
    onTrigger.Raise();
    isTriggered = true;
    level_props::PlayPropSound(*this, stickSound);
    // Collisions and dynamics are switched off before the parenting, so that physics does not pull
    // the prop away from the part it follows.
    if (collider) collider->SetEnabled(false);
    if (rigidbody) rigidbody->SetIsKinematic(true);
    // The parent is the very collider that was hit, and keeping the world pose stops the prop from
    // jumping.
    transform().SetParent(&collision.collider->transform(), true);
}

}  // namespace stumbrix
