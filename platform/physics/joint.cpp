/*
 * Keeps the settings of joints and passes changes on to the physics world, which holds the
 * constraint behind data_. The base setters store a value and mark the joint dirty, while the
 * public fields of hinge and configurable joints need Apply afterwards. Enabling adds the joint to
 * the world; disabling or destroying removes it.
 */
#include "platform/physics/joint.h"

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

Joint::~Joint() = default;

void Joint::Describe(Fields<Joint> f) {
    f.Property("anchor", &Joint::Anchor, &Joint::SetAnchor);
    f.Property("autoConfigureConnectedAnchor", &Joint::AutoConfigureConnectedAnchor,
               &Joint::SetAutoConfigureConnectedAnchor);
    f.Property("connectedAnchor", &Joint::ConnectedAnchor, &Joint::SetConnectedAnchor);
    f.Property("enableCollision", &Joint::EnableCollision, &Joint::SetEnableCollision);
    f.Custom("connectedBody", "object path", [](Joint& j, const FieldReader& r) {
        if (!r.Has("connectedBody")) return;
        // The object may be found only after this reader has returned, so the callback holds a Ref
        // and checks that the joint still exists instead of keeping a bare pointer.
        Ref<Joint> ref(&j);
        r.ObjectRef("connectedBody", [ref](GameObject* go) {
            // An object that is not found, or has no Rigidbody, gives a null body, which ties the
            // joint to the world.
            if (Joint* joint = ref.Get())
                joint->SetConnectedBody(go ? go->GetComponent<Rigidbody>() : nullptr);
        });
    });
}

void SpringJoint::Describe(Fields<SpringJoint> f) {
    Joint::Describe(f);
    f.Field("spring", &SpringJoint::spring);
    f.Field("damper", &SpringJoint::damper);
    f.Field("minDistance", &SpringJoint::minDistance);
    f.Field("maxDistance", &SpringJoint::maxDistance);
}

void HingeJoint::Describe(Fields<HingeJoint> f) {
    Joint::Describe(f);
    f.Field("axis", &HingeJoint::axis);
    f.Field("useLimits", &HingeJoint::useLimits);
    f.Field("min", [](HingeJoint& j) -> float& { return j.limits.min; }).Note("degrees");
    f.Field("max", [](HingeJoint& j) -> float& { return j.limits.max; }).Note("degrees");
    f.Field("useMotor", &HingeJoint::useMotor);
    f.Field("motorVelocity", [](HingeJoint& j) -> float& {
         return j.motor.targetVelocity;
     }).Note("degrees/s");
    f.Field("motorForce", [](HingeJoint& j) -> float& { return j.motor.force; });
    // The fields above are written directly and mark nothing dirty, so one Apply at the end covers
    // them all.
    f.Then([](HingeJoint& j, const FieldReader&) { j.Apply(); });
}

void ConfigurableJoint::Describe(Fields<ConfigurableJoint> f) {
    Joint::Describe(f);
    f.Field("axis", &ConfigurableJoint::axis);
    f.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    const std::vector<std::pair<std::string, JointMotion>> motions = {
        {"Locked", JointMotion::Locked},
        {"Limited", JointMotion::Limited},
        {"Free", JointMotion::Free}};
    f.Enum("angularXMotion", &ConfigurableJoint::angularXMotion, motions);
    f.Enum("angularYMotion", &ConfigurableJoint::angularYMotion, motions);
    f.Enum("angularZMotion", &ConfigurableJoint::angularZMotion, motions);
    // The x rotation has separate low and high limits, while y and z take one symmetric value: 30
    // allows -30 to 30 degrees.
    f.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    f.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    f.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    f.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
    f.Field("driveSpring", &ConfigurableJoint::driveSpring);
    f.Field("driveDamper", &ConfigurableJoint::driveDamper);
    f.Then([](ConfigurableJoint& j, const FieldReader&) { j.Apply(); });
}

void Joint::OnEnable() {
    world().GetSystem<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
    if (physics_) physics_->RemoveJoint(*this);
}

void Joint::OnDestroy() {
    if (physics_) physics_->RemoveJoint(*this);
}

// Before the joint is added physics_ is null and the change is only stored.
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

// The same stored vector is read in two ways. With (1, 0, 0) and an unrotated, unscaled body at
// (0, 2, 0) the result is (1, 2, 0); with no connected body it is the world point (1, 0, 0).
Vec3 Joint::WorldConnectedAnchor() const {
    if (Rigidbody* rb = connectedBody_.Get())
        return rb->transform().TransformPoint(connectedAnchor_);
    return connectedAnchor_;
}

float HingeJoint::Angle() const {
    // Flush must come before data_ is read, so that pending changes are handled first and the
    // angle comes from the current constraint.
    if (physics_) physics_->Flush();
    auto* d = data_;
    // A joint without a constraint, such as one not yet enabled, reports 0, which callers cannot
    // tell from a hinge at its starting angle.
    if (!d || !d->constraint) return 0;
    auto* hinge = dynamic_cast<btHingeConstraint*>(d->constraint.get());
    // Bullet gives the angle in radians, so a quarter turn of about 1.571 is returned as 90.
    return hinge ? hinge->getHingeAngle() * kRad2Deg : 0;
}

}  // namespace platform
