#include "platform/ragdoll/ragdoll_character.h"

#include <mutex>

#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/leg_ik.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"
#include "platform/ragdoll/ragdoll_behaviour.h"

namespace platform {

const CharacterRig& RagdollCharacter::Build() {
    if (Built()) return rig_;
    // A rig already under the object (a copy of a built character) is reused.
    if (transform().Find("Ragdoll") && GetComponent<ActiveRagdoll>()) {
        rig_ = FindCharacterRig(gameObject());
        if (rig_.ragdoll) return rig_;
    }
    rig_ = BuildCharacterInto(gameObject(), description);
    return rig_;
}

void RagdollCharacter::Awake() {
    Build();
}

void RegisterRagdollComponents() {
    RegisterPhysicsComponents();
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = ComponentRegistry::Instance();
        r.Register<RagdollCharacter>(
            "RagdollCharacter", [](RagdollCharacter& c, const FieldReader& f) {
                CharacterDescription& d = c.description;
                d.name = c.gameObject().Name();
                d.height = f.Float("height", d.height);
                d.totalMass = f.Float("mass", d.totalMass);
                d.pinWeight = f.Float("pinWeight", d.pinWeight);
                d.muscleWeight = f.Float("muscleWeight", d.muscleWeight);
                d.knockOutDistance = f.Float("knockOutDistance", d.knockOutDistance);
                d.layer = f.Int("layer", d.layer);
                // Fields are read after Awake when the loader does not defer it.
                if (c.Built()) {
                    c.Ragdoll()->SetPinWeight(d.pinWeight);
                    c.Ragdoll()->SetMuscleWeight(d.muscleWeight);
                }
            });
    });
}

}  // namespace platform

namespace {
const bool kRegistered = (platform::RegisterRagdollComponents(), true);
}  // namespace
