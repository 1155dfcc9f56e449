#pragma once
// One muscle of the active ragdoll: a physical bone, its joint to the parent bone and the target
// bone it follows.

#include <string>

#include "platform/core/object.h"

namespace platform {

class Rigidbody;
class ConfigurableJoint;

// Body-part groups of the ragdoll.
enum class MuscleGroup {
    Hips = 0,
    Spine = 1,
    Head = 2,
    Arm = 3,
    Hand = 4,
    Leg = 5,
    Foot = 6,
    Tail = 7,
    Prop = 8
};

struct Muscle {
    std::string name;  // the bone name without the prefix, e.g. "LeftUpLeg"
    MuscleGroup group = MuscleGroup::Hips;
    Rigidbody* rigidbody = nullptr;      // the physical bone
    ConfigurableJoint* joint = nullptr;  // to the parent bone; null for the hips
    Transform* target = nullptr;         // the target bone
    int parentIndex = -1;                // in ActiveRagdoll::Muscles()

    // Current weights, each 0..1 (mapping and damper are kept for the group setting).
    float pinWeight = 1.0f;     // pull towards the target bone's position
    float muscleWeight = 1.0f;  // drive the joint towards the target bone's rotation
    float mappingWeight = 1.0f;
    float muscleDamper = 1.0f;
};

}  // namespace platform
