/*
 * Gathers the ragdoll bodies once at Awake, then switches them together, starting in the kinematic
 * state.
 */
#include "library/ragdoll/ragdoll_controller.h"

#include <functional>

#include "platform/physics/rigidbody.h"

namespace corvane::ragdoll {

void RagdollController::Awake() {
    // Keeps a repeated Awake from listing bodies twice.
    bones_.clear();
    std::function<void(platform::Transform&)> visit = [&](platform::Transform& t) {
        for (platform::Transform* child : t.Children()) {
            if (child->gameObject().Name().starts_with("QuickRigCharacter_"))
                if (auto* body = child->gameObject().GetComponent<platform::Rigidbody>())
                    bones_.push_back({body});
            // Descends whether or not the child matched, so bones below other objects are found
            // too.
            visit(*child);
        }
    };
    visit(transform());
    ToggleRagdollEnabled(false);
}

void RagdollController::ToggleRagdollEnabled(bool enabled) {
    for (auto& bone : bones_) {
        if (!bone.rigidbody) continue;
        // Kinematic is the opposite of enabled.
        bone.rigidbody->SetIsKinematic(!enabled);
        bone.rigidbody->SetDetectCollisions(enabled);
    }
}

}  // namespace corvane::ragdoll
