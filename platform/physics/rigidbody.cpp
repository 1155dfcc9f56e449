/*
 * Keeps a rigid body's settings in fields and passes them on to its Bullet body once one exists.
 * Some setters write to Bullet at once, while others only tell PhysicsWorld that the body changed
 * or mark it dirty. Velocities and forces go straight to the Bullet body and are dropped when
 * there is none. Requested moves wait on the shared Body record, where Position and Rotation
 * already report them; without a Bullet body they go to the transform.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

namespace {

// The cast lets const getters use the same lookup as the setters. The result can be null, so
// callers test it first.
btRigidBody* Bt(const Rigidbody& rb) {
    return BulletBody(const_cast<Rigidbody&>(rb));
}

// Inverts Bullet's world inverse inertia to get the inertia itself. An axis with zero inverse
// inertia makes the matrix singular; the zero matrix returned then turns an Acceleration torque
// into no torque instead of infinities.
btMatrix3x3 WorldInertia(const btRigidBody& body) {
    btMatrix3x3 inv = body.getInvInertiaTensorWorld();
    if (std::abs(inv.determinant()) < 1e-12f) return btMatrix3x3::getIdentity() * 0.0f;
    return inv.inverse();
}

}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::Describe(Fields<Rigidbody> f) {
    f.Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass);
    f.Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag);
    f.Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag);
    f.Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic);
    f.Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity);
    f.Custom("constraints", "whole number",
             [](Rigidbody& rb, const FieldReader& r) {
                 rb.SetConstraints(static_cast<uint32_t>(r.Int("constraints", 0)));
             })
        .Shown("0")
        .Note("bit flags as `RigidbodyConstraints`");
    f.Custom("centerOfMass", "[x, y, z]", [](Rigidbody& rb, const FieldReader& r) {
         // Set only when the key is present, because SetCenterOfMass also switches off the
         // automatic centre; a default passed here would pin the centre to the origin.
         if (r.Has("centerOfMass")) rb.SetCenterOfMass(r.Vector3("centerOfMass", {}));
     }).Shown("automatic");
    f.Property("solverIterations", &Rigidbody::SolverIterations, &Rigidbody::SetSolverIterations);
    f.Property("solverVelocityIterations", &Rigidbody::SolverVelocityIterations,
               &Rigidbody::SetSolverVelocityIterations);
}

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() {
    world().GetSystem<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (physics_) physics_->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats a mass of zero as a static body, so the floor keeps a dynamic body dynamic.
    mass_ = std::max(mass, 1e-4f);
    if (physics_) physics_->BodyChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    // Damping can change on the live body, so BodyChanged is not needed. With no Bullet body yet,
    // only the field is kept.
    if (body_ && body_->body) physics_->Impl().ApplyDamping(*body_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    if (body_ && body_->body) physics_->Impl().ApplyDamping(*body_);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (physics_) physics_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (physics_) physics_->BodyChanged(*this);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    if (physics_) physics_->BodyChanged(*this);
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    constraints_ = constraints;
    if (physics_) physics_->BodyChanged(*this);
}

// comLocal has the scale baked in, so it is divided out per axis: 1 at scale 2 reads as 0.5. An
// axis with almost no scale gives 0 rather than a division by zero, and an automatic centre reads
// as zero until there is a body.
Vec3 Rigidbody::CenterOfMass() const {
    if (customCenterOfMass_) return centerOfMass_;
    if (!body_) return {};
    Vec3 s = body_->scale;
    auto d = [](float a, float b) { return std::abs(b) < 1e-8f ? 0.0f : a / b; };
    return {d(body_->comLocal.x, s.x), d(body_->comLocal.y, s.y), d(body_->comLocal.z, s.z)};
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    // The Bullet body is not touched here, only marked. Until it is updated, CenterOfMass returns
    // the new value while WorldCenterOfMass still reads Bullet's old one.
    if (body_) {
        body_->dirty = true;
        physics_->Impl().structureDirty = true;
    }
}

void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    if (body_) {
        body_->dirty = true;
        physics_->Impl().structureDirty = true;
    }
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (btRigidBody* b = Bt(*this)) return FromBt(b->getCenterOfMassPosition());
    return transform().TransformPoint(CenterOfMass());
}

void Rigidbody::SetSolverIterations(int iterations) {
    solverIterations_ = std::max(iterations, 1);
    // IslandSolver reads the count from user index 2, so it must be kept in step with the field.
    if (body_ && body_->body) body_->body->setUserIndex2(solverIterations_);
}

void Rigidbody::SetSolverVelocityIterations(int iterations) {
    solverVelocityIterations_ = std::max(iterations, 1);
}

Vec3 Rigidbody::Velocity() const {
    btRigidBody* b = Bt(*this);
    return b ? FromBt(b->getLinearVelocity()) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (btRigidBody* b = Bt(*this)) {
        if (kinematic_) return;
        // The linear factor removes locked axes: a factor of (1, 0, 1) turns (2, 3, 4) into (2, 0,
        // 4).
        b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
        // Bullet does not wake a sleeping body when its velocity is set. A zero velocity leaves it
        // asleep.
        if (v.SqrLength() > 0) b->activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    btRigidBody* b = Bt(*this);
    return b ? FromBt(b->getAngularVelocity()) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (btRigidBody* b = Bt(*this)) {
        if (kinematic_) return;
        // Limits the length and keeps the direction: with a limit of 7, (0, 14, 0) becomes (0, 7,
        // 0).
        w = Vec3::ClampMagnitude(w, maxAngularVelocity_);
        b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
        if (w.SqrLength() > 0) b->activate(true);
    }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    btRigidBody* b = Bt(*this);
    if (!b) return {};
    // Bullet wants the offset from the centre of mass, in world axes, and adds the spin's share:
    // spinning at (0, 0, 2), a point at offset (1, 0, 0) gains (0, 2, 0).
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vec3 Rigidbody::Position() const {
    btRigidBody* b = Bt(*this);
    if (!b) return transform().Position();
    if (body_->hasMove) return body_->movePos;
    const btTransform& f = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off: origin (0, 5, 0),
    // unrotated, with comLocal (0, 1, 0) gives (0, 4, 0).
    return FromBt(f.getOrigin()) - FromBt(f.getRotation()) * body_->comLocal;
}

Quat Rigidbody::Rotation() const {
    btRigidBody* b = Bt(*this);
    if (!b) return transform().Rotation();
    if (body_->hasMove) return body_->moveRot;
    return FromBt(b->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(Vec3 position) {
    if (!Bt(*this)) {
        transform().SetPosition(position);
        return;
    }
    // The first move of a pair fills in the other half from the current pose. Rotation must be
    // read before hasMove is set, or it would return the stale moveRot. A later MoveRotation then
    // keeps this position.
    if (!body_->hasMove) {
        body_->moveRot = Rotation();
        body_->hasMove = true;
    }
    body_->movePos = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    if (!Bt(*this)) {
        transform().SetRotation(rotation);
        return;
    }
    if (!body_->hasMove) {
        body_->movePos = Position();
        body_->hasMove = true;
    }
    body_->moveRot = rotation.Normalized();
}

// Wakes the body even for a zero force. Force and Acceleration build up until the step; Impulse
// and VelocityChange alter the velocity at once. Acceleration is scaled by mass, so 10 on a mass
// of 2 is a force of 20.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    btRigidBody* b = Bt(*this);
    if (!b || kinematic_) return;
    b->activate(true);
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Setting the velocity directly bypasses the linear factor that Bullet's force and
            // impulse calls apply, so it is applied here to keep locked axes still.
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    // A rotation queued by MoveRotation already counts here, before the body has turned.
    AddForce(Rotation() * localForce, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* b = Bt(*this);
    if (!b || kinematic_) return;
    b->activate(true);
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Torque is inertia times angular acceleration, the rotational match of scaling a
            // force by mass.
            b->applyTorque(WorldInertia(*b) * t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
}

void Rigidbody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
    AddTorque(Rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    btRigidBody* b = Bt(*this);
    if (!b || kinematic_) return;
    b->activate(true);
    btVector3 rel = ToBt(worldPosition) - b->getCenterOfMassPosition();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // Scaling by mass makes the centre's velocity change by the given amount: 3 on a mass
            // of 2 is an impulse of 6, and 6 / 2 = 3. The spin it adds still depends on the
            // inertia.
            b->applyImpulse(f * mass_, rel);
            break;
    }
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = Bt(*this)) {
        if (kinematic_ || neverSleep_) return;
        // Velocities are cleared first, otherwise the body would resume its old motion when woken.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Bt(*this)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Bt(*this);
    // Kinematic bodies, and those without a Bullet body, never count as sleeping.
    return b && !kinematic_ && !b->isActive();
}

void Rigidbody::SetNeverSleep(bool never) {
    neverSleep_ = never;
    if (physics_) physics_->BodyChanged(*this);
}

}  // namespace platform
