#pragma once
// Signals of the character. StaggerStartSignal is declared by the player container,
// StaggerFinishSignal by the game container, FootCollisionSignal by the level container and
// BoneCollideSignal by the player container.

#include "platform/core/math.h"
#include "platform/physics/collision.h"
#include "platform/ragdoll/body_part_group.h"

namespace stumbrix {

// The character lost its balance or died.
struct StaggerStartSignal {};
// The stagger timed out: the level is lost.
struct StaggerFinishSignal {};

// A placed foot reported its landing on the ground.
struct FootCollisionSignal {
    platform::Vec3 Position;
    bool IsFootR = false;
};

// A ragdoll bone touched something. Collision is valid only during the fire.
struct BoneCollideSignal {
    platform::Transform* Bone = nullptr;
    const platform::Collision* Collision = nullptr;
    platform::BodyPartGroup MuscleGroup = platform::BodyPartGroup::Hips;
};

}  // namespace stumbrix
