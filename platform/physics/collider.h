#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it;
// without one it is static. Sizes are in the object's local space and follow its scale.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physic_material.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct Body;
struct WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;
    static void Describe(Fields<Collider> f);

    // Triggers report overlaps (OnTrigger*) instead of colliding.
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 c);

    // Null means the default material.
    const PhysicMaterialPtr& SharedMaterial() const { return material_; }
    void SetSharedMaterial(PhysicMaterialPtr material);

    // The body this collider moves with, or null when static.
    Rigidbody* AttachedRigidbody() const;
    // World-space bounds of the shape, from the transform.
    Bounds WorldBounds() const;
    // The closest point on the collider to a world point (the point itself when inside);
    // exact for spheres, boxes and capsules, the bounds' for meshes.
    Vec3 ClosestPoint(Vec3 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() = default;
    // Shapes changed: rebuild at the next step.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Body;
    friend struct physics_detail::WorldImpl;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::Body* owner_ = nullptr;  // the simulation object that carries this shape
    int childIndex_ = -1;
    uint32_t id_ = 0;
    uint64_t listenEpoch_ = 0;  // World::ComponentEpoch when listens_ was found
    const Rigidbody* listenBody_ = nullptr;
    bool listens_ = false;
    bool isTrigger_ = false;
    Vec3 center_{};
    PhysicMaterialPtr material_;
};

class BoxCollider : public Collider {
public:
    static void Describe(Fields<BoxCollider> f);
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 s);

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    static void Describe(Fields<SphereCollider> f);
    float Radius() const { return radius_; }
    void SetRadius(float r);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    static void Describe(Fields<CapsuleCollider> f);
    // Axis the capsule lies along: 0 = x, 1 = y, 2 = z.
    int Direction() const { return direction_; }
    void SetDirection(int axis);
    float Radius() const { return radius_; }
    void SetRadius(float r);
    // End to end, caps included; never less than twice the radius.
    float Height() const { return height_; }
    void SetHeight(float h);

private:
    int direction_ = 1;
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

// A convex hull of the given local points (concave meshes are hulled).
class MeshCollider : public Collider {
public:
    static void Describe(Fields<MeshCollider> f);
    const std::vector<Vec3>& Points() const { return points_; }
    void SetPoints(std::vector<Vec3> points);
    bool Convex() const { return true; }
    void SetConvex(bool) {}

private:
    std::vector<Vec3> points_;
};

}  // namespace platform
