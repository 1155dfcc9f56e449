// Ray, sphere and overlap queries against the simulation.

#include <algorithm>

#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

namespace {

// The user pointer that Build sets leads from a Bullet object back to its Body. Objects without
// one and bodies with collision detection switched off are turned away, and a trigger passes only
// when the caller asked for Collide.
bool Accepts(const btCollisionObject* obj, QueryTriggerInteraction triggers) {
    auto* b = static_cast<Body*>(obj->getUserPointer());
    if (!b || !b->DetectsCollisions()) return false;
    return b->kind != Body::Kind::Trigger || triggers == QueryTriggerInteraction::Collide;
}

// A child index of -1 stands for "no particular child": ColliderAt then falls back to the body's
// first collider.
Collider* ColliderOf(const btCollisionObject* obj, int childIndex) {
    auto* b = static_cast<Body*>(obj->getUserPointer());
    return b ? b->ColliderAt(childIndex) : nullptr;
}

// A null collider is in no mask. The & 31 keeps the shift inside the 32 bits: with mask 8, layer 3
// gives (8 >> 3) & 1 = 1 and passes, while layer 4 gives 0.
bool InMask(Collider* c, uint32_t mask) {
    return c && ((mask >> (c->gameObject().Layer() & 31)) & 1u);
}

// Whether a hit on the object could pass the layer mask: objects that cannot are left out
// before their shapes are tested (a foot's ray down starts inside the character's own bones).
bool MayMatch(const btCollisionObject* obj, uint32_t mask) {
    // With the full mask no collider needs to be looked at, which spares the walk below for each
    // candidate.
    if (mask == kAllLayers) return true;
    auto* b = static_cast<Body*>(obj->getUserPointer());
    if (!b) return false;
    // A static or trigger body answers for its one collider. A rigid body passes when any of its
    // colliders is in the mask, so the result callbacks must still test the collider that was
    // really struck.
    if (b->single) return InMask(b->single, mask);
    for (Collider* c : b->colliders)
        if (InMask(c, mask)) return true;
    return false;
}

// The hit's transform is that of the rigid body when the collider has one, else the collider's
// own. The collider field still names the exact shape, so a caller can tell a limb from the body
// it belongs to.
RaycastHit MakeHit(Collider* c, Vec3 point, Vec3 normal, float distance) {
    RaycastHit h;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.collider = c;
    h.rigidbody = c->AttachedRigidbody();
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &c->transform();
    return h;
}

// Serves both ray queries. With all set, the closest fraction is left alone so that Bullet goes on
// reporting; otherwise each accepted hit shortens the ray, and hits holds just the nearest so far.
struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    QueryTriggerInteraction triggers;
    bool all;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return Accepts(obj, triggers) && MayMatch(obj, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound shape Bullet passes the child's index in m_triangleIndex. A body with one
        // plain shape brings no shape info, and -1 then selects its first collider.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ColliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction drops this hit without shortening the ray, so a shape
        // behind it can still be found.
        if (!InMask(c, mask)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        // The fraction runs from 0 to 1 along the ray, so it is scaled by the length: 0.25 of a 20
        // unit ray is a distance of 5.
        RaycastHit h = MakeHit(c, FromBt(p), FromBt(n.normalized()), r.m_hitFraction * length);
        if (all) {
            hits.push_back(h);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;  // keep looking
        }
        // Bullet reports a hit here when it is nearer than m_closestHitFraction, so the new one
        // replaces the old one.
        hits.assign(1, h);
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Keeps the nearest hit only, in the same way as the single-hit ray: each accepted result lowers
// the fraction that later ones have to beat.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    uint32_t mask;
    QueryTriggerInteraction triggers;
    float length;
    bool hit = false;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return Accepts(obj, triggers) && MayMatch(obj, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        // Shapes the sphere starts inside are not hit.
        if (r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ColliderOf(r.m_hitCollisionObject, child);
        if (!InMask(c, mask)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // Despite its name, m_hitPointLocal holds a world-space point in a sweep, so it needs no
        // transform, unlike the normal.
        best =
            MakeHit(c, FromBt(r.m_hitPointLocal), FromBt(n.normalized()), r.m_hitFraction * length);
        hit = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Gathers each touching collider once, though Bullet reports every contact point: a box lying on a
// floor can give four points for one collider.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return obj != probe && Accepts(obj, triggers) && MayMatch(obj, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Positive distances are gaps. Up to 0.001 still counts as an overlap, so shapes that just
        // touch are found.
        if (cp.getDistance() > 0.001f) return 0;
        // The probe may arrive on either side of the pair, so the side that is not the probe is
        // picked.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        // BuildShapes stores the collider on each child shape, so a compound body yields the exact
        // part. A shape without a pointer falls back to the body's first collider.
        auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = ColliderOf(other->getCollisionObject(), -1);
        if (InMask(c, mask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Pending component changes are built first, so the query sees bodies, shapes and layers as
    // they are now.
    Flush();
    Vec3 d = direction.Normalized();
    // A normalized direction has squared length 1, so a value under 0.5 means the direction was
    // too short to normalize.
    if (d.SqrLength() < 0.5f || maxDistance <= 0) return false;
    RayCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.all = false;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + d * maxDistance);
    cb.length = maxDistance;
    impl_->world->rayTest(cb.from, cb.to, cb);
    if (cb.hits.empty()) return false;
    hit = cb.hits[0];
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    Flush();
    Vec3 d = direction.Normalized();
    if (d.SqrLength() < 0.5f || maxDistance <= 0) return {};
    RayCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.all = true;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + d * maxDistance);
    cb.length = maxDistance;
    impl_->world->rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in the order it walks its tree, not by distance, hence the sort from
    // nearest to farthest.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask,
                              QueryTriggerInteraction triggers) {
    Flush();
    Vec3 d = direction.Normalized();
    if (d.SqrLength() < 0.5f || maxDistance <= 0) return false;
    // The lower bound keeps a zero or negative radius from making a degenerate shape.
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.length = maxDistance;
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * maxDistance));
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.hit) return false;
    hit = cb.best;
    return true;
}

namespace {
std::vector<Collider*> Overlap(WorldImpl& w, btCollisionShape& shape, const btTransform& pose,
                               uint32_t mask, QueryTriggerInteraction triggers) {
    // The probe is a temporary object that is never added to the world. It has no Body behind it,
    // and the callback leaves it out by address.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCallback cb;
    cb.probe = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    w.world->contactTest(&probe, cb);
    return cb.found;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    Flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    return Overlap(*impl_, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                   layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation,
                                                uint32_t layerMask,
                                                QueryTriggerInteraction triggers) {
    Flush();
    // Each half extent is raised on its own, so a flat box such as (1, 0, 1) keeps a thickness of
    // 1e-4 on its empty axis.
    btBoxShape box(ToBt(Vec3::Max(halfExtents, {1e-4f, 1e-4f, 1e-4f})));
    return Overlap(*impl_, box, btTransform(ToBt(orientation), ToBt(center)), layerMask, triggers);
}

}  // namespace platform
