#pragma once
// Joints between the body on the joint's object and a connected body (or the world when the
// connected body is null). Anchors are local to their bodies; with no connected body the
// connected anchor is a world point.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct JointData;
struct WorldImpl;
}  // namespace physics_detail

class Joint : public Component {
public:
    ~Joint() override;
    static void Describe(Fields<Joint> f);

    Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vec3 Anchor() const { return anchor_; }
    void SetAnchor(Vec3 local);
    Vec3 ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vec3 anchor);
    // On: the connected anchor is placed where the anchor is when the joint is made.
    bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool on);
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on);

    // The anchor and connected anchor in world space.
    Vec3 WorldAnchor() const;
    Vec3 WorldConnectedAnchor() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Joint() = default;
    // Settings changed: rebuild at the next step.
    void MarkDirty();

    PhysicsWorld* physics_ = nullptr;
    physics_detail::JointData* data_ = nullptr;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_{};
    Vec3 connectedAnchor_{};
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
};

// Pulls the anchors together when they are further apart than maxDistance (or closer than
// minDistance), with a spring force and a damper along the line between them.
class SpringJoint : public Joint {
public:
    static void Describe(Fields<SpringJoint> f);
    float spring = 10.0f;  // N per metre
    float damper = 0.2f;   // N per metre per second
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
};

class FixedJoint : public Joint {};

struct JointLimits {
    float min = 0;  // degrees
    float max = 0;
};
struct JointMotor {
    float targetVelocity = 0;  // degrees per second
    float force = 0;           // largest torque, N·m
};

class HingeJoint : public Joint {
public:
    static void Describe(Fields<HingeJoint> f);
    Vec3 axis{1, 0, 0};  // local to this body
    bool useLimits = false;
    JointLimits limits;
    bool useMotor = false;
    JointMotor motor;
    // Current angle in degrees, 0 at creation.
    float Angle() const;
    void Apply() { MarkDirty(); }  // after changing the fields above
};

enum class JointMotion { Locked, Limited, Free };

// Six degrees of freedom in the joint frame (x = axis, y = secondaryAxis, z = their cross).
// Positions are locked; rotations locked, limited or free per axis, measured from the pose at
// creation. The angular drive turns the body towards targetRotation, a rotation from that rest
// pose in the body's own frame, with PD torques shared with the connected body.
class ConfigurableJoint : public Joint {
public:
    static void Describe(Fields<ConfigurableJoint> f);
    Vec3 axis{1, 0, 0};
    Vec3 secondaryAxis{0, 1, 0};
    JointMotion angularXMotion = JointMotion::Limited;
    JointMotion angularYMotion = JointMotion::Limited;
    JointMotion angularZMotion = JointMotion::Limited;
    float lowAngularXLimit = -45;  // degrees
    float highAngularXLimit = 45;
    float angularYLimit = 30;  // symmetric
    float angularZLimit = 30;
    // Drive: stiffness and damping in N·m per radian and per radian per second; zero spring off.
    float driveSpring = 0;
    float driveDamper = 0;
    float driveMaxForce = 1e9f;
    Quat targetRotation{};         // in the joint's rest frame
    void Apply() { MarkDirty(); }  // after changing the motions or limits
};

}  // namespace platform
