#pragma once
// A simulated body. Its colliders are the enabled colliders on its object and on descendants
// that have no body of their own (a compound shape when there are several or they are offset).
//
// The body follows its Transform when game code moves the transform (a teleport for dynamic
// bodies, a move that pushes others for kinematic ones) and writes its pose back after each step.

#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct Body;
struct WorldImpl;
}  // namespace physics_detail

enum class ForceMode {
    Force,           // continuous, N: scaled by step length, divided by mass
    Acceleration,    // continuous, m/s²: scaled by step length, mass ignored
    Impulse,         // instantaneous, N·s: divided by mass
    VelocityChange,  // instantaneous, m/s: mass ignored
};

enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    static void Describe(Fields<Rigidbody> f);

    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Linear and angular drag, as velocity lost per second (0 none; very large holds still).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    bool IsKinematic() const { return kinematic_; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Off: the body takes part in no contact, trigger or query.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    uint32_t Constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);

    // Local to the body's object. Automatic (the colliders' centre) until set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;

    int SolverIterations() const { return solverIterations_; }
    void SetSolverIterations(int iterations);
    int SolverVelocityIterations() const { return solverVelocityIterations_; }
    void SetSolverVelocityIterations(int iterations);
    float MaxAngularVelocity() const { return maxAngularVelocity_; }  // radians per second
    void SetMaxAngularVelocity(float v) { maxAngularVelocity_ = v; }

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(Vec3 w);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    // The body's pose in the simulation (equal to the transform's after each step).
    Vec3 Position() const;
    Quat Rotation() const;
    // Kinematic bodies reach the pose at the next step and push what is in the way; dynamic
    // bodies are placed there.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    // Stops the body from ever falling asleep (the ragdoll's bones).
    void SetNeverSleep(bool never);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    physics_detail::Body* Internal() const { return body_; }
    PhysicsWorld* Physics() const { return physics_; }

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    friend struct physics_detail::Body;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::Body* body_ = nullptr;  // owned by the physics world
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool detectCollisions_ = true;
    bool neverSleep_ = false;
    uint32_t constraints_ = kFreezeNone;
    bool customCenterOfMass_ = false;
    Vec3 centerOfMass_{};
    int solverIterations_ = 6;
    int solverVelocityIterations_ = 1;
    float maxAngularVelocity_ = 50.0f;
};

}  // namespace platform
