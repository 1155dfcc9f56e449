#pragma once
// Builds a complete active-ragdoll character in code.
//
// Object tree (every bone object is named bones::Name(bone), e.g. "QuickRigCharacter_Hips"):
//
//   <name>                         ActiveRagdoll, StandBehaviour, FallBehaviour
//     Ragdoll                      the physical bones, nested like the skeleton:
//       QuickRigCharacter_Hips     Rigidbody + collider (no joint)
//         QuickRigCharacter_Spine  ... each further bone: Rigidbody, collider, ConfigurableJoint
//           QuickRigCharacter_Head, _LeftArm > _LeftForeArm > _LeftHand, _RightArm > ...
//         QuickRigCharacter_LeftUpLeg > _LeftLeg > _LeftFoot, _RightUpLeg > ...
//     Targets                      the kinematic target skeleton (no bodies)
//       Root                       the body `root`; holds the target bones of the same names
//         QuickRigCharacter_Hips > ... (LegIK x2, LookAtIK and PoseAnimator on Targets)
//       FootTargetL, FootTargetR   the foot targets `footL`, `footR`
//
// The physical bones come first in child order, so a depth-first search by bone name finds
// them before their targets. Bones are on layer 9 ("Player"). Feet soles sit at the object's y.

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ragdoll/muscle.h"

namespace platform {

class World;
class ActiveRagdoll;
class LegIK;
class LookAtIK;
class PoseAnimator;
class Rigidbody;

namespace bones {
inline constexpr const char* kPrefix = "QuickRigCharacter_";
enum Bone {
    kHips,
    kSpine,
    kHead,
    kLeftArm,
    kLeftForeArm,
    kLeftHand,
    kRightArm,
    kRightForeArm,
    kRightHand,
    kLeftUpLeg,
    kLeftLeg,
    kLeftFoot,
    kRightUpLeg,
    kRightLeg,
    kRightFoot,
    kCount
};
// Without the prefix: "Hips", "Spine", "Head", "LeftArm", "LeftForeArm", "LeftHand",
// "RightArm", ..., "LeftUpLeg", "LeftLeg", "LeftFoot", "RightUpLeg", ...
const char* ShortName(Bone bone);
std::string Name(Bone bone);  // with the prefix
MuscleGroup GroupOf(Bone bone);
Bone ParentOf(Bone bone);  // kCount for the hips
}  // namespace bones

// Authored weights of one body-part group, set on its muscles when the rig is built.
struct GroupWeights {
    MuscleGroup group = MuscleGroup::Hips;
    float muscleWeight = 1.0f;
    float pinWeight = 1.0f;
    float mappingWeight = 1.0f;
    float muscleDamper = 1.0f;
};

// The walking pose laid over the target skeleton while no other pose plays (degrees).
struct GaitDescription {
    float armSwing = 0;      // upper-arm swing per unit the feet are apart along the course
    float maxArmSwing = 40;  // either way
    float elbowBend = 0;     // forearms bent forward, growing with the swing
    float torsoSway = 0;     // spine leaning over the foot that carries the body
    float torsoLean = 0;     // spine leaning forward while the feet are apart
};

struct CharacterDescription {
    std::string name = "Character";
    Vec3 position{};  // where the soles stand
    Quat rotation{};
    float height = 1.7f;
    float totalMass = 60.0f;
    int layer = layers::kPlayer;
    float pinWeight = 1.0f;     // master pin weight at start
    float muscleWeight = 1.0f;  // master muscle weight at start
    float knockOutDistance = 0.45f;
    std::vector<GroupWeights> groupWeights;
    GaitDescription gait;
    Transform* parent = nullptr;
};

// Sets each listed group's weights on the ragdoll's muscles.
void ApplyGroupWeights(ActiveRagdoll& ragdoll, const std::vector<GroupWeights>& weights);

struct CharacterRig {
    GameObject* object = nullptr;  // the character's root object
    ActiveRagdoll* ragdoll = nullptr;
    Transform* root = nullptr;   // target body root
    Transform* footL = nullptr;  // foot targets
    Transform* footR = nullptr;
    Transform* hip = nullptr;     // physical hips bone
    Transform* head = nullptr;    // physical head bone
    Transform* ankleL = nullptr;  // physical feet
    Transform* ankleR = nullptr;
    LegIK* legL = nullptr;
    LegIK* legR = nullptr;
    LookAtIK* lookAt = nullptr;
    PoseAnimator* animator = nullptr;
    Transform* physicalBones[bones::kCount] = {};
    Transform* targetBones[bones::kCount] = {};
};

CharacterRig BuildCharacter(World& world, const CharacterDescription& description);
// Builds the rig under an existing object (its position is the soles'); used by
// RagdollCharacter.
CharacterRig BuildCharacterInto(GameObject& object, const CharacterDescription& description);
// Finds the parts of a rig built before (e.g. from a template).
CharacterRig FindCharacterRig(GameObject& object);

}  // namespace platform
