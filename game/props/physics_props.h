#pragma once
// Props that act through forces and bodies: trampolines, wind, movers and rotators, and the
// set-up components that tune bodies when a level loads.

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physic_material.h"

namespace platform {
class Rigidbody;
namespace di {
class SignalHub;
}
}  // namespace platform

namespace level_props {

// Held to the world by one spring at each JointCreator below it, so it gives under a weight
// and throws it back.
class Trampoline : public platform::Component {
public:
    void Awake() override;
    // Authoring: every spring joint among the children gets SpringVal and DamperVal.
    void SetSpringSpecs();

    float SpringVal = 10;
    float DamperVal = 0.2f;
};

// The trampoline's rope drawing; it runs nothing.
class TrampolineLines : public platform::Component {};

// Where a trampoline wants a spring.
class JointCreator : public platform::Component {};

// Pushes every body inside its trigger along its forward axis, with a strength drawn each step.
class Wind : public platform::Component {
public:
    void OnTriggerStay(platform::Collider& other) override;
    float MinForce = 1;
    float MaxForce = 2;
};

// From the level start, moves its body kinematically at a steady velocity.
class Move : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void FixedUpdate() override;
    bool CanMove() const { return _canMove; }

    platform::Vec3 MoveDir{};  // world units per second

private:
    bool _canMove = false;
    platform::di::SignalHub* _signalBus = nullptr;
    platform::Rigidbody* _rigidbody = nullptr;
};

// Turns its transform about its own axes at a steady rate, not through a body.
class Rotate : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void FixedUpdate() override;
    platform::Vec3 RotateAm{};        // degrees per second
    bool enableOnLevelStart = false;  // still until the level starts

private:
    bool turning_ = false;
    platform::di::SignalHub* signalBus_ = nullptr;
};

// Puts the chair's centre of mass at a child so that it rocks instead of tipping.
class RockingChair : public platform::Component {
public:
    void Awake() override;
    platform::Transform* COM = nullptr;
};

// Authoring: builds a ring of copies of a template about the world origin.
class NGon : public platform::Component {
public:
    void BuildNGon(int n);
    std::string Template;
};

// Authoring: scatters its children on the floor with random turns.
class RandomizeRotations : public platform::Component {
public:
    void Randomize();
};

class RigidIterations : public platform::Component {
public:
    void Start() override;
    int SolverIterations = 6;
    int SolverVelocityIterations = 1;
};

// Authoring: gives every body below it one mass.
class SetProperties : public platform::Component {
public:
    void SetRigidProperties();
    float Mass = 1;
};

// Makes a ramp slippery once the character steps into its trigger.
class LowerFriction : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override;
    platform::Collider* RampCollider = nullptr;
    platform::PhysicMaterialPtr PhysicMat;
};

// Holds the bodies below it still until the level starts, so a stack stands until then.
class WakeRigids : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Awake() override;

    static constexpr float kHeldDrag = 9999;
    static constexpr float kFreeDrag = 0.01f;
    static constexpr float kFreeAngularDrag = 0.05f;

private:
    platform::di::SignalHub* _signalBus = nullptr;
};

}  // namespace level_props
