#pragma once
// Behaviours decide how the ragdoll uses its muscles. One is active at a time; the last one in
// ActiveRagdoll::Behaviours() is FallBehaviour (falling limp).

#include "platform/core/object.h"
#include "platform/ragdoll/ragdoll_event.h"

namespace platform {

class ActiveRagdoll;

class RagdollBehaviour : public Component {
public:
    // Makes this the active behaviour; the previous one is deactivated. The activation
    // notifications (onActivate, and the ragdoll's loss of balance for FallBehaviour) run
    // before this returns.
    void Activate();
    bool IsActive() const { return active_; }
    RagdollEvent onActivate;

    // Per physics step while active, before the muscles act.
    virtual void StepBehaviour(ActiveRagdoll&, float dt) {}
    // Scales every muscle's pin and muscle weight while active.
    virtual float PinMultiplier() const { return 1.0f; }
    virtual float MuscleMultiplier() const { return 1.0f; }

protected:
    virtual void OnActivated(ActiveRagdoll&) {}
    virtual void OnDeactivated(ActiveRagdoll&) {}
    ActiveRagdoll* Ragdoll() const;

private:
    friend class ActiveRagdoll;
    bool active_ = false;
};

// Standing: muscles and pins as the game sets them; raises the loss of balance when a bone is
// knocked further than knockOutDistance from its target, then falls limp.
class StandBehaviour : public RagdollBehaviour {
public:
    float knockOutDistance = 0.45f;  // metres between a bone and its target
    // Groups whose distance counts (the feet and hands stray by design).
    bool countLimbs = false;
    void StepBehaviour(ActiveRagdoll& ragdoll, float dt) override;
};

// Falling limp: pins off, muscles weak; raises the loss of balance on activation.
class FallBehaviour : public RagdollBehaviour {
public:
    float limpMuscleWeight = 0.05f;
    float PinMultiplier() const override { return 0.0f; }
    float MuscleMultiplier() const override { return limpMuscleWeight; }

protected:
    void OnActivated(ActiveRagdoll& ragdoll) override;
};

}  // namespace platform
