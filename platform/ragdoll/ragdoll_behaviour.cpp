/*
 * Switches the ragdoll to a behaviour on request and lets a standing body give up: the standing
 * check runs each physics step, and one displaced bone is enough to end it and hand over to the
 * last behaviour in the list.
 */
#include "platform/ragdoll/ragdoll_behaviour.h"

#include "platform/ragdoll/active_ragdoll.h"

namespace platform {

ActiveRagdoll* RagdollBehaviour::Ragdoll() const {
    return GetComponent<ActiveRagdoll>();
}

void RagdollBehaviour::Activate() {
    ActiveRagdoll* ragdoll = Ragdoll();
    if (!ragdoll) return;
    ragdoll->SetActiveBehaviour(this);
}

void StandBehaviour::StepBehaviour(ActiveRagdoll& ragdoll, float) {
    if (ragdoll.PinWeight() <= 0) return;  // nothing holds the body to its targets
    for (const Muscle& m : ragdoll.Muscles()) {
        bool core = m.group == MuscleGroup::Hips || m.group == MuscleGroup::Spine ||
                    m.group == MuscleGroup::Head;
        if (!core && !countLimbs) continue;
        if (ragdoll.PositionError(m) > knockOutDistance) {
            ragdoll.LoseBalance();
            const auto& list = ragdoll.Behaviours();
            if (!list.empty() && list.back() != this) list.back()->Activate();
            // Stops at the first bone that is too far out, so one step raises the loss of balance
            // once.
            return;
        }
    }
}

void FallBehaviour::OnActivated(ActiveRagdoll& ragdoll) {
    ragdoll.LoseBalance();
}

}  // namespace platform
