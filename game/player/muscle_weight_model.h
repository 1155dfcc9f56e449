#pragma once

namespace stumbrix {

// The four weights the ragdoll accepts for a muscle group.
struct MuscleWeightModel {
    float muscleWeight = 1;
    float pinWeight = 1;
    float mappingWeight = 1;
    float muscleDamper = 1;
};

}  // namespace stumbrix
