// The physics world: our rigid bodies, colliders, joints and cloths on Bullet's soft-rigid world.
// A fixed step (PhysicsWorld::Simulate, section [9]) is this pipeline, each stage a section:
//
//   [1] structure   Flush: what changed is built again (bodies, shapes, joints, cloths)
//   [2] sync        SyncFromTransforms: transforms the game moved into Bullet; cloth pins
//   ..  listeners   the pre-step listeners run (the ragdoll's muscles)
//   [3] forces      ApplyJointForces: spring joints and configurable drives as forces
//   [4] sweep       PlanSlices: a kinematic body sweeping far enough to pass a limb cuts the
//                   step into slices, when its sweep can meet anything
//   [5] step        Simulate: Bullet's steps, each island solved with its own iterations
//   [6] write back  WriteBack: the poses of awake and moved bodies into their transforms
//   [7] contacts    CollectContacts: Bullet's manifolds as one record per collider pair
//                   (Dispatch, in physics_contacts.cpp, turns them into enter, stay and exit)
//   [8] sleep       what keeps still things cheap: resting pairs left untested, cloths out of
//                   the world while quiet (bodies sleep by Bullet's own thresholds, after
//                   kSleepAfterSeconds)
//   [0] shared helpers come first; [10] the components' registration last.
// Queries (rays, spheres, overlaps) are in physics_queries.cpp.

#include "platform/physics/physics_world.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/physics/cloth.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

using namespace physics_detail;

namespace physics_detail {

// =============================================================================================
// [0] Shared helpers
// =============================================================================================

namespace {

// Bullet calls this for every new contact point, so it reads the surface from the Body rather than
// from the Bullet object, which has no place for a combine mode. An object without a Body, such as
// a cloth, falls back to the product of the two frictions, held within -10 and 10.
float CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    auto* ba = static_cast<Body*>(a->getUserPointer());
    auto* bb = static_cast<Body*>(b->getUserPointer());
    if (!ba || !bb) return std::clamp(a->getFriction() * b->getFriction(), -10.0f, 10.0f);
    return CombinePhysicValues(ba->friction, ba->frictionCombine, bb->friction,
                               bb->frictionCombine);
}

// The bounce counterpart of CombineFriction, with the same fallback: if either side has no Body,
// the two restitutions are simply multiplied.
float CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    auto* ba = static_cast<Body*>(a->getUserPointer());
    auto* bb = static_cast<Body*>(b->getUserPointer());
    if (!ba || !bb) return a->getRestitution() * b->getRestitution();
    return CombinePhysicValues(ba->restitution, ba->bounceCombine, bb->restitution,
                               bb->bounceCombine);
}

// The WorldImpl constructor writes this into gDeactivationTime, a global of Bullet, so it applies
// to all Bullet worlds in the process and not just to this one.
constexpr float kSleepAfterSeconds = 0.5f;

// Unity-style drag (v /= 1 + drag·dt per step) as Bullet's damping (v *= (1 - d)^dt).
float DampingFor(float drag, float dt) {
    // Zero or negative drag means no damping at all, so a negative value can't speed a body up.
    if (drag <= 0) return 0;
    // Bullet will raise (1 - d) to the power dt, so the wanted per-step factor is first raised to
    // 1/dt. With drag 2 and dt 0.5 the step factor is 1/(1 + 1) = 0.5; here factor = 2^-2 = 0.25
    // and d = 0.75, and Bullet gets back 0.25^0.5 = 0.5. The result depends on dt, which is why a
    // changed step length means applying damping again.
    float factor = std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(1.0f - factor, 0.0f, 1.0f);
}

// A cloth lying still buzzes on what it rests on by a few millimetres a step; a cloth moving
// less than this for half a second with nothing near it leaves the simulation.
constexpr float kClothQuietMove = 0.015f;
// Counted in steps, not seconds: 30 steps are half a second at 60 steps a second, but 0.6 s at 50.
constexpr int kClothQuietSteps = 30;
// How near a body must come to wake a cloth (or keep it awake).
constexpr float kClothReach = 0.3f;

// A kinematic body that sweeps further than this in one step could pass a thin limb between
// two of its poses; such steps are cut into slices this long.
constexpr float kMaxKinematicSweep = 0.08f;
// Bounds the cost of one fast mover. Beyond 8 * 0.08 = 0.64 m the slices get longer instead of
// more numerous: a sweep of 1.6 m is cut into 8 slices of 0.2 m.
constexpr int kMaxSlices = 8;

}  // namespace

// Read from the object at each call, so a changed layer is seen the next time a pair is filtered.
// Build sets layerObject: the Rigidbody's object for a rigid body, the collider's own object for a
// static or a trigger, even one attached to a body. Before the first Build the answer is layer 0.
int Body::Layer() const {
    return layerObject ? layerObject->Layer() : 0;
}

// A static collider has no Rigidbody to switch it off, so it always detects. A trigger attached to
// a body follows that body's setting.
bool Body::DetectsCollisions() const {
    return !rb || rb->DetectCollisions();
}

// Turns the child index of a Bullet contact point into a collider. The index has a meaning only
// for a compound shape, where it matches the order of colliders; for other shapes, and for an
// index out of range, the first collider answers. Callers pass -1 to ask for that first one. Null
// means a body without colliders.
Collider* Body::ColliderAt(int childIndex) const {
    if (single) return single;
    if (colliders.empty()) return nullptr;
    if (compound && childIndex >= 0 && childIndex < static_cast<int>(colliders.size()))
        return colliders[static_cast<size_t>(childIndex)];
    return colliders[0];
}

// A collider below a Rigidbody reports through the Rigidbody's object; only a collider without one
// reports through its own.
GameObject* Body::BodyObject() const {
    if (rb) return &rb->gameObject();
    return single ? &single->gameObject() : nullptr;
}

// Bullet places a body by its centre of mass, the game by the transform's origin. With position
// (0, 1, 0), no rotation and comLocal (0, 0.5, 0), the Bullet origin is (0, 1.5, 0). WriteBack
// undoes exactly this, so the two must change together.
btTransform Body::FrameFor(Vec3 position, Quat rotation) const {
    return btTransform(ToBt(rotation), ToBt(position + rotation * comLocal));
}

// Flushes first, so a Rigidbody added a moment ago already has its Bullet body. Don't keep the
// pointer across later changes: Build replaces the btRigidBody with a new one.
btRigidBody* BulletBody(Rigidbody& rb) {
    if (rb.Physics()) rb.Physics()->Flush();
    return rb.Internal() ? rb.Internal()->body : nullptr;
}

// =============================================================================================
// [1] Structure: bodies, shapes, joints and cloths built for what changed
// =============================================================================================

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner(owner) {
    // Each of these is handed by raw pointer to the ones made after it, so the creation order
    // matters and all of them have to outlive the world. The soft-body configuration is what gives
    // the dispatcher algorithms for cloth against rigid shapes.
    config = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    dispatcher = std::make_unique<RestingDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<IslandSolver>();
    world = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                       solver.get(), config.get());
    IslandSolver::Configure(world->getSolverInfo());
    world->getSolverInfo().m_numIterations = owner.DefaultSolverIterations();
    // With this off Bullet refreshes the bounds of active objects only. Code here that moves an
    // object by hand must therefore call updateSingleAabb itself, or the broadphase goes on
    // pairing the object at its old place.
    world->setForceUpdateAllAabbs(false);
    filter.world = this;
    // The filter, the dispatcher and the solver share one clock, so the time spent in our
    // callbacks inside a Bullet step adds up in one place for Simulate to subtract.
    filter.clock = &callbacks;
    dispatcher->clock = &callbacks;
    static_cast<IslandSolver&>(*solver).clock = &callbacks;
    world->getPairCache()->setOverlapFilterCallback(&filter);
    // The soft-body settings live inside the world. BuildCloth passes this pointer to the patches
    // it creates, and a soft body holds on to it.
    softInfo = &world->getWorldInfo();
    softInfo->m_broadphase = broadphase.get();
    softInfo->m_dispatcher = dispatcher.get();
    softInfo->m_sparsesdf.Initialize();
    // A body under its sleeping thresholds for half a second falls asleep. Bullet's 2 s kept
    // settled props (a heap of shards, a toppled vase, a ball at rest) awake and in every
    // contact test for seconds after they had stopped. The character's bones never sleep.
    gDeactivationTime = kSleepAfterSeconds;
    // These two hooks are globals of Bullet as well. They cast user pointers to Body, so an object
    // that meets them must carry either a Body or null there.
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
    matrix.fill(kAllLayers);
}

// Constraints go first because they hold references to the bodies they join, then cloths, then
// bodies and statics. PhysicsWorld's destructor has already cleared the joints' data_, so
// RemoveFromWorld finds no constraint left to drop.
WorldImpl::~WorldImpl() {
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& [c, cloth] : cloths) RemoveClothData(*cloth);
    for (auto& b : rigid) RemoveFromWorld(*b.second);
    for (auto& b : statics) RemoveFromWorld(*b.second);
}

// Takes the object out of Bullet but keeps the Body and its shapes. Constraints on it are dropped
// first, or the world would go on solving them against a body that is gone. That marks the joint
// data dirty but not jointsDirty; the callers that remove rigid bodies, Build and RemoveBody,
// raise that flag. Calling it twice does no harm, since inWorld guards it.
void WorldImpl::RemoveFromWorld(Body& b) {
    if (!b.inWorld) return;
    for (Joint* j : b.joints)
        if (j->data_) DropConstraint(*j->data_);
    // Rigid bodies need their own call because the dynamics world also lists them apart from plain
    // collision objects.
    if (b.body)
        world->removeRigidBody(b.body);
    else
        world->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

// The world holds only a raw pointer to the constraint, so it has to be removed there before it is
// freed.
void WorldImpl::DropConstraint(JointData& j) {
    if (j.constraint) {
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.dirty = true;
}

// Climbs from the collider's own object towards the root and takes the nearest Rigidbody that is
// registered with a world. One that has no body_ yet is passed over, so the collider may belong to
// a body further up or, with none at all, be static.
Rigidbody* WorldImpl::OwnerBodyOf(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->Parent()) {
        for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>())
            if (rb->physics_ && rb->body_) return rb;
    }
    return nullptr;
}

// Works out afresh which body each collider belongs to. It makes and drops Body records and marks
// those that changed as dirty, while Flush does the building afterwards. Since it looks at all
// colliders each time, changes are gathered behind structureDirty and resolved together.
void WorldImpl::Resolve() {
    structureDirty = false;
    std::unordered_map<Rigidbody*, std::vector<Collider*>> wanted;
    std::unordered_map<Collider*, Rigidbody*> wantedStatic;  // static and trigger objects
    std::vector<Collider*> newStatics;                       // in registration order
    // Gives every body an entry, even an empty one, so a body that has just lost its last collider
    // is compared below too and gets rebuilt.
    for (auto& [rb, body] : rigid) wanted[rb];
    for (Collider* c : colliders) {
        // A trigger gets an object of its own even below a Rigidbody, since its contacts must not
        // push; the Rigidbody is only remembered as its owner. A solid collider below a body
        // becomes one of that body's shapes.
        Rigidbody* rb = OwnerBodyOf(*c);
        if (c->IsTrigger() || !rb) {
            wantedStatic[c] = rb;
            if (!statics.count(c)) newStatics.push_back(c);
        } else {
            wanted[rb].push_back(c);
        }
    }
    for (auto& [rb, list] : wanted) {
        Body& b = *rigid.at(rb);
        // The comparison covers order as well as content, because the position in the list is the
        // child index in the compound. The listener answer is reset along with it, since it was
        // worked out for the first collider, which may now be another one.
        if (b.colliders != list) {
            b.colliders = std::move(list);
            b.dirty = true;
            b.listenEpoch = 0;
        }
    }
    // Static and trigger objects: drop the ones no longer wanted or re-owned. Bullet's object
    // list is ordered by what was added and removed when, and the solver follows it: every
    // change goes in id order, never in the order pointers hash, so a run plays the same
    // wherever its objects happen to sit in memory.
    std::vector<Collider*> dropped;
    for (Body* b : staticOrder) {
        Collider* c = b->single;
        auto w = wantedStatic.find(c);
        Body::Kind kind = c->IsTrigger() ? Body::Kind::Trigger : Body::Kind::Static;
        // An object is dropped when its collider now belongs to a rigid body, when it hangs below
        // another Rigidbody than before, or when its trigger flag was switched.
        if (w == wantedStatic.end() || w->second != b->rb || kind != b->kind) dropped.push_back(c);
    }
    for (Collider* c : dropped) {
        auto it = statics.find(c);
        RemoveFromWorld(*it->second);
        // Cleared before the Body is freed. If the collider became part of a rigid body, the loop
        // further down points it at its new owner.
        c->owner_ = nullptr;
        // Still a static or a trigger, but with a new owner or kind: it is made again below, with
        // a new id.
        if (wantedStatic.count(c)) newStatics.push_back(c);
        statics.erase(it);
    }
    // A new Body starts out dirty, so making the record here is enough for Flush to build its
    // Bullet object.
    for (Collider* c : newStatics) {
        Rigidbody* rb = wantedStatic.at(c);
        auto b = std::make_unique<Body>();
        b->kind = c->IsTrigger() ? Body::Kind::Trigger : Body::Kind::Static;
        b->rb = rb;
        b->single = c;
        b->colliders = {c};
        b->transform = &c->transform();
        b->id = nextId++;
        c->owner_ = b.get();
        c->childIndex_ = 0;
        statics[c] = std::move(b);
    }
    staticOrder.clear();
    for (auto& [c, b] : statics) staticOrder.push_back(b.get());
    // Ids come from a counter that only grows, so sorting by id gives back the order of creation.
    std::sort(staticOrder.begin(), staticOrder.end(),
              [](Body* a, Body* b) { return a->id < b->id; });
    for (auto& [rb, body] : rigid)
        for (size_t i = 0; i < body->colliders.size(); ++i) {
            body->colliders[i]->owner_ = body.get();
            // Must equal the collider's place in the list, which is also the order in which
            // BuildShapes adds the compound's children.
            body->colliders[i]->childIndex_ = static_cast<int>(i);
        }
    // Parents write their pose back before their children.
    order.clear();
    for (auto& [rb, body] : rigid) {
        int depth = 0;
        // Counts all ancestors, not just those with a body, so a parent always gets a smaller
        // depth than its descendants.
        for (Transform* t = body->transform->Parent(); t; t = t->Parent()) ++depth;
        body->depth = depth;
        order.push_back(body.get());
    }
    // Moving a parent carries its children along, so a child written after it ends up at its own
    // simulated pose. Ids settle ties and keep the order the same from run to run.
    std::sort(order.begin(), order.end(), [](Body* a, Body* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->id < b->id;
    });
}

namespace {

// Sizes use the absolute scale, since a mirrored object has negative factors and Bullet shapes
// need positive extents. A hull is the exception: its points keep the sign and so come out
// mirrored. Extents and radii don't go below 1 mm, and a collider of another type becomes a sphere
// of 1 cm.
std::unique_ptr<btCollisionShape> MakeShape(Collider& c, Vec3 scale) {
    Vec3 s{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // Bullet wants half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5).
        Vec3 h = Vec3::Scale(box->Size(), s) * 0.5f;
        return std::make_unique<btBoxShape>(
            btVector3(std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)));
    }
    if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere can't be stretched, so under uneven scale the largest factor decides the
        // radius.
        float r = sphere->Radius() * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(std::max(r, 1e-3f));
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        // The other two axes are found by counting on modulo 3, and the larger of their scales
        // sets the radius.
        int axis = std::clamp(cap->Direction(), 0, 2);
        float along = s[axis];
        float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float r = std::max(cap->Radius() * across, 1e-3f);
        // Bullet's height is only the straight part between the two caps. Height 2 with radius 0.5
        // gives 1; height 0.8 would give -0.2 and is held at 0, which leaves a sphere.
        float h = std::max(cap->Height() * along - 2 * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        auto hull = std::make_unique<btConvexHullShape>();
        // The false puts off recomputing the bounds for each point; recalcLocalAabb does it once
        // for all. A mesh without points gets a single point at the origin, so the hull is never
        // empty.
        for (Vec3 p : mesh->Points()) hull->addPoint(ToBt(Vec3::Scale(p, scale)), false);
        if (mesh->Points().empty()) hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    return std::make_unique<btSphereShape>(0.01f);
}

// Only a weight for the centre of mass, so the volume of the bounding box is good enough: a sphere
// of radius 0.5 counts as 1, like a cube of side 1. The lower bound keeps the sum that BuildShapes
// divides by above zero.
float VolumeOf(const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 d = mx - mn;
    return std::max(d.x() * d.y() * d.z(), 1e-9f);
}

}  // namespace

// Builds the shape, the centre of mass and the surface from the colliders as they stand now. It
// frees the old shapes first, so the object must already be out of the world; Build sees to that.
void WorldImpl::BuildShapes(Body& b) {
    b.shape.reset();
    b.childShapes.clear();
    b.compound = false;
    Transform& t = *b.transform;
    Vec3 p = t.Position();
    Quat r = t.Rotation();
    Quat inv = r.Inverse();
    b.scale = t.LossyScale();
    struct Part {
        Vec3 pos;
        Quat rot;
        float volume;
    };
    std::vector<Part> parts;
    for (Collider* c : b.colliders) {
        Transform& ct = c->transform();
        b.childShapes.push_back(MakeShape(*c, ct.LossyScale()));
        b.childShapes.back()->setUserPointer(c);
        // Places each collider relative to the body's position and rotation but in world size,
        // because Bullet's body frame has no scale; the scale is already in the shapes.
        parts.push_back({inv * (ct.TransformPoint(c->Center()) - p), inv * ct.Rotation(),
                         VolumeOf(*b.childShapes.back())});
    }
    // Centre of mass: the body's own, else the volume-weighted centre of its shapes.
    Vec3 com{};
    if (b.kind == Body::Kind::Rigid && b.rb->customCenterOfMass_) {
        // The given centre is in local units, so it is scaled to world size like the parts it is
        // compared with.
        com = Vec3::Scale(b.rb->centerOfMass_, b.scale);
    } else if (!parts.empty()) {
        float total = 0;
        for (auto& part : parts) {
            // With a volume of 3 at x = 0 and a volume of 1 at x = 2 the centre lies at x = 2/4 =
            // 0.5.
            com += part.pos * part.volume;
            total += part.volume;
        }
        com = com / total;
    }
    b.comLocal = com;
    bool needCompound = parts.size() > 1;
    // One shape can be used directly if it sits at the centre of mass without rotation. With the
    // automatic centre the offset is zero, so only a turned collider or a custom centre calls for
    // a compound. The test takes the absolute value of w because q and -q are the same rotation.
    if (parts.size() == 1) {
        Vec3 off = parts[0].pos - com;
        if (off.SqrLength() > 1e-10f || std::abs(std::abs(parts[0].rot.w) - 1.0f) > 1e-6f)
            needCompound = true;
    }
    if (parts.empty()) {
        b.shape = std::make_unique<btEmptyShape>();
    } else if (!needCompound) {
        b.shape = std::move(b.childShapes[0]);
        b.childShapes.clear();
    } else {
        // The compound stores raw pointers to its children, so childShapes has to keep them alive
        // as long as the shape. Children are placed relative to the centre of mass, which is the
        // origin of the Bullet body.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i)
            compound->addChildShape(btTransform(ToBt(parts[i].rot), ToBt(parts[i].pos - com)),
                                    b.childShapes[i].get());
        b.shape = std::move(compound);
        b.compound = true;
    }
    // Surface from the first collider's material.
    PhysicMaterial fallback;
    // A body has one surface for all its shapes, taken from the first collider that has a
    // material, or the default material if none has. Bullet's contact takes a single sliding
    // friction, and dynamicFriction supplies it.
    const PhysicMaterial* m = &fallback;
    for (Collider* c : b.colliders)
        if (c->SharedMaterial()) {
            m = c->SharedMaterial().get();
            break;
        }
    b.friction = m->dynamicFriction;
    b.restitution = m->bounciness;
    b.frictionCombine = m->frictionCombine;
    b.bounceCombine = m->bounceCombine;
}

// Copies the Rigidbody's settings onto the Bullet body, which must exist along with its shape. It
// doesn't touch the world's lists, so a change of kinematic state or collision detection needs the
// body taken out and added again around this call, as BodyChanged does.
void WorldImpl::ApplyRigidSettings(Body& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Both bits are cleared first so that a body switching from kinematic to dynamic doesn't keep
    // an old one.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.IsKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet treats mass 0 as immovable and sets the static flag too, so a kinematic body
        // carries both flags. RestsOn tests for kinematic separately because of this.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // A mass of 0 would make the body static in Bullet, hence the lower bound.
        float mass = std::max(rb.Mass(), 1e-4f);
        // An empty shape can't supply an inertia, so a body without colliders gets a tenth of its
        // mass on each axis: mass 2 gives 0.2. Without it torques could not turn the body.
        if (b.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            inertia = btVector3(mass, mass, mass) * 0.1f;
        else
            b.shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        // A body that may sleep again has to be forced out of DISABLE_DEACTIVATION, because
        // setActivationState refuses to leave that state. Other states are left alone, so changing
        // a setting doesn't wake a sleeping body.
        if (rb.neverSleep_)
            body.setActivationState(DISABLE_DEACTIVATION);
        else if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
    }
    ApplyDamping(b);
    if (rb.UseGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(owner.Gravity()));
    } else {
        // The flag is needed besides the zero gravity: without it, adding the body to the world
        // would give it the world's gravity again.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    uint32_t fz = rb.Constraints();
    // A factor of 0 removes motion along that world axis and 1 leaves it free, so freezing is done
    // by the solver and not by correcting the pose afterwards.
    body.setLinearFactor(btVector3((fz & kFreezePositionX) ? 0 : 1, (fz & kFreezePositionY) ? 0 : 1,
                                   (fz & kFreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((fz & kFreezeRotationX) ? 0 : 1,
                                    (fz & kFreezeRotationY) ? 0 : 1,
                                    (fz & kFreezeRotationZ) ? 0 : 1));
    body.setSleepingThresholds(0.15f, 0.15f);
    // Bullet has no iteration count per body, so the count travels in the user index, where
    // IslandSolver::solveGroup picks it up.
    body.setUserIndex2(rb.SolverIterations());
    body.setFriction(b.friction);
    body.setRestitution(b.restitution);
    // Fast small bodies (balls, vegetables) would pass through thin walkways.
    btVector3 mn, mx;
    b.shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    float smallest = std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.01f);
    // Bullet sweeps a sphere along the path when the body moves further than this in one step. A
    // ball of radius 0.1 gets a threshold of 0.1 and a swept sphere of 0.08, smaller than the ball
    // so that it doesn't catch on surfaces the ball merely slides along.
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
    b.reach = ext.length();
    // Records what Bullet has now, so BodyChanged can tell whether the body must be added again.
    b.appliedKinematic = rb.IsKinematic();
    b.appliedDetect = rb.DetectCollisions();
    b.dynamic = !rb.IsKinematic();
}

void WorldImpl::ApplyDamping(Body& b) {
    // Before the first step no step length is known, so 1/60 s is assumed. Simulate applies
    // damping again as soon as the real length differs.
    float dt = fixedDt > 0 ? fixedDt : 1.0f / 60.0f;
    b.body->setDamping(DampingFor(b.rb->Drag(), dt), DampingFor(b.rb->AngularDrag(), dt));
}

// Replaces the Bullet object with a new one at the transform's current pose. A dynamic body keeps
// its velocities and its sleep across this, so a changed collider neither stops a moving body nor
// wakes a resting one.
void WorldImpl::Build(Body& b) {
    b.dirty = false;
    btVector3 linVel(0, 0, 0), angVel(0, 0, 0);
    bool hadBody = b.body != nullptr;
    int activation = ACTIVE_TAG;
    if (hadBody) {
        linVel = b.body->getLinearVelocity();
        angVel = b.body->getAngularVelocity();
        activation = b.body->getActivationState();
    }
    // Has to come before BuildShapes, which frees the shape the world is still using.
    RemoveFromWorld(b);
    BuildShapes(b);
    b.layerObject = b.kind == Body::Kind::Rigid ? &b.rb->gameObject()
                                                : (b.single ? &b.single->gameObject() : nullptr);
    Transform& t = *b.transform;
    btTransform frame = b.FrameFor(t.Position(), t.Rotation());
    // Marks this pose as known, so the next sync doesn't take it for a move by the game.
    b.version = t.Version();
    if (b.kind == Body::Kind::Rigid) {
        // No motion state is given: SyncFromTransforms and WriteBack carry the poses between the
        // transforms and Bullet instead.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.shape.get());
        auto body = std::make_unique<btRigidBody>(info);
        b.body = body.get();
        // This assignment frees the previous btRigidBody, which is why its velocities and
        // activation state were copied out above.
        b.object = std::move(body);
        b.object->setUserPointer(&b);
        b.body->setWorldTransform(frame);
        b.body->setInterpolationWorldTransform(frame);
        ApplyRigidSettings(b);
        if (hadBody && !b.rb->IsKinematic()) {
            b.body->setLinearVelocity(linVel);
            b.body->setAngularVelocity(angVel);
            if (activation == ISLAND_SLEEPING) b.body->setActivationState(ISLAND_SLEEPING);
        }
        // Between two Bodies PairFilter asks DetectsCollisions itself. The zero group and mask are
        // for objects without a Body, such as cloths, where the filter goes by Bullet's masks.
        if (b.DetectsCollisions())
            world->addRigidBody(b.body);
        else
            world->addRigidBody(b.body, 0, 0);
        // The constraints were made for the old btRigidBody, so these joints must be built again
        // against the new one.
        for (Joint* j : b.joints)
            if (j->data_) j->data_->dirty = true;
        jointsDirty = true;
    } else {
        b.body = nullptr;
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.shape.get());
        b.object->setUserPointer(&b);
        b.object->setWorldTransform(frame);
        b.object->setInterpolationWorldTransform(frame);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // A trigger produces contact points like any other shape, but the solver doesn't push
        // anything apart because of them.
        if (b.kind == Body::Kind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger attached to a body moves with it, so it counts as kinematic rather than
        // static.
        if (b.rb)
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        b.object->setCollisionFlags(flags);
        b.object->setFriction(b.friction);
        b.object->setRestitution(b.restitution);
        // Bullet skips a pair when both sides are inactive; an always active trigger goes on
        // noticing a body that sleeps inside it.
        if (b.rb || b.kind == Body::Kind::Trigger)
            b.object->setActivationState(DISABLE_DEACTIVATION);
        world->addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
    }
    b.inWorld = true;
    // Bullet keeps the list of ignored partners on the object itself, and the new object starts
    // with an empty one.
    ignoresDirty = true;
}

// Puts the ignored pairs onto the current Bullet objects. An entry whose colliders have no object
// yet stays in the list and gets its turn after a later Build. Bullet knows only whole objects
// here, so ignoring one collider of a compound body ignores the entire body.
void WorldImpl::ApplyIgnores() {
    ignoresDirty = false;
    for (auto& [ra, rb] : ignores) {
        Collider* a = ra.Get();
        Collider* b = rb.Get();
        if (!a || !b || !a->owner_ || !b->owner_) continue;
        btCollisionObject* oa = a->owner_->object.get();
        btCollisionObject* ob = b->owner_->object.get();
        // Two colliders of the same body share one object, which can't be told to ignore itself.
        if (!oa || !ob || oa == ob) continue;
        oa->setIgnoreCollisionCheck(ob, true);
        ob->setIgnoreCollisionCheck(oa, true);
    }
}

// Brings Bullet up to date in order of dependence: Resolve makes the Body records, Build makes
// their objects, ignores and joints then need those objects, and cloths come last. Build raises
// ignoresDirty and jointsDirty itself, so those two must be tested after the build loops.
void WorldImpl::Flush() {
    // Called by every body accessor: nothing to do is the common case.
    if (!structureDirty && !ignoresDirty && !jointsDirty && !clothsDirty) return;
    clothsDirty = false;
    if (structureDirty) Resolve();
    // Runs over the sorted lists and not the maps, so objects enter the world in the same order
    // each time.
    for (Body* b : order)
        if (b->dirty) Build(*b);
    for (Body* b : staticOrder)
        if (b->dirty) Build(*b);
    if (ignoresDirty) ApplyIgnores();
    if (jointsDirty) BuildJoints();
    for (auto& [c, cloth] : cloths)
        if (cloth->dirty) BuildCloth(*cloth);
}

void WorldImpl::BuildJoints() {
    jointsDirty = false;
    for (auto& jd : joints)
        if (jd->dirty) BuildJoint(*jd);
}

// Anchors and rest pose from where the bodies are now, then the constraint (a spring joint is a
// force instead, applied each step).
void WorldImpl::BuildJoint(JointData& j) {
    // DropConstraint marks the joint as dirty, so the flag can be cleared only after it.
    DropConstraint(j);
    j.dirty = false;
    Joint& joint = *j.joint;
    Rigidbody* rbA = joint.GetComponent<Rigidbody>();
    Body* a = rbA ? rbA->body_ : nullptr;
    Rigidbody* rbB = joint.ConnectedBody();
    Body* b = rbB ? rbB->body_ : nullptr;
    // Unlink the joint from the bodies it used before.
    for (Body* old : {j.a, j.b})
        if (old)
            old->joints.erase(std::remove(old->joints.begin(), old->joints.end(), &joint),
                              old->joints.end());
    j.a = a;
    j.b = b;
    if (!a || !a->body) return;
    // The links let RemoveFromWorld and Build find the joints that depend on a body.
    a->joints.push_back(&joint);
    if (b) b->joints.push_back(&joint);
    btTransform fa = a->body->getWorldTransform();
    Vec3 worldAnchor = joint.transform().TransformPoint(joint.Anchor());
    // Anchors are kept in the centre-of-mass frames, the ones Bullet places bodies by, so
    // ApplyJointForces can turn them back into world points with the body transform alone.
    j.anchorA = FromBt(fa.invXform(ToBt(worldAnchor)));
    Vec3 worldConnected;
    if (joint.AutoConfigureConnectedAnchor()) {
        worldConnected = worldAnchor;
        // The connected anchor becomes the same world point and is stored back in the joint: in
        // the connected body's local space, or in world space when there is no such body.
        joint.connectedAnchor_ =
            rbB ? rbB->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
    } else {
        worldConnected = rbB ? rbB->transform().TransformPoint(joint.ConnectedAnchor())
                             : joint.ConnectedAnchor();
    }
    // Without a second body the frame is the identity, so anchorB is simply a world position.
    btTransform fb = b && b->body ? b->body->getWorldTransform() : btTransform::getIdentity();
    j.anchorB = FromBt(fb.invXform(ToBt(worldConnected)));
    // The rotation of A as seen from B, which the configurable drive treats as its zero. A joint
    // that is built again takes the pose of that moment as its new rest.
    j.restRelative = (FromBt(fb.getRotation()).Inverse() * FromBt(fa.getRotation())).Normalized();
    if (j.spring) return;  // forces, applied each step
    std::unique_ptr<btTypedConstraint> c = MakeConstraint(j, fa, fb, worldAnchor);
    if (!c) return;
    // The more demanding of the two bodies decides, and a count below 10 is raised to 10: 4 and 6
    // give 10, 6 and 20 give 20. With 0 on both sides the constraint uses the count it is solved
    // with.
    int iterations = std::max(rbA->SolverIterations(), rbB ? rbB->SolverIterations() : 0);
    if (iterations > 0) c->setOverrideNumSolverIterations(std::max(iterations, 10));
    // Bullet's flag is the opposite of ours: true switches off collision between the two linked
    // bodies.
    world->addConstraint(c.get(), !joint.EnableCollision());
    j.constraint = std::move(c);
}

// The Bullet constraint for a fixed, hinge or configurable joint, its frames at the anchors.
std::unique_ptr<btTypedConstraint> WorldImpl::MakeConstraint(JointData& j, const btTransform& fa,
                                                             const btTransform& fb,
                                                             Vec3 worldAnchor) {
    Joint& joint = *j.joint;
    Body* b = j.b;
    btRigidBody& bodyA = *j.a->body;
    // A joint to the world is a joint to Bullet's shared fixed body, which matches the identity
    // frame used for fb.
    btRigidBody& bodyB = b && b->body ? *b->body : btTypedConstraint::getFixedBody();
    if (dynamic_cast<FixedJoint*>(&joint)) {
        btTransform frameA(btQuaternion::getIdentity(), ToBt(j.anchorA));
        // Follows A's anchor frame into B's space, so the bodies stay exactly as they stand now
        // instead of snapping together.
        btTransform frameB = fb.inverse() * fa * frameA;
        return std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
    }
    if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
        Vec3 axisWorld = joint.transform().TransformDirection(hinge->axis).Normalized();
        // A unit axis has a squared length of 1 and a zero axis has 0, so 0.5 tells them apart. A
        // zero axis falls back to the world's right.
        if (axisWorld.SqrLength() < 0.5f) axisWorld = Vec3::Right();
        // The transpose of a rotation is its inverse, so this takes the world axis into each
        // body's own frame.
        btVector3 axisA = fa.getBasis().transpose() * ToBt(axisWorld);
        btVector3 axisB = fb.getBasis().transpose() * ToBt(axisWorld);
        auto h = std::make_unique<btHingeConstraint>(bodyA, bodyB, ToBt(j.anchorA), ToBt(j.anchorB),
                                                     axisA, axisB);
        if (hinge->useLimits)
            h->setLimit(hinge->limits.min * kDeg2Rad, hinge->limits.max * kDeg2Rad);
        // Bullet limits a motor by impulse per step, so the force is multiplied by the step: 60 at
        // 1/60 s gives 1.
        if (hinge->useMotor)
            h->enableAngularMotor(true, hinge->motor.targetVelocity * kDeg2Rad,
                                  hinge->motor.force * fixedDt);
        return h;
    }
    if (ConfigurableJoint* cj = j.configurable) {
        Vec3 x = joint.transform().TransformDirection(cj->axis).Normalized();
        Vec3 y = joint.transform().TransformDirection(cj->secondaryAxis);
        y = Vec3::ProjectOnPlane(y, x).Normalized();
        if (x.SqrLength() < 0.5f) x = Vec3::Right();
        // The fallback must not be parallel to x: up is used unless x itself is nearly vertical,
        // then forward.
        if (y.SqrLength() < 0.5f) y = std::abs(x.y) < 0.9f ? Vec3::Up() : Vec3::Forward();
        // A fallback axis isn't at a right angle to x yet, so y is projected once more; the cross
        // product then gives a proper rotation.
        y = Vec3::ProjectOnPlane(y, x).Normalized();
        Vec3 z = Vec3::Cross(x, y);
        // The constructor takes rows, so the three axes end up in the columns, as a rotation from
        // joint to world space needs.
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        btTransform jointWorld(basis, ToBt(worldAnchor));
        // Both frames come from the same world pose, so all the joint's angles are 0 as it stands
        // now and the limits count from here.
        btTransform frameA = fa.inverse() * jointWorld;
        btTransform frameB = fb.inverse() * jointWorld;
        auto g =
            std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
        // Equal limits of 0 lock all three linear axes, so the anchors stay together and only
        // rotation is configurable.
        g->setLinearLowerLimit(btVector3(0, 0, 0));
        g->setLinearUpperLimit(btVector3(0, 0, 0));
        // Bullet numbers the angular axes 3 to 5. Equal limits lock an axis, and a lower limit
        // above the upper one frees it, which is what 1 and -1 do.
        auto limit = [&](int axis, JointMotion motion, float lo, float hi) {
            if (motion == JointMotion::Locked)
                g->setLimit(3 + axis, 0, 0);
            else if (motion == JointMotion::Free)
                g->setLimit(3 + axis, 1, -1);
            else
                g->setLimit(3 + axis, lo * kDeg2Rad, hi * kDeg2Rad);
        };
        // The two limits are put in order first, because Bullet would read a swapped pair as a
        // free axis: low 20 and high -20 become -20 to 20.
        limit(0, cj->angularXMotion, std::min(cj->lowAngularXLimit, cj->highAngularXLimit),
              std::max(cj->lowAngularXLimit, cj->highAngularXLimit));
        // The middle angle of the XYZ order is only defined up to 90 degrees either way, so the
        // limit stays just below that.
        float ylim = std::min(std::abs(cj->angularYLimit), 89.0f);
        limit(1, cj->angularYMotion, -ylim, ylim);
        limit(2, cj->angularZMotion, -std::abs(cj->angularZLimit), std::abs(cj->angularZLimit));
        return g;
    }
    return nullptr;
}

// A sleeping cloth is already out of the world, so only one with inWorld set is removed. The state
// is reset as well, so a rebuilt cloth starts awake with a full quiet period ahead of it.
void WorldImpl::RemoveClothData(ClothData& c) {
    if (c.soft) {
        if (c.inWorld) world->removeSoftBody(c.soft.get());
        c.soft.reset();
    }
    c.inWorld = false;
    c.asleep = false;
    c.quietSteps = 0;
}

void WorldImpl::BuildCloth(ClothData& c) {
    c.dirty = false;
    RemoveClothData(c);
    Cloth& cloth = *c.cloth;
    // At least two nodes a side are needed for one cell of triangles and for the division by rx -
    // 1 below.
    int rx = std::max(cloth.resolutionX, 2), rz = std::max(cloth.resolutionZ, 2);
    Transform& t = cloth.transform();
    // The sheet lies in the transform's XZ plane, so the second size component is its length along
    // z.
    float hx = cloth.size.x * 0.5f, hz = cloth.size.y * 0.5f;
    auto corner = [&](float x, float z) { return ToBt(t.TransformPoint({x, 0, z})); };
    c.soft.reset(btSoftBodyHelpers::CreatePatch(*softInfo, corner(-hx, -hz), corner(hx, -hz),
                                                corner(-hx, hz), corner(hx, hz), rx, rz, 0, true));
    btSoftBody& s = *c.soft;
    s.getCollisionShape()->setMargin(0.04f);
    s.m_materials[0]->m_kLST = std::clamp(cloth.stiffness, 0.01f, 1.0f);
    s.m_cfg.kDP = std::clamp(cloth.damping, 0.0f, 1.0f);
    s.m_cfg.kDF = std::clamp(cloth.friction, 0.0f, 1.0f);
    s.m_cfg.piterations = 6;
    // Full hardness against bodies: the default lets a draped cloth sink into what it rests on.
    s.m_cfg.kKHR = 1.0f;
    s.m_cfg.kCHR = 1.0f;
    s.m_cfg.kSHR = 1.0f;
    // Cloth meets rigid bodies through their signed distance, and other cloths by vertex against
    // face.
    s.m_cfg.collisions = btSoftBody::fCollision::SDF_RS | btSoftBody::fCollision::VF_SS;
    // The mass is spread over all nodes before any is pinned: 0.5 over a 10 by 10 grid is 0.005
    // each. Pinning afterwards leaves the share of the free nodes unchanged.
    s.setTotalMass(std::max(cloth.mass, 0.01f), false);
    c.rest.clear();
    // Local rest positions in the same order as the patch's nodes, index z * rx + x. With size.x 2
    // and five columns the x values are -1, -0.5, 0, 0.5 and 1. SyncFromTransforms uses them to
    // find where a pinned node belongs.
    for (int z = 0; z < rz; ++z)
        for (int x = 0; x < rx; ++x)
            c.rest.push_back({-hx + 2 * hx * static_cast<float>(x) / static_cast<float>(rx - 1), 0,
                              -hz + 2 * hz * static_cast<float>(z) / static_cast<float>(rz - 1)});
    c.pinned.clear();
    for (int i : cloth.pinnedVertices)
        if (i >= 0 && i < rx * rz) {
            // Bullet takes mass 0 as immovable, so gravity and links can't pull the node away.
            // Indices outside the grid are ignored.
            s.setMass(i, 0);
            c.pinned.push_back(i);
        }
    world->addSoftBody(c.soft.get());
    c.inWorld = true;
    cloth.triangles_.clear();
    for (int z = 0; z + 1 < rz; ++z)
        for (int x = 0; x + 1 < rx; ++x) {
            auto i = static_cast<uint32_t>(z * rx + x);
            auto w = static_cast<uint32_t>(rx);
            // Two triangles per cell. With five columns the first cell gives (0, 5, 1) and (1, 5,
            // 6).
            cloth.triangles_.insert(cloth.triangles_.end(),
                                    {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    // Fills vertices_ at once, so there are positions before the first step and SleepClothIfQuiet
    // has something to compare with.
    ReadCloth(c);
}

// =============================================================================================
// [2] Sync: what the game moved, into the simulation
// =============================================================================================

void WorldImpl::SyncFromTransforms() {
    // Two things can move a body here: a changed transform and a requested move. The move is
    // applied second, so it wins when both are present.
    for (Body* b : order) {
        if (!b->body) continue;
        Transform& t = *b->transform;
        btRigidBody& body = *b->body;
        bool kinematic = !b->dynamic;
        // WriteBack stores the version its own writes lead to, so a difference means that
        // something else moved the transform.
        if (t.Version() != b->version) {
            Vec3 scale = t.LossyScale();
            if ((scale - b->scale).SqrLength() > 1e-8f) {
                // Scale is baked into the shapes, so the body is built again. Flush has already
                // run in this step, so the joints that Build marked are renewed at once.
                Build(*b);
                if (jointsDirty) BuildJoints();
                continue;
            }
            btTransform frame = b->FrameFor(t.Position(), t.Rotation());
            // A kinematic body moved by its transform pushes like a move, unless it jumped.
            btTransform old = body.getWorldTransform();
            // Bullet works out a kinematic body's velocity from the gap between its interpolation
            // pose and its world pose. Leaving the old pose in place makes the body push; setting
            // both makes it jump with no speed. More than 2 m (4.0 is squared), or a quaternion
            // dot below 0.7, a turn of about 91 degrees, counts as a jump, and a dynamic body
            // always does.
            bool jump = !kinematic || (frame.getOrigin() - old.getOrigin()).length2() > 4.0f ||
                        std::abs(frame.getRotation().dot(old.getRotation())) < 0.7f;
            body.setWorldTransform(frame);
            if (jump) body.setInterpolationWorldTransform(frame);
            body.activate(true);
            world->updateSingleAabb(&body);
            b->version = t.Version();
        }
        if (b->hasMove) {
            b->hasMove = false;
            body.setWorldTransform(b->FrameFor(b->movePos, b->moveRot));
            // For a kinematic body the old interpolation pose stays, which gives it its velocity
            // and gives PlanSlices its starting point.
            if (!kinematic) body.setInterpolationWorldTransform(body.getWorldTransform());
            body.activate(true);
            // The transform doesn't know this pose yet, so WriteBack is told to store it even
            // though the body isn't dynamic.
            b->moved = true;
            world->updateSingleAabb(&body);
        }
        // Dispatch reports the relative velocity of a hit, and the solver will have changed the
        // velocities by then, so they are kept from before the step.
        b->preVelocity = FromBt(body.getLinearVelocity());
    }
    for (Body* bp : staticOrder) {
        Body& b = *bp;
        if (!b.object) continue;
        Transform& t = *b.transform;
        if (t.Version() == b.version) continue;
        b.version = t.Version();
        // Stays set for the life of this Body. RestsOn then no longer lets sleeping bodies skip
        // their test against it, since the support may have moved away.
        b.everMoved = true;
        if ((t.LossyScale() - b.scale).SqrLength() > 1e-8f) {
            Build(b);
            continue;
        }
        btTransform frame = b.FrameFor(t.Position(), t.Rotation());
        b.object->setWorldTransform(frame);
        b.object->setInterpolationWorldTransform(frame);
        world->updateSingleAabb(b.object.get());
    }
    // A sleeping cloth is outside the world, so Bullet can't wake it by contact. Bodies coming
    // near are looked for here instead, before the step in which they could touch it.
    for (auto& [cl, c] : cloths)
        if (c->asleep && BodyNear(c->soft->m_bounds[0], c->soft->m_bounds[1], kClothReach, true))
            WakeCloth(*c);
    for (auto& [cl, c] : cloths) {
        if (!c->soft || c->pinned.empty()) continue;
        Transform& t = c->cloth->transform();
        for (int i : c->pinned) {
            btSoftBody::Node& n = c->soft->m_nodes[i];
            btVector3 p = ToBt(t.TransformPoint(c->rest[static_cast<size_t>(i)]));
            if (c->asleep) {
                // Pins that moved less than 0.1 mm (1e-8 is squared) don't wake the cloth; the
                // first one that moved further does, and the rest are then driven as usual.
                if ((p - n.m_x).length2() < 1e-8f) continue;
                WakeCloth(*c);
            }
            // Bullet moves the pin by its velocity over the step: it lands on p at the step's
            // end (placing it at p as well would carry it a step's motion past, and back).
            n.m_v = (p - n.m_x) / std::max(fixedDt, 1e-4f);
        }
    }
}

// =============================================================================================
// [3] Forces: spring joints and configurable drives
// =============================================================================================

void WorldImpl::ApplyJointForces() {
    // Forces only gather on the bodies here and act in the Bullet step that follows. A dirty joint
    // is skipped, since its anchors belong to an earlier build. Fixed and hinge joints do their
    // work through constraints and need nothing here.
    for (auto& jd : joints) {
        JointData& j = *jd;
        if (!j.a || !j.a->body || j.dirty) continue;
        SpringJoint* spring = j.spring;
        ConfigurableJoint* cj = j.configurable;
        if (!spring && !(cj && cj->driveSpring > 0)) continue;
        btRigidBody& a = *j.a->body;
        btRigidBody* b = j.b ? j.b->body : nullptr;
        if (spring) {
            btVector3 pa = a.getWorldTransform() * ToBt(j.anchorA);
            btVector3 pb = b ? b->getWorldTransform() * ToBt(j.anchorB) : ToBt(j.anchorB);
            btVector3 d = pb - pa;
            float dist = d.length();
            // Between the two distances the joint is slack, with no damping either. With a range
            // of 0.5 to 1, a distance of 1.3 gives a stretch of 0.3 that pulls, 0.4 gives -0.1
            // that pushes, and 0.8 gives nothing.
            float stretch = 0;
            if (dist > spring->maxDistance)
                stretch = dist - spring->maxDistance;
            else if (dist < spring->minDistance)
                stretch = dist - spring->minDistance;
            // Anchors at the same point give no direction to push in, and the division below would
            // fail.
            if (stretch == 0 || dist < 1e-6f) continue;
            btVector3 dir = d / dist;
            btVector3 va = a.getVelocityInLocalPoint(pa - a.getCenterOfMassPosition());
            btVector3 vb = b ? b->getVelocityInLocalPoint(pb - b->getCenterOfMassPosition())
                             : btVector3(0, 0, 0);
            // Positive while the anchors move apart, since dir points from A to B. The damper then
            // pulls along with the spring: spring 100 at a stretch of 0.3 and damper 5 at a speed
            // of 2 give 30 + 10 = 40 towards B.
            float closing = (vb - va).dot(dir);
            btVector3 force = dir * (spring->spring * stretch + spring->damper * closing);
            if (!a.isStaticOrKinematicObject()) {
                // A stretched spring must be able to move a sleeping body, and as long as it stays
                // stretched it keeps both bodies awake.
                a.activate();
                a.applyForce(force, pa - a.getCenterOfMassPosition());
            }
            if (b && !b->isStaticOrKinematicObject()) {
                b->activate();
                b->applyForce(-force, pb - b->getCenterOfMassPosition());
            }
        } else {
            Quat rotB = b ? FromBt(b->getWorldTransform().getRotation()) : Quat{};
            Quat rotA = FromBt(a.getWorldTransform().getRotation());
            // The rest pose carried along by B, then turned by the target. With no target rotation
            // the drive simply holds A as it stood to B when the joint was built.
            Quat desired = (rotB * j.restRelative * cj->targetRotation).Normalized();
            // The turn, in world space, that would take A from where it is to where it should be.
            Quat err = (desired * rotA.Inverse()).Normalized();
            // q and -q are the same rotation, but a negative w describes the long way round. With
            // w = -0.5 the angle would be 240 degrees; after the flip it is 120 the other way.
            if (err.w < 0) err = {-err.x, -err.y, -err.z, -err.w};
            float angle = 2.0f * std::acos(std::clamp(err.w, -1.0f, 1.0f));
            // The sine of half the angle, which is also the length of the vector part. Near 0
            // there is no usable axis, so the spring part vanishes and only damping remains.
            float s = std::sqrt(std::max(1.0f - err.w * err.w, 0.0f));
            Vec3 axis = s > 1e-5f ? Vec3{err.x / s, err.y / s, err.z / s} : Vec3{};
            Vec3 relSpin =
                FromBt(a.getAngularVelocity()) - (b ? FromBt(b->getAngularVelocity()) : Vec3{});
            Vec3 torque = axis * (cj->driveSpring * angle) - relSpin * cj->driveDamper;
            // The limit applies to spring and damper together.
            torque = Vec3::ClampMagnitude(torque, cj->driveMaxForce);
            a.activate();
            a.applyTorque(ToBt(torque));
            if (b && !b->isStaticOrKinematicObject()) {
                b->activate();
                b->applyTorque(ToBt(-torque));
            }
        }
    }
}

// =============================================================================================
// [4] Sweep: kinematic bodies that could pass a limb between two poses
// =============================================================================================

bool WorldImpl::BodyNear(const btVector3& lo, const btVector3& hi, float reach,
                         bool kinematicsToo) const {
    // Tests bounding boxes of rigid bodies only; static colliders don't count. Each box grows by
    // the distance the body covers in one step plus reach, so a fast body is noticed before it
    // arrives: 6 m/s at 1/60 s with a reach of 0.3 gives 0.4 m. Bodies out of the world are
    // skipped, as is a kinematic one without colliders, which can't touch anything.
    for (const Body* b : order) {
        if (!b->body || !b->inWorld) continue;
        if (!b->dynamic && (!kinematicsToo || b->colliders.empty())) continue;
        btVector3 mn, mx;
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), mn, mx);
        const float grow = b->body->getLinearVelocity().length() * fixedDt + reach;
        const btVector3 g(grow, grow, grow);
        if (TestAabbAgainstAabb2(lo, hi, mn - g, mx + g)) return true;
    }
    return false;
}

bool WorldImpl::SweepMeetsAnything(const Body& kinematic, const btTransform& from,
                                   const btTransform& to) const {
    if (kinematic.colliders.empty()) return false;  // a mover of triggers only: nothing to hit
    // No point of the shape moves further than the origin's travel plus the turn times its
    // farthest corner, so along the way each point stays within half that of one of its two
    // ends: the shape's bounds at both poses, grown by half of it, hold the whole sweep. (A
    // box around the origins grown by the corner's distance held the whole disc a long arm
    // could sweep: the character anywhere under a raised hand sliced every step of its fall.)
    btVector3 mn, mx;
    kinematic.shape->getAabb(btTransform::getIdentity(), mn, mx);
    // The box may sit off centre, so the larger absolute value is taken on each axis. A box from
    // -1 to 0.2 along x has its farthest corner at 1.
    btVector3 far = mn.absolute();
    far.setMax(mx.absolute());
    // Travel of 0.2 m with a turn of 0.5 rad and a corner at 0.4 m gives 0.4, so the joined bounds
    // grow by 0.2 on each side.
    const float travel = (to.getOrigin() - from.getOrigin()).length() +
                         to.getRotation().angleShortestPath(from.getRotation()) * far.length();
    btVector3 lo, hi, lo2, hi2;
    kinematic.shape->getAabb(from, lo, hi);
    kinematic.shape->getAabb(to, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    const btVector3 grow(travel / 2, travel / 2, travel / 2);
    lo -= grow;
    hi += grow;
    // Only dynamic bodies and cloths make slicing worthwhile, because nothing else can be pushed.
    // Sleeping cloths are tested as well, since they keep their soft body and bounds.
    if (BodyNear(lo, hi, kMaxKinematicSweep, false)) return true;
    const btVector3 g(kMaxKinematicSweep, kMaxKinematicSweep, kMaxKinematicSweep);
    for (const auto& [cl, c] : cloths)
        if (c->soft &&
            TestAabbAgainstAabb2(lo, hi, c->soft->m_bounds[0] - g, c->soft->m_bounds[1] + g))
            return true;
    return false;
}

// Lists every kinematic movement of this step in sweeps and returns the number of equal slices, at
// least 1 and at most kMaxSlices. Simulate relies on both, so it has to run after the sync and
// before the first Bullet step.
int WorldImpl::PlanSlices() {
    sweeps.clear();
    float longest = 0;
    for (Body* b : order) {
        if (!b->body || b->dynamic || !b->inWorld) continue;
        // The interpolation pose is where the last step left the body, and the world pose is where
        // the sync has just put it.
        const btTransform& from = b->body->getInterpolationWorldTransform();
        const btTransform& to = b->body->getWorldTransform();
        float turn = to.getRotation().angleShortestPath(from.getRotation());
        // Turning moves the outer parts of a body even if its origin stays still, so the angle
        // times reach is added to the travel.
        float sweep = (to.getOrigin() - from.getOrigin()).length() + turn * b->reach;
        if (sweep <= 1e-6f) continue;
        // Recorded even if the sweep is short or meets nothing: when another body causes slicing,
        // this one has to advance slice by slice too.
        sweeps.push_back({b->body, from, to});
        // Slices cost a whole world step each: only a sweep that can meet something needs them.
        if (sweep > kMaxKinematicSweep && !SweepMeetsAnything(*b, from, to)) continue;
        longest = std::max(longest, sweep);
    }
    // A sweep of 0.2 m gives 0.2 / 0.08 = 2.5, hence three slices; without sweeps longest is 0 and
    // the result is 1.
    return std::clamp(static_cast<int>(std::ceil(longest / kMaxKinematicSweep)), 1, kMaxSlices);
}

// =============================================================================================
// [5] Step: Bullet, in slices when a sweep asks for them
// =============================================================================================

void IslandSolver::Configure(btContactSolverInfo& info) {
    // Bullet merges small islands into batches that share one iteration count.
    info.m_minimumSolverBatchSize = 1;
}

// Solves one island with the highest iteration count that any of its bodies asks for, so a
// demanding body doesn't make the rest of the world slower. The count replaces the world's own
// even when it is lower. This relies on Configure keeping islands from being batched together.
btScalar IslandSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                  btDispatcher* dispatcher) {
    int iterations = 0;
    {
        // The braces end the timing before the solver starts, so only our own loop counts as
        // callback time.
        SampledScope timed(clock);
        for (int i = 0; i < numBodies; ++i)
            iterations = std::max(iterations, bodies[i]->getUserIndex2());
    }
    // Nobody asked, or the count is the usual one: the settings are passed on without copying
    // them.
    if (iterations <= 0 || iterations == info.m_numIterations)
        return btSequentialImpulseConstraintSolver::solveGroup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
            debugDrawer, dispatcher);
    // The settings are shared by all islands and const here, so the count is changed in a copy.
    btContactSolverInfo island = info;
    island.m_numIterations = iterations;
    return btSequentialImpulseConstraintSolver::solveGroup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, island,
        debugDrawer, dispatcher);
}

// Reads the clock on only one call in kEvery, because these callbacks run so often that timing
// each one would distort the result. A null clock switches the scope off, and such calls aren't
// counted.
SampledScope::SampledScope(CallbackClock* clock)
    : clock_(clock && clock->calls++ % CallbackClock::kEvery == 0 ? clock : nullptr) {
    if (clock_) start_ = std::chrono::steady_clock::now().time_since_epoch().count();
}

SampledScope::~SampledScope() {
    if (!clock_) return;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() - start_;
    // The measured call stands for kEvery calls, so the sum is an estimate and not an exact time.
    clock_->seconds +=
        CallbackClock::kEvery *
        std::chrono::duration<double>(std::chrono::steady_clock::duration(ticks)).count();
}

// Advances Bullet by dt in one or more slices and returns the time spent inside Bullet. Joint
// forces and listeners must have run before, since the forces on the bodies are read here.
double WorldImpl::Simulate(float dt) {
    using Clock = std::chrono::steady_clock;
    Clock::duration inBullet{};
    bool first = true;
    auto step = [&](float seconds) {
        const double callbacksBefore = callbacks.seconds;
        const auto start = Clock::now();
        // With 0 as the maximum number of substeps Bullet takes one step of exactly this length
        // and keeps no remainder for later.
        world->stepSimulation(seconds, 0, seconds);
        const auto spent = Clock::now() - start;
        inBullet += spent;
        ++bulletSteps;
        const double s = std::chrono::duration<double>(spent).count();
        // The first slice is the step the world would have needed anyway. Further slices are
        // booked as extra, their callbacks included.
        if (!first) {
            extraSliceSeconds += s;
            return;
        }
        first = false;
        const double inCallbacks = callbacks.seconds - callbacksBefore;
        callbackSeconds += inCallbacks;
        // What remains of the first slice once the sampled callback time is taken off.
        ownStepSeconds += s - inCallbacks;
    };
    const int slices = PlanSlices();
    // The sync has already put the kinematic bodies at their targets, so a single step needs no
    // poses in between.
    if (slices == 1) {
        step(dt);
        return std::chrono::duration<double>(inBullet).count();
    }
    // Forces and torques of this step (muscles, joints) act in every slice, not only the first.
    pushes.clear();
    // Bullet clears forces at the end of each stepSimulation, so they are saved before the first
    // slice. Gravity isn't among them, because Bullet adds it inside each step.
    for (Body* b : order)
        if (b->body && b->dynamic && b->inWorld)
            pushes.push_back({b->body, b->body->getTotalForce(), b->body->getTotalTorque()});
    float slice = dt / static_cast<float>(slices);
    for (int k = 1; k <= slices; ++k) {
        // With four slices t is 0.25, 0.5, 0.75 and 1, so the last slice ends exactly at the
        // target. The first moves the body back from the target, where the sync had put it.
        float t = static_cast<float>(k) / static_cast<float>(slices);
        for (Sweep& s : sweeps) {
            btTransform pose;
            pose.setOrigin(s.from.getOrigin().lerp(s.to.getOrigin(), t));
            pose.setRotation(s.from.getRotation().slerp(s.to.getRotation(), t));
            s.body->setWorldTransform(pose);
            world->updateSingleAabb(s.body);
        }
        // In the first slice the original forces are still on the bodies; adding them again would
        // double them.
        if (k > 1)
            for (Push& p : pushes) {
                p.body->applyCentralForce(p.force);
                p.body->applyTorque(p.torque);
            }
        step(slice);
    }
    return std::chrono::duration<double>(inBullet).count();
}

// =============================================================================================
// [6] Write back: poses into the transforms
// =============================================================================================

void WorldImpl::WriteBack() {
    written.clear();
    for (Body* b : order) {
        if (!b->body) continue;
        btRigidBody& body = *b->body;
        // A sleeping body's transform is already right. A kinematic body needs writing only after
        // a requested move, because otherwise its pose came from the transform in the first place.
        bool write = b->dynamic ? body.isActive() : b->moved;
        // A resting body under a body that just moved keeps its own place in the world.
        if (!write && b->dynamic && b->depth > 0 && b->transform->Version() != b->version)
            write = true;
        if (!write) continue;
        b->moved = false;
        const btTransform& f = body.getWorldTransform();
        Quat r = FromBt(f.getRotation());
        // The reverse of FrameFor: from the centre of mass back to the transform's origin.
        Vec3 p = FromBt(f.getOrigin()) - r * b->comLocal;
        b->transform->SetPositionAndRotation(p, r);
        written.push_back(b);
    }
    // Stores the versions these writes produced, so the next sync doesn't take them for moves by
    // the game.
    for (Body* b : written) b->version = b->transform->Version();
    for (auto& [cl, c] : cloths)
        if (c->soft && !c->asleep) {
            // Must run before ReadCloth: it compares the nodes with vertices_, which still holds
            // the positions of the step before.
            SleepClothIfQuiet(*c);
            ReadCloth(*c);
        }
}

void WorldImpl::ReadCloth(ClothData& c) {
    auto& out = c.cloth->vertices_;
    out.resize(static_cast<size_t>(c.soft->m_nodes.size()));
    for (int i = 0; i < c.soft->m_nodes.size(); ++i)
        out[static_cast<size_t>(i)] = FromBt(c.soft->m_nodes[i].m_x);
}

// =============================================================================================
// [7] Contacts: one record per collider pair
// =============================================================================================

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    SampledScope timed(clock);
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<Body*>(o0->getUserPointer());
    auto* b = static_cast<Body*>(o1->getUserPointer());
    // An object without a Body, such as a cloth, has no layer to look up, so Bullet's own groups
    // and masks decide.
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    // Flags cached on the bodies when built: this runs for every overlap of every moving proxy.
    if (!a->rb && !b->rb) return false;
    // Without a trigger, at least one side must be dynamic: two bodies that can't be pushed have
    // nothing to solve. A trigger also hears a kinematic body.
    bool trigger = a->kind == Body::Kind::Trigger || b->kind == Body::Kind::Trigger;
    if (!trigger && !a->dynamic && !b->dynamic) return false;
    if (a->rb && a->rb == b->rb) return false;  // a body's own trigger
    if (!a->DetectsCollisions() || !b->DetectsCollisions()) return false;
    // One direction is enough, since IgnoreLayerCollision always changes the matrix on both sides.
    return (world->matrix[static_cast<size_t>(a->Layer() & 31)] >> (b->Layer() & 31)) & 1u;
}

// The smaller id goes into the upper half, so the key doesn't depend on which side Bullet names
// first: 7 and 3, or 3 and 7, both give 3 << 32 | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

void WorldImpl::CollectContacts() {
    // Records are reused from step to step so their point lists keep their storage.
    size_t used = 0;
    // Runs once after all slices, so what it reads is what the last slice left in the manifolds.
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i)
        used = ReadManifold(dispatcher->getManifoldByIndexInternal(i), used);
    MergePairs(used);
}

// One manifold's points into the records, from record used on; returns the records now used.
size_t WorldImpl::ReadManifold(btPersistentManifold* m, size_t used) {
    int points = m->getNumContacts();
    // Bullet keeps a manifold for pairs whose bounds overlap even if they don't touch, so empty
    // ones are normal.
    if (points == 0) return used;
    auto* a = static_cast<Body*>(m->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(m->getBody1()->getUserPointer());
    if (!a || !b) return used;
    // Pairs where neither side has a listener need no bookkeeping at all: asked of the
    // bodies, so that an unheard pair reads neither collider.
    bool simple = !a->compound && !b->compound;
    if (simple && !BodyListens(*a) && !BodyListens(*b)) return used;
    bool trigger = a->kind == Body::Kind::Trigger || b->kind == Body::Kind::Trigger;
    // Dispatch sends stay events only for awake pairs. A trigger pair always counts as awake, so
    // it goes on reporting a sleeping body.
    bool awake = (a->body && a->body->isActive()) || (b->body && b->body->isActive()) || trigger;
    // A one-shape pair has the same colliders, hence the same record, at every point.
    Collider* simpleA = simple ? a->ColliderAt(-1) : nullptr;
    Collider* simpleB = simple ? b->ColliderAt(-1) : nullptr;
    ContactRecord* simpleRec = nullptr;
    for (int p = 0; p < points; ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        Collider* ca = simple ? simpleA : a->ColliderAt(pt.m_index0);
        Collider* cb = simple ? simpleB : b->ColliderAt(pt.m_index1);
        if (!ca || !cb) continue;
        if (!simple) {
            bool listensA = Listens(*ca, a), listensB = Listens(*cb, b);
            if (!listensA && !listensB) continue;
        }
        uint64_t key = PairKey(ca->id_, cb->id_);
        // One record per collider pair; a pair's points come together, so look back a little.
        ContactRecord* rec = simpleRec;
        // Looks at the last eight records at most, which keeps this cheap for compounds with many
        // shapes. A record missed here leads to a second one with the same key, and MergePairs
        // joins the two.
        for (size_t k = used; !rec && k-- > 0 && used - k <= 8;)
            if (current[k].key == key) {
                rec = &current[k];
                break;
            }
        if (!rec) {
            // The list grows only when all old records are taken. A reused record still holds the
            // values of an earlier step, so its fields are set again here; touching follows in
            // MergePairs.
            if (used == current.size()) current.emplace_back();
            rec = &current[used++];
            rec->key = key;
            rec->a = ca;
            rec->b = cb;
            rec->bodyA = a;
            rec->bodyB = b;
            rec->trigger = trigger;
            rec->awake = awake;
            bool listensA = Listens(*ca, a), listensB = Listens(*cb, b);
            rec->listens = listensA || listensB;
            // Larger than any real distance, so the first point always replaces it.
            rec->minDistance = 1e9f;
            rec->points.clear();
            rec->impulse = {};
        }
        if (simple) simpleRec = rec;
        float dist = pt.getDistance();
        rec->minDistance = std::min(rec->minDistance, dist);
        // A trigger event carries no points or impulse, only the distance that decides about
        // overlap.
        if (trigger || !rec->listens) continue;
        // Normal on B points from B towards A: keep it as "towards A".
        Vec3 normal = FromBt(pt.m_normalWorldOnB);
        // Bullet may name the two colliders the other way round than the record does, and the
        // normal has to follow the record's order.
        if (rec->a != ca) normal = -normal;
        rec->points.push_back({FromBt(pt.getPositionWorldOnB()), normal, dist});
        // The normal points towards A, so the sum is the impulse that A received; Dispatch negates
        // it for B.
        rec->impulse += normal * pt.getAppliedImpulse();
    }
    return used;
}

// This step's records sorted by pair, a compound pair's manifolds merged into one record.
void WorldImpl::MergePairs(size_t used) {
    currentCount = used;
    // Dispatch walks these records side by side with the known pairs, which works only if both
    // lists are in key order.
    std::sort(current.begin(), current.begin() + static_cast<long>(used),
              [](const ContactRecord& x, const ContactRecord& y) { return x.key < y.key; });
    // A compound pair can span several manifolds: one record per collider pair.
    size_t out = 0;
    for (size_t k = 0; k < used; ++k) {
        if (out > 0 && current[out - 1].key == current[k].key) {
            ContactRecord& into = current[out - 1];
            ContactRecord& from = current[k];
            // The two records may have A and B exchanged, so normals and impulse are turned to the
            // order of the one that stays.
            bool flip = into.a != from.a;
            for (auto& p : from.points)
                into.points.push_back({p.point, flip ? -p.normal : p.normal, p.distance});
            into.impulse += flip ? -from.impulse : from.impulse;
            into.minDistance = std::min(into.minDistance, from.minDistance);
            into.awake = into.awake || from.awake;
            continue;
        }
        // Swapped rather than overwritten, so the absorbed record keeps its point storage for
        // later steps. With the keys 5, 5, 9 the second is merged into the first, then the 9 moves
        // to index 1 and out ends at 2.
        if (out != k) std::swap(current[out], current[k]);
        ++out;
    }
    currentCount = out;
    // Triggers count from overlap; solid contacts from touching.
    for (size_t k = 0; k < out; ++k) {
        ContactRecord& r = current[k];
        // Bullet reports points slightly before contact, so a solid pair counts as touching within
        // 5 mm, while a trigger needs real overlap. Dispatch asks for this only when a pair
        // enters; a known pair goes on for as long as it has a record, so small gaps don't cause
        // repeated exits and enters.
        r.touching = r.minDistance <= (r.trigger ? 0.0f : 0.005f);
    }
}

// Answers for the first collider only, so ReadManifold asks it only about pairs without a
// compound. The answer holds until the component epoch changes or listenEpoch is set back to 0.
bool WorldImpl::BodyListens(Body& b) const {
    if (b.listenEpoch != componentEpoch) {
        Collider* c = b.ColliderAt(-1);
        b.listens = c && Listens(*c, &b);
        b.listenEpoch = componentEpoch;
    }
    return b.listens;
}

bool WorldImpl::Listens(Collider& c, Body* body) const {
    // Only components whose type handles a contact or trigger callback hear anything; renderers
    // and scripts that ignore contacts cost the pair nothing. Cached until components change
    // anywhere or the collider moves to another body (read per manifold: the objects and their
    // component lists stay untouched).
    const Rigidbody* rb = body ? body->rb : nullptr;
    if (c.listenEpoch_ == componentEpoch && c.listenBody_ == rb) return c.listens_;
    // The same two objects that ForReceivers delivers to; if one list changes, the other has to
    // change with it.
    GameObject* first = rb ? &rb->gameObject() : &c.gameObject();
    GameObject* second = &c.gameObject() != first ? &c.gameObject() : nullptr;
    bool listens = false;
    // Disabled components count too, because ForReceivers checks that state on delivery. Switching
    // a component on or off therefore needs no new answer here.
    for (GameObject* go : {first, second})
        if (go)
            for (auto& comp : go->Components())
                if (comp->Callbacks() & kCallContacts) listens = true;
    c.listenEpoch_ = componentEpoch;
    c.listenBody_ = rb;
    c.listens_ = listens;
    return listens;
}

// =============================================================================================
// [8] Sleep: resting pairs and quiet cloths
// =============================================================================================

namespace {

// True when a sleeping object lies against a solid static one that has not moved. The kinematic
// test isn't redundant, since such bodies also carry the static flag, and triggers are excluded
// because they must go on noticing what lies inside them.
bool RestsOn(const btCollisionObject& sleeper, const btCollisionObject& other) {
    if (sleeper.isActive() || !other.isStaticObject() || other.isKinematicObject() ||
        !other.hasContactResponse())
        return false;
    auto* b = static_cast<const Body*>(other.getUserPointer());
    return !b || !b->everMoved;
}

}  // namespace

RestingDispatcher::RestingDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    setNearCallback(&NearCallback);
}

void RestingDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    // Only a pair that has been tested before may be skipped. Its manifold then stays as it was,
    // so CollectContacts still finds the contact and no false exit is reported.
    if (pair.m_algorithm) {
        SampledScope timed(static_cast<RestingDispatcher&>(dispatcher).clock);
        const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // Either side can be the sleeper, so both orders are tried.
        if (RestsOn(a, b) || RestsOn(b, a)) return;
    }
    defaultNearCallback(pair, dispatcher, info);
}

void WorldImpl::WakeCloth(ClothData& c) {
    // Callers needn't check first, and a cloth already in the world is never added twice.
    if (!c.asleep) return;
    world->addSoftBody(c.soft.get());
    c.inWorld = true;
    c.asleep = false;
    c.quietSteps = 0;
}

void WorldImpl::SleepClothIfQuiet(ClothData& c) {
    const auto& before = c.cloth->vertices_;
    btSoftBody& s = *c.soft;
    // Without the positions of the step before, there is nothing to compare with, so the cloth
    // counts as moving.
    bool quiet = before.size() == static_cast<size_t>(s.m_nodes.size());
    for (int i = 0; quiet && i < s.m_nodes.size(); ++i)
        quiet = (s.m_nodes[i].m_x - ToBt(before[static_cast<size_t>(i)])).length2() <
                kClothQuietMove * kClothQuietMove;
    // The search for nearby bodies comes last, so it runs only for a cloth whose nodes were all
    // still.
    quiet = quiet && !BodyNear(s.m_bounds[0], s.m_bounds[1], kClothReach, true);
    // The steps must be consecutive: one step of movement starts the count again.
    c.quietSteps = quiet ? c.quietSteps + 1 : 0;
    if (c.quietSteps < kClothQuietSteps) return;
    world->removeSoftBody(&s);
    for (int i = 0; i < s.m_nodes.size(); ++i) {
        // Clears the leftover motion and sets the previous position to the current one, so the
        // cloth doesn't jerk when it is put back. The soft body itself is kept for that moment.
        s.m_nodes[i].m_v.setZero();
        s.m_nodes[i].m_q = s.m_nodes[i].m_x;
    }
    c.inWorld = false;
    c.asleep = true;
}

}  // namespace physics_detail

// =============================================================================================
// [9] PhysicsWorld: the settings and the step pipeline
// =============================================================================================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {
    // The matrix exists twice: this one answers the public getters, and the copy in WorldImpl is
    // read by PairFilter. Both start with all layers colliding.
    matrix_.fill(kAllLayers);
    impl_->world->setGravity(ToBt(gravity_));
    RegisterPhysicsComponents();
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the system must not reach it.
    for (auto& [rb, b] : impl_->rigid) {
        rb->physics_ = nullptr;
        rb->body_ = nullptr;
    }
    for (Collider* c : impl_->colliders) {
        c->physics_ = nullptr;
        c->owner_ = nullptr;
    }
    for (auto& j : impl_->joints) {
        j->joint->physics_ = nullptr;
        j->joint->data_ = nullptr;
    }
    for (auto& [cloth, d] : impl_->cloths) {
        cloth->physics_ = nullptr;
        cloth->data_ = nullptr;
    }
}

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    impl_->world->setGravity(ToBt(g));
    // Bullet hands new gravity only to active bodies, so the sleeping ones are given it here. They
    // aren't woken by it.
    for (auto& [rb, b] : impl_->rigid)
        if (b->body && rb->UseGravity()) b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    // Keeps the matrix symmetric. Ignoring layers 3 and 8 clears bit 8 in row 3 and bit 3 in row
    // 8.
    auto set = [&](int a, int b) {
        if (ignore)
            matrix_[static_cast<size_t>(a)] &= ~(1u << b);
        else
            matrix_[static_cast<size_t>(a)] |= 1u << b;
    };
    set(layer1, layer2);
    set(layer2, layer1);
    impl_->matrix = matrix_;
    // Existing pairs are re-filtered on their next overlap test.
    impl_->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(nullptr, nullptr);
    for (auto& [rb, b] : impl_->rigid)
        if (b->object && b->inWorld) {
            impl_->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                b->object->getBroadphaseHandle(), impl_->dispatcher.get());
        }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    // A layer out of range reports as not ignored, in line with IgnoreLayerCollision, which leaves
    // such a request without effect.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return ((matrix_[static_cast<size_t>(layer1)] >> layer2) & 1u) == 0;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto& list = impl_->ignores;
    // Removes the pair in either order, so asking twice leaves one entry, and sweeps out entries
    // whose colliders are gone.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](auto& p) {
                                  return (p.first.Get() == &a && p.second.Get() == &b) ||
                                         (p.first.Get() == &b && p.second.Get() == &a) ||
                                         !p.first || !p.second;
                              }),
               list.end());
    if (ignore) {
        list.emplace_back(&a, &b);
        // Applied at the next Flush, since one of the colliders may not have a Bullet object yet.
        impl_->ignoresDirty = true;
    } else if (a.owner_ && b.owner_ && a.owner_->object && b.owner_->object) {
        // Switching off is done at once, because ApplyIgnores only ever adds to Bullet's lists.
        a.owner_->object->setIgnoreCollisionCheck(b.owner_->object.get(), false);
        b.owner_->object->setIgnoreCollisionCheck(a.owner_->object.get(), false);
    }
}

int PhysicsWorld::AddPreStepListener(std::function<void(float)> listener) {
    int id = impl_->nextListener++;
    impl_->preStep.push_back({id, std::move(listener)});
    return id;
}

void PhysicsWorld::RemovePreStepListener(int id) {
    // Only empties the function, because a listener may remove itself or another while Simulate is
    // going through the list. Simulate erases the empty entries after that loop.
    for (auto& l : impl_->preStep)
        if (l.id == id) l.fn = nullptr;
}

void PhysicsWorld::Flush() {
    impl_->Flush();
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(impl_->rigid.size());
}

double ThreadCpuSeconds() {
    // Counts processor time of the calling thread only, so time spent waiting or preempted isn't
    // included.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int64_t PhysicsWorld::BulletStepCount() const {
    return impl_->bulletSteps;
}

PhysicsWorld::StepTimes PhysicsWorld::SimulationParts() const {
    return {impl_->ownStepSeconds, impl_->callbackSeconds, impl_->extraSliceSeconds};
}

int PhysicsWorld::HeardPairCount() const {
    return static_cast<int>(impl_->known.size());
}

void PhysicsWorld::FixedStep(World& world, float dt) {
    if (autoSimulation) Simulate(world, dt);
}

// The order is fixed by what each stage reads: structure before poses, poses before forces, forces
// before Bullet, and transforms written before any contact callback runs, so callbacks see the new
// poses. Dispatch comes last because its callbacks may destroy anything.
void PhysicsWorld::Simulate(World& world, float dt) {
    WorldImpl& w = *impl_;
    if (dt <= 0) return;
    if (std::abs(dt - w.fixedDt) > 1e-7f) {
        w.fixedDt = dt;
        // Bullet's damping value was worked out for the old step length, so it is renewed for the
        // new one.
        for (auto& [rb, b] : w.rigid)
            if (b->body) w.ApplyDamping(*b);
    }
    w.Flush();               // [1] structure
    w.SyncFromTransforms();  // [2] sync
    // Goes by index and copies the function, because a listener may add others, which can move the
    // list, or remove itself while it runs.
    for (size_t i = 0; i < w.preStep.size(); ++i)
        if (auto fn = w.preStep[i].fn) fn(dt);
    w.preStep.erase(
        std::remove_if(w.preStep.begin(), w.preStep.end(), [](auto& l) { return !l.fn; }),
        w.preStep.end());
    if (w.jointsDirty) w.BuildJoints();    // a listener may have changed one
    w.ApplyJointForces();                  // [3] forces
    simulationSeconds_ += w.Simulate(dt);  // [4] sweep and [5] step
    ++steps_;
    w.WriteBack();  // [6] write back
    // Taken after the listeners, which may have added components, and before CollectContacts,
    // whose cached listener answers are checked against it.
    w.componentEpoch = world.ComponentEpoch();
    w.CollectContacts();  // [7] contacts
    w.Dispatch(world);
}

// =============================================================================================
// [10] Registration of components
// =============================================================================================

void PhysicsWorld::AddBody(Rigidbody& rb) {
    // Only records the body. The Bullet object follows at the next Flush, so many bodies can be
    // added with a single Resolve. Adding the same one again has no effect.
    WorldImpl& w = *impl_;
    if (w.rigid.count(&rb)) return;
    auto b = std::make_unique<Body>();
    b->kind = Body::Kind::Rigid;
    b->rb = &rb;
    b->transform = &rb.transform();
    b->id = w.nextId++;
    rb.body_ = b.get();
    rb.physics_ = this;
    w.rigid[&rb] = std::move(b);
    w.structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    WorldImpl& w = *impl_;
    auto it = w.rigid.find(&rb);
    if (it == w.rigid.end()) return;
    Body& b = *it->second;
    // Comes first because it also drops the constraints, which hold references to the Bullet body
    // freed below.
    w.RemoveFromWorld(b);
    for (Joint* j : b.joints)
        if (j->data_) {
            // The joint outlives the body, so its pointers to the freed Body are cleared and it is
            // marked to be built again.
            if (j->data_->a == &b) j->data_->a = nullptr;
            if (j->data_->b == &b) j->data_->b = nullptr;
            j->data_->dirty = true;
            w.jointsDirty = true;
        }
    // The colliders stay registered without an owner, and Resolve finds them a new body or makes
    // them static.
    for (Collider* c : b.colliders)
        if (c->owner_ == &b) c->owner_ = nullptr;
    // This list holds raw pointers and may be read before the next Resolve fills it again, so the
    // entry goes now. The list of written bodies is emptied for the same reason.
    w.order.erase(std::remove(w.order.begin(), w.order.end(), &b), w.order.end());
    w.written.clear();
    rb.body_ = nullptr;
    w.rigid.erase(it);
    w.structureDirty = true;
    // Statics that were triggers of this body must be rebuilt against their new owner.
    for (auto& [c, sb] : w.statics)
        if (sb->rb == &rb) sb->rb = nullptr, sb->dirty = true, sb->listenEpoch = 0;
}

void PhysicsWorld::AddCollider(Collider& c) {
    WorldImpl& w = *impl_;
    if (std::find(w.colliders.begin(), w.colliders.end(), &c) != w.colliders.end()) return;
    c.physics_ = this;
    // An id is given once and kept if the collider is registered again, so its pair keys stay the
    // same. 0 stands for none yet.
    if (c.id_ == 0) c.id_ = w.nextId++;
    w.colliders.push_back(&c);
    w.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    WorldImpl& w = *impl_;
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), &c), w.colliders.end());
    // Detach from the owning body first: a static collider owns its body, freed just below.
    if (c.owner_ && c.owner_->kind == Body::Kind::Rigid) {
        auto& list = c.owner_->colliders;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        // The body's shape still contains this collider until it is rebuilt, which the next Flush
        // does.
        c.owner_->dirty = true;
        c.owner_->listenEpoch = 0;
    }
    c.owner_ = nullptr;
    auto it = w.statics.find(&c);
    if (it != w.statics.end()) {
        w.RemoveFromWorld(*it->second);
        // The raw pointer must leave the ordered list before the line below frees the Body.
        std::erase(w.staticOrder, it->second.get());
        w.statics.erase(it);
    }
    w.structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (!c.owner_) {
        impl_->structureDirty = true;
        return;
    }
    c.owner_->dirty = true;
    // Needed even though the body is already marked: Flush returns early without one of its flags,
    // and a switched trigger flag has to go through Resolve to give the collider another kind of
    // object.
    impl_->structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    Body* b = rb.body_;
    // A body that isn't built yet picks up its settings in Build.
    if (!b || !b->body) return;
    WorldImpl& w = *impl_;
    // Most settings can be changed while the body is in the world. Kinematic state and collision
    // detection can't, since Bullet sorts a body into its lists and pairs when it is added.
    bool refilter =
        b->appliedKinematic != rb.IsKinematic() || b->appliedDetect != rb.DetectCollisions();
    if (!refilter) {
        w.ApplyRigidSettings(*b);
        return;
    }
    // Re-adding refreshes the broadphase pairs for the new settings.
    if (b->inWorld) w.world->removeRigidBody(b->body);
    w.ApplyRigidSettings(*b);
    if (b->DetectsCollisions())
        w.world->addRigidBody(b->body);
    else
        w.world->addRigidBody(b->body, 0, 0);
    b->inWorld = true;
    // Triggers attached to this body take their collision detection from it, so they are built
    // again along with the change.
    for (auto& [c, sb] : w.statics)
        if (sb->rb == &rb) sb->dirty = w.structureDirty = true;
    w.ignoresDirty = true;
}

void PhysicsWorld::AddJoint(Joint& joint) {
    WorldImpl& w = *impl_;
    if (joint.data_) return;
    auto d = std::make_unique<JointData>();
    d->joint = &joint;
    // The kind is found once here, so the per-step force loop needs no casts. Both pointers are
    // null for fixed and hinge joints, which MakeConstraint recognises itself.
    d->spring = dynamic_cast<SpringJoint*>(&joint);
    d->configurable = d->spring ? nullptr : dynamic_cast<ConfigurableJoint*>(&joint);
    joint.data_ = d.get();
    joint.physics_ = this;
    w.joints.push_back(std::move(d));
    w.jointsDirty = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    WorldImpl& w = *impl_;
    if (!joint.data_) return;
    JointData* d = joint.data_;
    // The constraint must leave the world before the JointData that owns it is erased below.
    w.DropConstraint(*d);
    for (Body* b : {d->a, d->b})
        if (b)
            b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &joint),
                            b->joints.end());
    w.joints.erase(
        std::remove_if(w.joints.begin(), w.joints.end(), [d](auto& p) { return p.get() == d; }),
        w.joints.end());
    joint.data_ = nullptr;
}

// The joint is built again from the current poses, at the next Flush or, if a pre-step listener
// changed it, right after the listeners.
void PhysicsWorld::JointChanged(Joint& joint) {
    if (!joint.data_) return;
    joint.data_->dirty = true;
    impl_->jointsDirty = true;
}

void PhysicsWorld::AddCloth(Cloth& cloth) {
    WorldImpl& w = *impl_;
    if (cloth.data_) return;
    auto d = std::make_unique<ClothData>();
    d->cloth = &cloth;
    cloth.data_ = d.get();
    cloth.physics_ = this;
    // A list and not a map, so cloths are built and stepped through in the order they were added.
    w.cloths.emplace_back(&cloth, std::move(d));
    w.clothsDirty = true;
}

void PhysicsWorld::RemoveCloth(Cloth& cloth) {
    WorldImpl& w = *impl_;
    auto it = std::find_if(w.cloths.begin(), w.cloths.end(),
                           [&](const auto& entry) { return entry.first == &cloth; });
    if (it == w.cloths.end()) return;
    // Takes the soft body out of the world before the line below frees the data.
    w.RemoveClothData(*it->second);
    w.cloths.erase(it);
    cloth.data_ = nullptr;
}

}  // namespace platform
