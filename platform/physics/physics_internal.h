#pragma once
// Private to the physics module (platform/physics, platform/ragdoll): the Bullet side of the
// components. Game code never includes this.

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/rigidbody.h"

namespace platform::physics_detail {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// One simulation object: a Rigidbody with its colliders, a static collider, or a trigger.
struct Body {
    enum class Kind { Rigid, Static, Trigger };
    // What every step reads of every body (sync, sweep, write-back, contacts, the friction and
    // bounce of each contact point) comes first, to share a cache line or two.
    btRigidBody* body = nullptr;     // object as a rigid body (Rigid only)
    Transform* transform = nullptr;  // whose pose the object follows
    uint64_t version = 0;            // transform version last synced
    Vec3 comLocal{};                 // centre of mass in the transform's local (scaled) space
    Vec3 preVelocity{};
    float reach = 0;  // half the diagonal of the shape's bounds
    int depth = 0;
    Kind kind = Kind::Static;
    bool dynamic = false;  // a non-kinematic rigid body
    bool inWorld = false;
    bool hasMove = false;
    bool moved = false;      // a kinematic move this step, to write back
    bool everMoved = false;  // a static object whose transform moved since it was built
    bool compound = false;
    bool listens = false;      // whether the first collider's pair side hears contacts...
    uint64_t listenEpoch = 0;  // ...as of this World::ComponentEpoch (0: ask again)
    // Surface of the object (first collider's material).
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
    float friction = 0.6f, restitution = 0.0f;
    Collider* single = nullptr;        // the collider of a Static or Trigger object
    Rigidbody* rb = nullptr;           // the body (for Rigid, and for triggers attached to one)
    std::vector<Collider*> colliders;  // shapes in child-index order

    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::unique_ptr<btCollisionObject> object;
    Vec3 scale{1, 1, 1};
    bool dirty = true;
    bool appliedKinematic = false, appliedDetect = true;
    GameObject* layerObject = nullptr;  // whose layer the object collides on
    Vec3 movePos{};
    Quat moveRot{};
    uint32_t id = 0;
    std::vector<Joint*> joints;  // joints that use this body

    int Layer() const;
    bool DetectsCollisions() const;
    Collider* ColliderAt(int childIndex) const;
    // The object that receives contact messages for a collider of this body.
    GameObject* BodyObject() const;
    // Bullet pose of the centre-of-mass frame for a transform pose.
    btTransform FrameFor(Vec3 position, Quat rotation) const;
};

struct JointData {
    Joint* joint = nullptr;
    // The joint's kind, found once: the drives are applied every step.
    SpringJoint* spring = nullptr;
    ConfigurableJoint* configurable = nullptr;
    Body* a = nullptr;
    Body* b = nullptr;  // null: the world
    std::unique_ptr<btTypedConstraint> constraint;
    bool dirty = true;
    Quat restRelative{};        // inverse(rotB) * rotA at creation
    Vec3 anchorA{}, anchorB{};  // in the bodies' COM frames (B: world when no body)
};

struct ClothData;

// Rigid body accessors for the ragdoll kit (null until built).
btRigidBody* BulletBody(Rigidbody& rb);

}  // namespace platform::physics_detail
