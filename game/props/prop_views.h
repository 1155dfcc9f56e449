#pragma once
// Props that deal with the character directly: a vehicle and an axe that knock it out, things
// that break or stick when it touches them, a carpet it drapes, and heaps of debris.

#include <string>
#include <vector>

#include "game/props/collider_relay.h"
#include "library/curves/scaled_animation_curve.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Rigidbody;
class MeshRenderer;
class Cloth;
namespace di {
class SignalHub;
}
}  // namespace platform

namespace corvane::camera {
class AbstractCameraController;
}

namespace stumbrix {

class PlayerController;

// Parked until the level starts, then drives down the course (+z) and knocks the character
// out on contact.
class AmbulanceView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    bool Driving() const { return drive; }

    float force = 10;        // world units
    std::string sirenSound;  // heard as it sets off

private:
    PlayerController* Player();
    platform::Rigidbody* rigidbody = nullptr;
    platform::di::Container* container_ = nullptr;
    PlayerController* playerController = nullptr;
    bool drive = false;
};

// Swings under physics from a push given at start; a hard enough hit knocks the character
// out. Its blade fades as the camera comes close, so it never hides the character.
class AxeView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    platform::Vec3 velocity{};  // angular, radians per second, world axes
    float minimumImpact = 1;
    // Hangs still until the level starts, so its swing keeps time with the player's.
    bool enableOnLevelStart = false;
    corvane::curves::ScaledAnimationCurve transparencyToCamera;
    platform::MeshRenderer* block = nullptr;

private:
    platform::Rigidbody* rigidbody = nullptr;
    corvane::camera::AbstractCameraController* cameraController = nullptr;
    platform::di::SignalHub* signalBus = nullptr;
};

// The breakable kit's part: swaps an object for its pieces.
class Breakable : public platform::Component {
public:
    // Hides the object, disables its collider, makes it kinematic, shows the pieces where it
    // stood and plays the break sound.
    void Break();
    bool IsBroken() const { return broken_; }

    platform::GameObject* pieces = nullptr;
    std::string breakSound;

private:
    bool broken_ = false;
};

// Breaks its prop when the character touches it.
class BreakableView : public platform::Component {
public:
    void Awake() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    bool IsBroken() const { return isBroken; }

private:
    bool isBroken = false;
    Breakable* breakable = nullptr;
};

// Heard when the character runs into the prop, or the prop into it, at `minSpeed` or faster;
// resting contact is silent.
class HitSoundView : public platform::Component {
public:
    void OnCollisionEnter(const platform::Collision& collision) override;

    std::string sound;
    float minSpeed = 1;  // relative speed of the hit, world units per second
};

// A cloth the character's body drapes and pushes.
class CarpetView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

private:
    platform::Cloth* cloth = nullptr;
    platform::di::Container* container_ = nullptr;
};

// Spawns `count` random pieces in its box once, when the level loads.
class HeapView : public platform::Component {
public:
    void Awake() override;

    int count = 0;
    std::vector<std::string> templates;
    platform::Bounds bounds{};  // relative to the heap's position
};

// Sticks to the body part that first touches it and rides along from then on.
class StickyObjectView : public platform::Component {
public:
    void Awake() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    bool IsTriggered() const { return isTriggered; }

    RelayEvent<> onTrigger;
    std::string stickSound;

private:
    bool isTriggered = false;
    platform::Collider* collider = nullptr;
    platform::Rigidbody* rigidbody = nullptr;
};

}  // namespace stumbrix
