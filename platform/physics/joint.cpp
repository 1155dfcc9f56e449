/*
 * Registers joints with the physics world and passes on changes to their settings. Each setter
 * stores its value and calls MarkDirty, which reports to the world only when one is set. The
 * anchor queries use the current transforms, while the hinge angle comes from the Bullet
 * constraint.
 */
#include "platform/physics/joint.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

Joint::~Joint() = default;

void Joint::OnEnable() {
    world().GetSystem<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
    if (physics_) physics_->RemoveJoint(*this);
}

void Joint::OnDestroy() {
    if (physics_) physics_->RemoveJoint(*this);
}

void Joint::MarkDirty() {
    if (physics_) physics_->JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = Ref<Rigidbody>(body);
    MarkDirty();
}

void Joint::SetAnchor(Vec3 local) {
    anchor_ = local;
    MarkDirty();
}

void Joint::SetConnectedAnchor(Vec3 anchor) {
    connectedAnchor_ = anchor;
    MarkDirty();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    autoConfigure_ = on;
    MarkDirty();
}

void Joint::SetEnableCollision(bool on) {
    enableCollision_ = on;
    MarkDirty();
}

Vec3 Joint::WorldAnchor() const {
    return transform().TransformPoint(anchor_);
}

Vec3 Joint::WorldConnectedAnchor() const {
    // With no connected body the anchor is already a world point and is returned untransformed.
    if (Rigidbody* rb = connectedBody_.Get())
        return rb->transform().TransformPoint(connectedAnchor_);
    return connectedAnchor_;
}

float HingeJoint::Angle() const {
    // Flush comes before data_ is read, so the angle belongs to the constraint present afterwards.
    // Without a hinge constraint the result is 0.
    if (physics_) physics_->Flush();
    auto* d = data_;
    if (!d || !d->constraint) return 0;
    auto* hinge = dynamic_cast<btHingeConstraint*>(d->constraint.get());
    return hinge ? hinge->getHingeAngle() * kRad2Deg : 0;
}

}  // namespace platform
