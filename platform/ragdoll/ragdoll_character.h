#pragma once
// The character template's component: builds the ragdoll, target skeleton and foot rigs under
// its object on Awake (unless they are already there) and exposes them.
//
// Template fields: "height", "mass", "pinWeight", "muscleWeight", "knockOutDistance", "layer".
// Other components of the object may call Build() from their own Awake: it is idempotent.

#include "platform/core/object.h"
#include "platform/ragdoll/character_builder.h"

namespace platform {

class RagdollCharacter : public Component {
public:
    CharacterDescription description;
    const CharacterRig& Rig() const { return rig_; }
    ActiveRagdoll* Ragdoll() const { return rig_.ragdoll; }
    bool Built() const { return rig_.ragdoll != nullptr; }
    // Builds now if not yet built.
    const CharacterRig& Build();

    void Awake() override;

private:
    CharacterRig rig_;
};

// Registers the ragdoll kit's components with the ComponentRegistry (idempotent).
void RegisterRagdollComponents();

}  // namespace platform
