/*
 * Holds the shape settings of colliders and answers geometric questions about them. Scene fields
 * go through the same setters as game code, and those store the value and then tell the physics
 * world that the shape changed. A material is the exception: it is written straight into the live
 * body. WorldBounds and ClosestPoint work from the transform and the stored sizes alone, so they
 * do not depend on a simulation step.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

// Taking the larger enum value picks the mode, so the declaration order of PhysicMaterialCombine
// matters. For 0.6 with Average against 0.2 with Minimum, Minimum wins and the result is 0.2.
float CombinePhysicValues(float a, PhysicMaterialCombine modeA, float b,
                          PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    // Reached only by a value outside the enum, which is treated as Average.
    return (a + b) * 0.5f;
}

Collider::~Collider() = default;

void Collider::Describe(Fields<Collider> f) {
    f.Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
    f.Property("center", &Collider::Center, &Collider::SetCenter);
    f.Custom("material", "{name, dynamicFriction, staticFriction, bounciness, ...}",
             [](Collider& c, const FieldReader& r) {
                 // Without the key the material stays as it was, null on a new collider, which
                 // means the default one.
                 if (r.Has("material"))
                     c.SetSharedMaterial(ReadPhysicMaterial(r.Child("material")));
             })
        .Note("materials with a name are shared");
}

void BoxCollider::Describe(Fields<BoxCollider> f) {
    Collider::Describe(f);
    f.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

void SphereCollider::Describe(Fields<SphereCollider> f) {
    Collider::Describe(f);
    f.Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

void CapsuleCollider::Describe(Fields<CapsuleCollider> f) {
    Collider::Describe(f);
    f.Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius);
    f.Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
    f.Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection)
        .Note("0 x, 1 y, 2 z");
}

void MeshCollider::Describe(Fields<MeshCollider> f) {
    Collider::Describe(f);
    f.Custom("points", "[[x, y, z], ...]", [](MeshCollider& c, const FieldReader& r) {
         std::vector<Vec3> points;
         if (r.Has("points")) {
             const auto& list = r.Json().at("points");
             if (!list.is_array()) r.Fail("points must be a list of [x, y, z]");
             for (const auto& p : list) {
                 if (!p.is_array() || p.size() != 3) r.Fail("points must be a list of [x, y, z]");
                 points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
             }
         }
         // Also runs when the key is absent, which leaves the collider with an empty point list.
         c.SetPoints(std::move(points));
     }).Note("always convex");
}

void Collider::OnEnable() {
    world().GetSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->RemoveCollider(*this);
}

// Does nothing while physics_ is null, so setters may be called before the collider is enabled;
// the values are then just stored.
void Collider::MarkShapeDirty() {
    if (physics_) physics_->ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again must not cost a shape rebuild.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    MarkShapeDirty();
}

// The material is always stored, but surface values belong to the whole body. The first collider
// in the body's list that has a material decides them, so a material set on a later collider may
// change nothing. If none has one, the defaults of PhysicMaterial apply: friction 0.6 and no
// bounce.
void Collider::SetSharedMaterial(PhysicMaterialPtr material) {
    material_ = std::move(material);
    Body* b = owner_;
    if (!b || !b->object) return;
    // A surface swap needs no rebuild: contacts keep going with the new values.
    PhysicMaterial fallback;
    const PhysicMaterial* m = &fallback;
    for (Collider* c : b->colliders)
        if (c->material_) {
            m = c->material_.get();
            break;
        }
    b->friction = m->dynamicFriction;
    b->restitution = m->bounciness;
    b->frictionCombine = m->frictionCombine;
    b->bounceCombine = m->bounceCombine;
    b->object->setFriction(b->friction);
    b->object->setRestitution(b->restitution);
}

// Prefers the body the simulation has assigned. Otherwise it walks from this object up through its
// parents and takes the first active, enabled Rigidbody, so a disabled one is passed over in
// favour of one higher up.
Rigidbody* Collider::AttachedRigidbody() const {
    if (owner_ && owner_->rb) return owner_->rb;
    for (Transform* t = &transform(); t; t = t->Parent())
        for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>())
            if (rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

namespace {
// Local half extents of the shape around its centre, before scale.
Vec3 LocalHalfExtents(const Collider& c) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->Size() * 0.5f;
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return Vec3::One() * s->Radius();
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vec3 e = Vec3::One() * cap->Radius();
        // The max keeps a capsule shorter than its caps at least as large as a sphere. Radius 0.5
        // and height 2 along y give (0.5, 1, 0.5).
        e[std::clamp(cap->Direction(), 0, 2)] = std::max(cap->Height() * 0.5f, cap->Radius());
        return e;
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        Vec3 e{};
        // The extents are symmetric around the centre, so points with x from 1 to 3 give 3 and the
        // box reaches from -3 to 3, wider than the hull.
        for (Vec3 p : mesh->Points())
            e = Vec3::Max(e, {std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        return e;
    }
    return {};
}
}  // namespace

// Transforms the eight corners of the local box and encloses them. Under rotation the result can
// be larger than the shape: a sphere of radius 0.5 turned 45 degrees about one axis gets about
// 0.71 on the other two.
Bounds Collider::WorldBounds() const {
    Vec3 h = LocalHalfExtents(*this);
    const Transform& t = transform();
    Bounds b{t.TransformPoint(center_), {}};
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs; i = 5 gives +x, -y, +z.
        Vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        Vec3 p = t.TransformPoint(center_ + corner);
        if (first) {
            b = {p, {}};
            first = false;
        } else {
            b.Encapsulate(p);
        }
    }
    return b;
}

Vec3 Collider::ClosestPoint(Vec3 worldPoint) const {
    const Transform& t = transform();
    Vec3 s = t.LossyScale();
    float maxScale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        Vec3 c = t.TransformPoint(center_);
        Vec3 d = worldPoint - c;
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale
        // (1, 2, 1) becomes 1.
        float r = sphere->Radius() * maxScale;
        // The inside test also covers a point exactly at the centre, where there is no direction
        // to normalize.
        return d.Length() <= r ? worldPoint : c + d.Normalized() * r;
    }
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        // Clamping in local space lets the transform handle rotation and scale; a point inside is
        // left unclamped and maps back to itself, up to rounding.
        Vec3 local = t.InverseTransformPoint(worldPoint) - center_;
        Vec3 h = box->Size() * 0.5f;
        local = {std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                 std::clamp(local.z, -h.z, h.z)};
        return t.TransformPoint(local + center_);
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(this)) {
        int axis = std::clamp(cap->Direction(), 0, 2);
        Vec3 dir{};
        dir[axis] = 1;
        // The radius follows the larger scale of the two axes across the capsule, and the height
        // follows the scale along it.
        float r =
            cap->Radius() * std::max(std::abs(s[(axis + 1) % 3]), std::abs(s[(axis + 2) % 3]));
        // Half the length of the inner segment, caps excluded: height 2 and radius 0.5 give 0.5. A
        // capsule too short for its caps gets 0 and behaves as a sphere.
        float half = std::max(cap->Height() * std::abs(s[axis]) * 0.5f - r, 0.0f);
        Vec3 c = t.TransformPoint(center_);
        Vec3 w = t.TransformDirection(dir);
        float along = std::clamp(Vec3::Dot(worldPoint - c, w), -half, half);
        Vec3 onAxis = c + w * along;
        Vec3 d = worldPoint - onAxis;
        return d.Length() <= r ? worldPoint : onAxis + d.Normalized() * r;
    }
    Bounds b = WorldBounds();
    return Vec3::Min(Vec3::Max(worldPoint, b.Min()), b.Max());
}

// Sizes are kept non-negative because ClosestPoint clamps between -h and h, and std::clamp
// requires the low bound not to exceed the high one.
void BoxCollider::SetSize(Vec3 s) {
    size_ = {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
    radius_ = std::abs(r);
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = std::abs(r);
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = std::abs(h);
    MarkShapeDirty();
}

void MeshCollider::SetPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

}  // namespace platform
