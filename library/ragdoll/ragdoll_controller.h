#pragma once
// Collects the ragdoll bodies below its object ("QuickRigCharacter_*") and switches them between
// simulated and kinematic.

#include <vector>

#include "platform/core/object.h"

namespace platform {
class Rigidbody;
}

namespace corvane::ragdoll {

struct RagdollBoneModel {
    platform::Rigidbody* rigidbody = nullptr;
};

class RagdollController : public platform::Component {
public:
    const std::vector<RagdollBoneModel>& Bones() const { return bones_; }
    // Enabled: every body simulated and colliding; else kinematic without collision detection.
    void ToggleRagdollEnabled(bool enabled);

    void Awake() override;

private:
    std::vector<RagdollBoneModel> bones_;
};

}  // namespace corvane::ragdoll
