#pragma once
// The physics engine system: world.GetSystem<PhysicsWorld>().
//
// Each fixed step, after the components' FixedUpdate: pending bodies are built, bodies follow
// transforms that game code moved, pre-step listeners run (the ragdoll's muscles), the
// simulation advances once by the fixed dt, poses are written back to the transforms and then
// contacts and triggers are delivered (OnCollision*/OnTrigger*) on the main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace platform {

class Collider;
class Rigidbody;
class Joint;
class Cloth;

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << layers::kIgnoreRaycast);

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // null for a static collider
    Transform* transform = nullptr;  // the body's transform, or the collider's when static
};

namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld final : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    int Order() const override { return -100; }  // before tweens and other systems
    void FixedStep(World& world, float dt) override;
    // Off: the fixed steps leave the simulation alone and whoever turned it off steps it with
    // Simulate.
    bool autoSimulation = true;
    void Simulate(World& world, float dt);
    void OnObjectRemoved(GameObject&) override {}

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g);
    // Solver iterations of an island whose bodies ask for none; an island of bodies is solved
    // with the largest count any of them asks for.
    int DefaultSolverIterations() const { return 10; }

    // The layer collision matrix: by default every layer collides with every layer.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // No contacts between the objects carrying these two colliders.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    // The layers that `layer` collides with, as a mask.
    uint32_t CollisionMask(int layer) const { return matrix_[static_cast<size_t>(layer & 31)]; }

    // Queries; triggers are ignored unless asked for. Directions need not be normalised.
    bool RayCast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                 uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    bool RayCast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                 uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) {
        RaycastHit h;
        return RayCast(origin, direction, h, maxDistance, layerMask, triggers);
    }
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(
        Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
        uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // A sphere swept along the ray; colliders the sphere already overlaps at the origin are not
    // hit. `point` is where the sphere touches, `distance` how far its centre travelled.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                    float maxDistance = 1e6f, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    std::vector<Collider*> OverlapSphere(
        Vec3 center, float radius, uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    std::vector<Collider*> OverlapBox(
        Vec3 center, Vec3 halfExtents, Quat orientation = {}, uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Called inside each step after bodies follow their transforms and before the simulation
    // advances, with the step length. Returns an id for RemovePreStepListener.
    int AddPreStepListener(std::function<void(float dt)> listener);
    void RemovePreStepListener(int id);

    // Builds pending bodies now (done by every step and query anyway).
    void Flush();
    int BodyCount() const;
    int64_t StepCount() const { return steps_; }
    // Bullet steps so far: more than StepCount when a fast kinematic sweep near a body cut a
    // step into slices.
    int64_t BulletStepCount() const;
    // Touching pairs kept for contact callbacks after the last step (pairs nobody hears are
    // not kept).
    int HeardPairCount() const;
    // Wall-clock seconds spent inside Bullet's own step so far, so a benchmark can set the
    // whole frame against the simulation it pays for. (Read from the steady clock, which costs
    // tens of nanoseconds; the thread's CPU clock is a system call of about a microsecond, too
    // dear to read twice a step.)
    double SimulationSeconds() const { return simulationSeconds_; }
    // SimulationSeconds taken apart: Bullet's own work in the step a frame asks for, our code
    // it calls back within that step (an estimate from sampled calls), and the slices after the
    // first that fast kinematic sweeps add.
    struct StepTimes {
        double ownStep = 0, callbacks = 0, extraSlices = 0;
    };
    StepTimes SimulationParts() const;

    // For the components.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void BodyChanged(Rigidbody& body);  // kinematic, mass, collision detection...
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);
    void AddCloth(Cloth& cloth);
    void RemoveCloth(Cloth& cloth);
    physics_detail::WorldImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, 32> matrix_;
    int64_t steps_ = 0;
    double simulationSeconds_ = 0;
};

// Registers the physics components with the ComponentRegistry (idempotent).
void RegisterPhysicsComponents();

// CPU seconds this thread has run, for benchmarks on shared machines.
double ThreadCpuSeconds();

}  // namespace platform
