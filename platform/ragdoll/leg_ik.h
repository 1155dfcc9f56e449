#pragma once
// Two-bone IK on the target skeleton: bends the upper and lower leg so that the foot bone
// reaches the foot target, the knee bending towards the body's forward.

#include "platform/core/object.h"

namespace platform {

class LegIK : public Component {
public:
    Transform* upper = nullptr;   // thigh target bone (child of the hips)
    Transform* lower = nullptr;   // shin target bone
    Transform* foot = nullptr;    // foot target bone
    Transform* target = nullptr;  // the foot target (footL / footR)
    float weight = 1.0f;
    // Solves now (the ragdoll calls it every physics step).
    void Solve();

private:
    bool measured_ = false;
    float upperLength_ = 0, lowerLength_ = 0;
    Quat upperRest_, lowerRest_, footRest_;  // local rest rotations
};

}  // namespace platform
