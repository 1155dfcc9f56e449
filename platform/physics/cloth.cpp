/*
 * Ties a cloth component to the physics world: enabling registers it, disabling or destroying
 * withdraws it, and Rebuild marks its data dirty and flushes.
 */
#include "platform/physics/cloth.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

Cloth::~Cloth() = default;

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

void Cloth::Rebuild() {
    // Without simulation data this does nothing; changed settings simply stay in the fields.
    if (data_) {
        data_->dirty = true;
        physics_->Impl().clothsDirty = true;
        physics_->Flush();
    }
}

bool Cloth::IsSleeping() const {
    return data_ && data_->asleep;
}

// Appends to pinnedVertices using the resolution at the time of the call, so set that first. At 12
// by 12, minEdge adds 0 to 11 and maxEdge 132 to 143.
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
