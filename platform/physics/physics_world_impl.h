#pragma once
// Private to the physics module: the state behind PhysicsWorld.

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

class btSoftBody;
struct btSoftBodyWorldInfo;

namespace platform::physics_detail {

struct WorldImpl;

// Wall time of our own code that Bullet calls inside its step, for the benchmarks. One call in
// kEvery is timed and counts kEvery times over: a clock read costs about as much as most of
// these calls, so timing each would double what it measures.
struct CallbackClock {
    static constexpr uint32_t kEvery = 32;
    uint32_t calls = 0;
    double seconds = 0;
};

// Times its scope into a clock (none: nothing), when the clock's turn to sample comes.
class SampledScope {
public:
    explicit SampledScope(CallbackClock* clock);
    ~SampledScope();
    SampledScope(const SampledScope&) = delete;
    SampledScope& operator=(const SampledScope&) = delete;

private:
    CallbackClock* clock_;
    int64_t start_ = 0;
};

struct PairFilter : btOverlapFilterCallback {
    WorldImpl* world = nullptr;
    CallbackClock* clock = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Solves each island with as many iterations as its most demanding body asks for (a body's
// count rides on its collision object as user index 2; none: the world's count), so props off
// on their own do not pay for the character's. Islands are solved one by one for it.
class IslandSolver final : public btSequentialImpulseConstraintSolver {
public:
    // The world's solver settings that let islands be solved apart.
    static void Configure(btContactSolverInfo& info);
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;
    CallbackClock* clock = nullptr;
};

// Does not test again a pair it has tested before of a sleeping body and a static solid that
// never moved: Bullet counts such an object as awake, so it would test every sleeping prop
// resting on the walkway each step only to find the same contacts (two sleeping bodies it skips
// itself). A new pair (a body rebuilt with another shape, say) is tested once all the same.
class RestingDispatcher final : public btCollisionDispatcher {
public:
    explicit RestingDispatcher(btCollisionConfiguration* config);
    CallbackClock* clock = nullptr;

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
};

struct ClothData {
    Cloth* cloth = nullptr;
    std::unique_ptr<btSoftBody> soft;
    std::vector<Vec3> rest;  // local rest positions
    std::vector<int> pinned;
    bool dirty = true;
    bool inWorld = false;
    // Out of Bullet's world while at rest with nothing near: until a body comes near or a pin
    // moves.
    bool asleep = false;
    int quietSteps = 0;
};

struct ContactRecord {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    bool trigger = false;
    bool awake = false;
    bool touching = false;
    bool listens = false;  // either side has a component other than physics ones
    float minDistance = 1e9f;
    struct Point {
        Vec3 point, normal;  // normal towards a
        float distance;
    };
    std::vector<Point> points;
    Vec3 impulse{};  // on a
};

// A pair remembered from the last step, held by references that survive destruction.
struct KnownPair {
    uint64_t key = 0;
    Ref<Collider> a, b;
    Ref<Rigidbody> rbA, rbB;
    bool trigger = false;
    bool listens = false;
};

struct ContactEvent {
    enum class Phase { Enter, Stay, Exit };
    Phase phase;
    size_t pair;                            // into the known pairs, or the exited ones for Exit
    const ContactRecord* record = nullptr;  // for Enter and Stay of solid contacts
    Vec3 velA{}, velB{};
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();

    PhysicsWorld& owner;
    std::unique_ptr<btCollisionConfiguration> config;
    std::unique_ptr<RestingDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btSoftRigidDynamicsWorld> world;
    btSoftBodyWorldInfo* softInfo = nullptr;
    PairFilter filter;
    std::array<uint32_t, 32> matrix{};
    float fixedDt = 1.0f / 60.0f;
    int64_t bulletSteps = 0;  // Bullet's own steps: a step is cut into slices by fast sweeps
    // Where the wall time inside Bullet's steps went: its own work, our callbacks within it
    // (sampled), and the slices after the first that fast sweeps asked for (callbacks and all).
    CallbackClock callbacks;
    double ownStepSeconds = 0, callbackSeconds = 0, extraSliceSeconds = 0;

    std::unordered_map<Rigidbody*, std::unique_ptr<Body>> rigid;
    std::unordered_map<Collider*, std::unique_ptr<Body>> statics;  // static and trigger objects
    std::vector<Collider*> colliders;
    std::vector<Body*> order;        // rigid bodies, parents first
    std::vector<Body*> staticOrder;  // static and trigger objects, by id
    std::vector<Body*> written;
    std::vector<std::unique_ptr<JointData>> joints;
    // In the order they came, which is the order the solver meets them in.
    std::vector<std::pair<Cloth*, std::unique_ptr<ClothData>>> cloths;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignores;
    struct Listener {
        int id;
        std::function<void(float)> fn;
    };
    std::vector<Listener> preStep;
    int nextListener = 1;
    uint32_t nextId = 1;
    bool structureDirty = false;
    bool jointsDirty = false;
    bool ignoresDirty = false;
    bool clothsDirty = false;

    std::vector<ContactRecord> current;  // the first currentCount are this step's
    size_t currentCount = 0;
    std::vector<KnownPair> known;  // touching pairs after the last step, sorted by key
    // Dispatch's working lists and the collision it hands out, kept for their storage.
    std::vector<ContactEvent> events_;
    std::vector<KnownPair> nextKnown_, exited_;
    Collision collision_;

    // Simulate's lists, kept for their storage.
    struct Sweep {
        btRigidBody* body;
        btTransform from, to;
    };
    struct Push {
        btRigidBody* body;
        btVector3 force, torque;
    };
    std::vector<Sweep> sweeps;
    std::vector<Push> pushes;

    void Flush();
    void Resolve();
    void Build(Body& b);
    void BuildShapes(Body& b);
    void ApplyRigidSettings(Body& b);
    void ApplyDamping(Body& b);
    void RemoveFromWorld(Body& b);
    void DropConstraint(JointData& j);
    void ApplyIgnores();
    void BuildJoints();
    void BuildJoint(JointData& j);
    std::unique_ptr<btTypedConstraint> MakeConstraint(JointData& j, const btTransform& fa,
                                                      const btTransform& fb, Vec3 worldAnchor);
    void ApplyJointForces();
    void BuildCloth(ClothData& c);
    void RemoveClothData(ClothData& c);
    void ReadCloth(ClothData& c);
    void SyncFromTransforms();
    // Notes each kinematic body's sweep since the last step; the slices the step needs: more
    // than one when a sweep could pass a thin limb between two poses and can meet something.
    int PlanSlices();
    // Advances the simulation by dt, in the slices PlanSlices asks for; returns the wall
    // seconds spent inside Bullet's own stepSimulation calls.
    double Simulate(float dt);
    // Whether a body with a solid shape (only dynamic ones unless kinematicsToo) comes within
    // reach of the box lo..hi, counting the body's own motion this step.
    bool BodyNear(const btVector3& lo, const btVector3& hi, float reach, bool kinematicsToo) const;
    void WakeCloth(ClothData& c);
    void SleepClothIfQuiet(ClothData& c);
    // Whether a kinematic body's sweep between two poses can come near a dynamic body or cloth.
    bool SweepMeetsAnything(const Body& kinematic, const btTransform& from,
                            const btTransform& to) const;
    void WriteBack();
    void CollectContacts();
    size_t ReadManifold(btPersistentManifold* m, size_t used);
    void MergePairs(size_t used);
    void Dispatch(World& world);
    bool Listens(Collider& c, Body* body) const;
    // Listens for a body's only collider (none: false), cached on the body.
    bool BodyListens(Body& b) const;
    uint64_t componentEpoch = 0;  // the world's, when contacts are collected
    Rigidbody* OwnerBodyOf(Collider& c) const;
};

uint64_t PairKey(uint32_t a, uint32_t b);

}  // namespace platform::physics_detail
