/*
 * Connects a cloth to the physics world: settings are read here, and enabling registers the cloth
 * while disabling or destroying withdraws it. No simulation happens here; Rebuild marks the cloth
 * and the world dirty, then flushes. Pins are stored as vertex indices, so the resolution must be
 * final before they are computed.
 */
#include "platform/physics/cloth.h"

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

Cloth::~Cloth() = default;

void Cloth::Describe(Fields<Cloth> f) {
    f.Field("size", &Cloth::size);
    f.Field("resolutionX", &Cloth::resolutionX);
    f.Field("resolutionZ", &Cloth::resolutionZ);
    f.Field("mass", &Cloth::mass);
    f.Field("stiffness", &Cloth::stiffness).Note("0..1");
    f.Field("damping", &Cloth::damping);
    f.Field("friction", &Cloth::friction);
    f.Custom("pinMinZ", "true or false", nullptr)
        .Shown("false")
        .Note("pins the row at the low z edge");
    f.Custom("pinMaxZ", "true or false", nullptr).Shown("false").Note("and at the high one");
    f.Then([](Cloth& c, const FieldReader& r) {
        c.PinEdgeZ(r.Bool("pinMinZ", false), r.Bool("pinMaxZ", false));
        c.Rebuild();
    });
}

void Cloth::OnEnable() {
    PhysicsWorld& physics = world().GetSystem<PhysicsWorld>();
    physics.AddCloth(*this);
    physics.Flush();
}

void Cloth::OnDisable() {
    if (physics_) physics_->RemoveCloth(*this);
}

void Cloth::OnDestroy() {
    if (physics_) physics_->RemoveCloth(*this);
}

// Does nothing until data_ exists; once it does, physics_ must be set as well, since it is used
// unchecked.
void Cloth::Rebuild() {
    if (data_) {
        data_->dirty = true;
        physics_->Impl().clothsDirty = true;
        physics_->Flush();
    }
}

bool Cloth::IsSleeping() const {
    return data_ && data_->asleep;
}

// Appends without clearing, so a second call adds the same indices again. With 12 by 12 vertices
// the low edge gives 0..11 and the high edge 132..143.
void Cloth::PinEdgeZ(bool minEdge, bool maxEdge) {
    int rx = std::max(resolutionX, 2), rz = std::max(resolutionZ, 2);
    for (int x = 0; x < rx; ++x) {
        if (minEdge) pinnedVertices.push_back(x);
        if (maxEdge) pinnedVertices.push_back((rz - 1) * rx + x);
    }
}

void Cloth::SetCapsuleColliders(std::vector<CapsuleCollider*> capsules) {
    capsules_ = std::move(capsules);
}

void Cloth::SetSphereColliders(std::vector<std::pair<SphereCollider*, SphereCollider*>> spheres) {
    spheres_ = std::move(spheres);
}

}  // namespace platform
