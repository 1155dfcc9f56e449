/*
 * Drives level props through bodies, joints and transforms. Inject hands Move, Rotate and
 * WakeRigids the signal hub, and it must run before the Start or Awake that uses the hub to wait
 * for the level start. Their callbacks then set a flag that FixedUpdate polls, or release held
 * bodies. The other props react to trigger contacts, set up their physics once, or work when an
 * authoring method is called.
 */
#include "game/props/physics_props.h"

#include <fmt/format.h>

#include "game/props/level_start_hook.h"
#include "game/props/prop_helpers.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/signal_hub.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace level_props {

using platform::Vec3;

namespace {

// Without a hub `then` never runs, so the owner stays in its waiting state and the warning is the
// only sign of it.
void WhenLevelStarts(platform::Component& owner, platform::di::SignalHub* hub,
                     std::function<void()> then) {
    if (!hub) {
        platform::Log::Warning(owner, "\"" + owner.gameObject().Name() +
                                          "\" cannot hear the level start; it stays asleep");
        return;
    }
    hub->Subscribe<corvane::LevelStartSignal>(owner, [then = std::move(then)] { then(); });
}

}  // namespace

// ---- Trampoline ----

void Trampoline::Awake() {
    for (auto* marker : InChildren<JointCreator>(*this)) {
        auto* joint = gameObject().AddComponent<platform::SpringJoint>();
        joint->SetAutoConfigureConnectedAnchor(false);
        // The anchor is local to the trampoline and the connected anchor a world point, so that
        // both name the marker's place.
        const Vec3 at = marker->transform().Position();
        // For an unturned, unscaled trampoline at (0, 1, 0) and a marker at (2, 1, 0), the anchor
        // is (2, 0, 0) and the connected anchor (2, 1, 0).
        joint->SetAnchor(transform().InverseTransformPoint(at));
        joint->SetConnectedAnchor(at);
        joint->spring = SpringVal;
    }
}

void Trampoline::SetSpringSpecs() {
    // Awake adds its joints to the trampoline's own object, which InChildren covers too.
    for (auto* joint : InChildren<platform::SpringJoint>(*this)) {
        joint->spring = SpringVal;
        joint->damper = DamperVal;
    }
}

// ---- Wind ----

void Wind::OnTriggerStay(platform::Collider& other) {
    auto* body = other.gameObject().GetComponent<platform::Rigidbody>();
    if (!body) return;
    const float strength = world().random().Range(MinForce, MaxForce);
    body->AddForce(transform().Forward() * strength, platform::ForceMode::Force);
}

// ---- Move ----

void Move::Inject(platform::di::Container& container) {
    _signalBus = &container.Signals();
}

void Move::Start() {
    _rigidbody = GetComponent<platform::Rigidbody>();
    _canMove = false;
    WhenLevelStarts(*this, _signalBus, [this] { _canMove = true; });
}

void Move::FixedUpdate() {
    if (!_canMove || !_rigidbody) return;
    // With MoveDir (0, 0, 3) and a step of 0.02 s the body advances 0.06 units.
    _rigidbody->MovePosition(_rigidbody->Position() + MoveDir * world().time().fixedDeltaTime);
}

// ---- Rotate ----

void Rotate::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
}

void Rotate::Start() {
    stumbrix::BeginNowOrAtLevelStart(*this, signalBus_, enableOnLevelStart,
                                     [this] { turning_ = true; });
}

void Rotate::FixedUpdate() {
    if (!turning_) return;
    transform().Rotate(RotateAm * world().time().fixedDeltaTime);
}

// ---- RockingChair ----

void RockingChair::Awake() {
    auto* body = GetComponent<platform::Rigidbody>();
    // A local position is measured from the parent, so COM must be a direct child of the chair.
    if (body && COM) body->SetCenterOfMass(COM->LocalPosition());
}

// ---- NGon ----

void NGon::BuildNGon(int n) {
    if (n <= 0) return;
    platform::GameObject* ring = world().CreateObject(fmt::format("{}-gon", n));
    const float step = 360.0f / static_cast<float>(n);
    platform::Log::Warning(*this, fmt::format("{}", step));
    for (int i = 0; i < n; ++i) {
        // For n = 4 the step is 90 degrees. The NGon itself turns before each copy, and after all
        // four it faces its first heading again.
        transform().Rotate(Vec3{0, step, 0});
        platform::GameObject* copy = SpawnTemplate(*this, Template);
        if (!copy) return;
        copy->transform().SetParent(&ring->transform(), false);
        copy->transform().SetPositionAndRotation(transform().Forward() * 2.0f,
                                                 transform().Rotation());
    }
}

// ---- RandomizeRotations ----

void RandomizeRotations::Randomize() {
    auto& random = world().random();
    // A std::function, because the lambda calls itself. Parents are placed before their children,
    // since moving a parent later would drag placed children along. An inactive object keeps its
    // whole branch out.
    std::function<void(platform::Transform&)> scatter = [&](platform::Transform& t) {
        if (!t.gameObject().ActiveInHierarchy()) return;
        t.SetPositionAndRotation({random.Range(-0.5f, 0.5f), 0.2f, random.Range(-5.0f, 0.0f)},
                                 RandomRotation(random));
        for (platform::Transform* child : t.Children()) scatter(*child);
    };
    scatter(transform());
}

// ---- RigidIterations ----

void RigidIterations::Start() {
    if (auto* body = GetComponent<platform::Rigidbody>()) {
        body->SetSolverIterations(SolverIterations);
        body->SetSolverVelocityIterations(SolverVelocityIterations);
    }
}

// ---- SetProperties ----

void SetProperties::SetRigidProperties() {
    for (auto* body : InChildren<platform::Rigidbody>(*this)) {
        body->SetMass(Mass);
        if (auto* mesh = body->GetComponent<platform::MeshCollider>()) mesh->SetConvex(true);
    }
}

// ---- LowerFriction ----

void LowerFriction::OnTriggerEnter(platform::Collider& other) {
    if (!IsOnPlayerLayer(other.gameObject()) || !RampCollider) return;
    // Nothing here puts the former material back, so the ramp stays slippery after the character
    // leaves.
    RampCollider->SetSharedMaterial(PhysicMat);
}

// ---- WakeRigids ----

void WakeRigids::Inject(platform::di::Container& container) {
    _signalBus = &container.Signals();
}

void WakeRigids::Awake() {
    // Refs, not bare pointers: a body may be destroyed before the level starts, and the callback
    // then skips it. The bodies' earlier drags are not kept; the free constants replace them.
    std::vector<platform::Ref<platform::Rigidbody>> bodies;
    for (auto* body : InChildren<platform::Rigidbody>(*this)) {
        body->SetDrag(kHeldDrag);
        body->SetAngularDrag(kHeldDrag);
        bodies.emplace_back(body);
    }
    WhenLevelStarts(*this, _signalBus, [bodies] {
        for (auto& b : bodies)
            if (b) {
                b->SetDrag(kFreeDrag);
                b->SetAngularDrag(kFreeAngularDrag);
            }
    });
}

}  // namespace level_props
