#pragma once
// The active ragdoll: physical bones that follow a kinematic target skeleton of the same bone
// names. Each physics step (before the simulation advances) the target skeleton is posed
// (leg IK, look-at, victory poses), then every muscle pins its bone towards the target bone's
// position and drives its joint towards the target bone's rotation.
//
// Weights: a muscle's effective pin = master pin weight × its own pin weight; likewise for the
// muscle weight. Limp: FallBehaviour zeroes the pins and weakens the muscles.

#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/ragdoll/muscle.h"
#include "platform/ragdoll/ragdoll_behaviour.h"
#include "platform/ragdoll/ragdoll_event.h"

class btRigidBody;

namespace platform {

class PhysicsWorld;
class LegIK;
class LookAtIK;
class PoseAnimator;

class ActiveRagdoll : public Component {
public:
    ~ActiveRagdoll() override;

    // Tuning (set before or after the muscles exist).
    float pinStrength = 0.35f;    // fraction of the position error removed per step at full pin
    float muscleSpring = 400.0f;  // angular acceleration per radian of error, at full weight
    float muscleDamping = 30.0f;  // per radian per second of relative spin, at full damper
    float maxMuscleAcceleration = 2000.0f;  // radians per second squared
    // Pins weaken with distance: weight / (1 + falloff · distance²).
    float pinDistanceFalloff = 10.0f;

    std::vector<Muscle>& Muscles() { return muscles_; }
    const std::vector<Muscle>& Muscles() const { return muscles_; }
    // The first muscle of the group, or null.
    Muscle* FindMuscle(MuscleGroup group);
    Muscle* FindMuscle(std::string_view boneName);
    int AddMuscle(Muscle muscle);  // returns its index

    float PinWeight() const { return pinWeight_; }
    void SetPinWeight(float w);
    float MuscleWeight() const { return muscleWeight_; }
    void SetMuscleWeight(float w);
    // Sets the weights of every muscle of the group.
    void SetMuscleWeights(MuscleGroup group, float muscleWeight, float pinWeight,
                          float mappingWeight, float muscleDamper);

    // The behaviours in order; the last is the FallBehaviour.
    const std::vector<RagdollBehaviour*>& Behaviours() const { return behaviours_; }
    void AddBehaviour(RagdollBehaviour* behaviour);
    RagdollBehaviour* ActiveBehaviour() const { return active_; }
    bool IsLimp() const;

    // Raised (synchronously) when the body is knocked off balance or falls limp; once per fall.
    RagdollEvent onLoseBalance;
    bool HasLostBalance() const { return lostBalance_; }
    // Raises onLoseBalance unless already lost.
    void LoseBalance();

    // The target skeleton's solvers, run before the muscles each step.
    void SetSolvers(std::vector<LegIK*> legs, LookAtIK* lookAt, PoseAnimator* animator);

    // Distance of the muscle's bone from its target bone.
    float PositionError(const Muscle& m) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RagdollBehaviour;
    void Step(float dt);
    void ApplyMuscles(float dt);
    void SetActiveBehaviour(RagdollBehaviour* behaviour);

    std::vector<Muscle> muscles_;
    std::vector<RagdollBehaviour*> behaviours_;
    RagdollBehaviour* active_ = nullptr;
    bool activeIsFall_ = false;
    std::vector<LegIK*> legs_;
    LookAtIK* lookAt_ = nullptr;
    PoseAnimator* animator_ = nullptr;
    float pinWeight_ = 1.0f;
    float muscleWeight_ = 1.0f;
    bool lostBalance_ = false;
    void DropDeadParts();
    std::vector<Vec3> lastTarget_;      // target centres of mass at the previous step
    std::vector<btRigidBody*> bodies_;  // this step's body of each muscle
    struct Watch {
        Rigidbody* body = nullptr;
        Ref<Rigidbody> bodyRef;
        Transform* target = nullptr;
        Ref<GameObject> targetRef;
    };
    std::vector<Watch> watch_;  // notices bones or targets destroyed under the muscles
    bool haveLastTarget_ = false;
    PhysicsWorld* physics_ = nullptr;
    int listener_ = 0;
};

}  // namespace platform
