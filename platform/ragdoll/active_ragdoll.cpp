/*
 * Drives physical bones after a target skeleton from a listener that runs before each physics
 * step. Step clears pointers to destroyed parts, poses the target, lets the active behaviour run,
 * then turns the remaining error into velocities and torques on the Bullet bodies. The behaviour
 * scales the pin and muscle strength through its multipliers. Target positions are remembered
 * between steps to estimate target speed, and haveLastTarget_ is cleared whenever that memory no
 * longer fits.
 */
#include "platform/ragdoll/active_ragdoll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/ragdoll/leg_ik.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"

namespace platform {

using namespace physics_detail;

ActiveRagdoll::~ActiveRagdoll() = default;

void ActiveRagdoll::OnEnable() {
    physics_ = &world().GetSystem<PhysicsWorld>();
    // The callback captures this, so it has to be removed before the component goes away;
    // OnDisable and OnDestroy both see to that.
    listener_ = physics_->AddPreStepListener([this](float dt) { Step(dt); });
    haveLastTarget_ = false;
}

void ActiveRagdoll::OnDisable() {
    if (physics_ && listener_) physics_->RemovePreStepListener(listener_);
    // Zero means no listener, which makes the second call from OnDestroy harmless after a disable.
    listener_ = 0;
}

void ActiveRagdoll::OnDestroy() {
    OnDisable();
}

Muscle* ActiveRagdoll::FindMuscle(MuscleGroup group) {
    for (Muscle& m : muscles_)
        if (m.group == group) return &m;
    return nullptr;
}

Muscle* ActiveRagdoll::FindMuscle(std::string_view boneName) {
    for (Muscle& m : muscles_)
        if (m.name == boneName) return &m;
    return nullptr;
}

// The returned index is what a child's parentIndex refers to. Growing the vector can move its
// elements, so pointers from FindMuscle must not be kept across this call.
int ActiveRagdoll::AddMuscle(Muscle muscle) {
    muscles_.push_back(std::move(muscle));
    haveLastTarget_ = false;
    return static_cast<int>(muscles_.size()) - 1;
}

void ActiveRagdoll::SetPinWeight(float w) {
    pinWeight_ = std::clamp(w, 0.0f, 1.0f);
}
void ActiveRagdoll::SetMuscleWeight(float w) {
    muscleWeight_ = std::clamp(w, 0.0f, 1.0f);
}

void ActiveRagdoll::SetMuscleWeights(MuscleGroup group, float muscleWeight, float pinWeight,
                                     float mappingWeight, float muscleDamper) {
    for (Muscle& m : muscles_) {
        if (m.group != group) continue;
        m.muscleWeight = std::clamp(muscleWeight, 0.0f, 1.0f);
        m.pinWeight = std::clamp(pinWeight, 0.0f, 1.0f);
        m.mappingWeight = std::clamp(mappingWeight, 0.0f, 1.0f);
        // The damper has a lower bound only, so values above 1 are allowed, unlike the weights.
        m.muscleDamper = std::max(muscleDamper, 0.0f);
    }
}

// The first behaviour added becomes active silently: neither OnActivated nor onActivate runs for
// it, as they do in SetActiveBehaviour.
void ActiveRagdoll::AddBehaviour(RagdollBehaviour* behaviour) {
    if (!behaviour) return;
    behaviours_.push_back(behaviour);
    if (!active_) {
        active_ = behaviour;
        activeIsFall_ = dynamic_cast<FallBehaviour*>(behaviour) != nullptr;
        behaviour->active_ = true;
    }
}

bool ActiveRagdoll::IsLimp() const {
    return active_ && activeIsFall_;
}

// The argument must not be null. The outgoing behaviour's OnDeactivated runs while active_ still
// points to it; the incoming one is fully installed before its callbacks, so they see the new
// state.
void ActiveRagdoll::SetActiveBehaviour(RagdollBehaviour* behaviour) {
    if (active_ == behaviour) return;
    if (active_) {
        active_->active_ = false;
        active_->OnDeactivated(*this);
    }
    active_ = behaviour;
    activeIsFall_ = dynamic_cast<FallBehaviour*>(behaviour) != nullptr;
    behaviour->active_ = true;
    // Standing again is a fresh start for the balance watch.
    if (!activeIsFall_) lostBalance_ = false;
    behaviour->OnActivated(*this);
    behaviour->onActivate.Invoke();
}

void ActiveRagdoll::LoseBalance() {
    if (lostBalance_) return;
    // Set before the event, so a listener that calls LoseBalance again returns at once. Activating
    // a behaviour other than a FallBehaviour rearms it.
    lostBalance_ = true;
    onLoseBalance.Invoke();
}

// The solvers are not owned, and DropDeadParts watches only muscles, so the caller must replace
// these pointers before destroying a solver.
void ActiveRagdoll::SetSolvers(std::vector<LegIK*> legs, LookAtIK* lookAt, PoseAnimator* animator) {
    legs_ = std::move(legs);
    lookAt_ = lookAt;
    animator_ = animator;
}

float ActiveRagdoll::PositionError(const Muscle& m) const {
    // A missing bone or target reads as zero error, the same as a perfect match.
    if (!m.rigidbody || !m.target) return 0;
    return Vec3::Distance(m.rigidbody->Position(), m.target->Position());
}

// A raw pointer cannot tell that its object was destroyed, so each is paired with a Ref. A changed
// pointer gets a new Ref while its object is alive; a Ref that later reads empty clears the
// muscle's pointer. Without this the solvers' results would be applied through dangling bones.
void ActiveRagdoll::DropDeadParts() {
    watch_.resize(muscles_.size());
    for (size_t i = 0; i < muscles_.size(); ++i) {
        Muscle& m = muscles_[i];
        Watch& w = watch_[i];
        if (w.body != m.rigidbody) {
            w.body = m.rigidbody;
            w.bodyRef = Ref<Rigidbody>(m.rigidbody);
        }
        if (w.target != m.target) {
            w.target = m.target;
            w.targetRef = Ref<GameObject>(m.target ? &m.target->gameObject() : nullptr);
        }
        if (m.rigidbody && !w.bodyRef) m.rigidbody = w.body = nullptr;
        if (m.target && !w.targetRef) m.target = w.target = nullptr;
        if (m.joint && !m.rigidbody) m.joint = nullptr;
    }
}

void ActiveRagdoll::Step(float dt) {
    if (!IsActiveAndEnabled() || muscles_.empty()) return;
    DropDeadParts();
    // Target skeleton first: poses, then legs, then the head.
    bool look = lookAt_ && lookAt_->IsActiveAndEnabled();
    // The look-at is reset before the animator writes its pose and solved after the legs, so its
    // turn is added on top of the finished pose.
    if (look) lookAt_->ResetPose();
    if (animator_ && animator_->IsActiveAndEnabled()) animator_->Apply(dt);
    for (LegIK* leg : legs_)
        if (leg && leg->IsActiveAndEnabled()) leg->Solve();
    if (look) lookAt_->SolveOverPose();
    // Runs before the muscles so that a change of behaviour or multiplier takes effect in this
    // same step.
    if (active_ && active_->IsActiveAndEnabled()) active_->StepBehaviour(*this, dt);
    ApplyMuscles(dt);
}

namespace {

constexpr float kTeleportSpeed = 30.0f;  // m/s

btMatrix3x3 InertiaWorld(const btRigidBody& b) {
    btMatrix3x3 inv = b.getInvInertiaTensorWorld();
    if (std::abs(inv.determinant()) < 1e-15f) return btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    return inv.inverse();
}

// Rotation error as angle·axis (radians), the shorter way.
Vec3 RotationError(Quat desired, Quat current) {
    Quat e = (desired * current.Inverse()).Normalized();
    // A quaternion and its negative are the same rotation. A 270 degree error has w of about
    // -0.71; flipping it gives 90 degrees about the opposite axis.
    if (e.w < 0) e = {-e.x, -e.y, -e.z, -e.w};
    float s = std::sqrt(std::max(1.0f - e.w * e.w, 0.0f));
    // s is the sine of half the angle; near zero there is no usable axis to divide out.
    if (s < 1e-6f) return {};
    float angle = 2.0f * std::acos(std::clamp(e.w, -1.0f, 1.0f));
    return Vec3{e.x, e.y, e.z} / s * angle;
}

}  // namespace

void ActiveRagdoll::ApplyMuscles(float dt) {
    float pinMul = active_ ? active_->PinMultiplier() : 1.0f;
    float muscleMul = active_ ? active_->MuscleMultiplier() : 1.0f;
    size_t n = muscles_.size();
    if (lastTarget_.size() != n) {
        lastTarget_.assign(n, {});
        haveLastTarget_ = false;
    }
    // Each bone's body once: a muscle also reads its parent's.
    bodies_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* rb = muscles_[i].rigidbody;
        bodies_[i] = rb && rb->IsActiveAndEnabled() ? BulletBody(*rb) : nullptr;
    }

    for (size_t i = 0; i < n; ++i) {
        Muscle& m = muscles_[i];
        btRigidBody* b = bodies_[i];
        if (!b || !m.target || b->isStaticOrKinematicObject()) {
            // Keeps the target's history current while the bone is not driven, so that its first
            // driven step does not see a false speed.
            if (m.target && m.rigidbody)
                lastTarget_[i] = m.target->TransformPoint(m.rigidbody->CenterOfMass());
            continue;
        }
        Vec3 com = FromBt(b->getCenterOfMassPosition());
        // Uses the bone's own local centre of mass on the target, so the two points compared are
        // the same spot on both skeletons.
        Vec3 targetCom = m.target->TransformPoint(m.rigidbody->CenterOfMass());
        Vec3 targetVel = haveLastTarget_ ? (targetCom - lastTarget_[i]) / dt : Vec3{};
        // A target that jumps (the character placed elsewhere) is a teleport, not a speed.
        if (targetVel.SqrLength() > kTeleportSpeed * kTeleportSpeed) targetVel = {};
        lastTarget_[i] = targetCom;

        // Pin: steer the bone's velocity towards the target, weaker the further it strays.
        float pin = std::clamp(pinWeight_ * m.pinWeight * pinMul, 0.0f, 1.0f);
        if (pin > 0) {
            Vec3 err = targetCom - com;
            // At full pin and a falloff of 10, a bone 0.3 m away keeps 1 / 1.9, about 0.53 of the
            // pin.
            float w = pin / (1.0f + pinDistanceFalloff * err.SqrLength());
            Vec3 v = FromBt(b->getLinearVelocity());
            // With strength 0.35 and a 0.02 s step, an error of 0.1 m asks for 1.75 m/s, which
            // covers 0.035 m in that step.
            Vec3 desired = targetVel + err * (pinStrength / dt);
            b->setLinearVelocity(ToBt(v + (desired - v) * w));
            b->activate(true);
        }

        // Muscle: turn the bone towards the target's rotation, relative to its parent bone.
        float muscle = std::clamp(muscleWeight_ * m.muscleWeight * muscleMul, 0.0f, 1.0f);
        if (muscle <= 0) continue;
        Quat current = FromBt(b->getWorldTransform().getRotation());
        Quat desiredRot = m.target->Rotation();
        btRigidBody* parent = m.parentIndex >= 0 && static_cast<size_t>(m.parentIndex) < n
                                  ? bodies_[static_cast<size_t>(m.parentIndex)]
                                  : nullptr;
        Vec3 parentSpin{};
        if (parent) {
            const Muscle& pm = muscles_[static_cast<size_t>(m.parentIndex)];
            Quat parentNow = FromBt(parent->getWorldTransform().getRotation());
            if (pm.target)
                desiredRot = parentNow * (pm.target->Rotation().Inverse() * m.target->Rotation());
            parentSpin = FromBt(parent->getAngularVelocity());
        }
        Vec3 spin = FromBt(b->getAngularVelocity()) - parentSpin;
        // An error of 0.5 rad and a relative spin of 2 rad/s along it give 200 - 60 = 140 rad/s²
        // at full weight and damper 1 with the default tuning.
        Vec3 accel = RotationError(desiredRot.Normalized(), current) * (muscleSpring * muscle) -
                     spin * (muscleDamping * m.muscleDamper * muscle);
        accel = Vec3::ClampMagnitude(accel, maxMuscleAcceleration);
        btVector3 torque = InertiaWorld(*b) * ToBt(accel);
        b->applyTorque(torque);
        b->activate(true);
        if (parent && !parent->isStaticOrKinematicObject()) {
            // The equal and opposite torque makes this act like a joint motor that adds no net
            // spin to the pair. Torques only accumulate until the step, so the spins read in this
            // loop do not depend on muscle order.
            parent->applyTorque(-torque);
            parent->activate(true);
        }
    }
    haveLastTarget_ = true;
}

}  // namespace platform
