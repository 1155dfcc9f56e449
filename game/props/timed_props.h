#pragma once
// Props that run on their own clock: the stomping hand, the quarter-turning bat, the ball
// launcher with its colours and the ball-pit door, and the rain of vegetables.

#include <deque>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform {
class Rigidbody;
class Material;
namespace di {
class SignalHub;
}
}  // namespace platform

namespace level_props {

// Turns up to its raised pose in RotTime, holds it as long, then slams back with a bounce.
class StompingHand : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    float RotTime = 1;       // seconds of the raise; one cycle lasts three times this
    std::string stompSound;  // heard as the palm meets the walkway
    // The rhythm begins at the level start, so a timing learned once meets the same hand.
    bool enableOnLevelStart = false;

    static constexpr platform::Vec3 kRaised{180, -90, -90};
    static constexpr platform::Vec3 kDown{90, 0, 0};

private:
    void Begin();
    platform::Rigidbody* _rigidbody = nullptr;
    platform::SequencePtr sequence_;
    platform::di::SignalHub* signalBus_ = nullptr;
};

// Turns about its vertical axis in three steady quarter turns and a bouncing fourth, then rests.
class Baseball : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    float QuarterRotateAm = 1;        // seconds per quarter turn; one cycle lasts 5.5 times this
    bool enableOnLevelStart = false;  // turn from the level start instead of the scene's

private:
    void Begin();
    platform::Rigidbody* _rigidbody = nullptr;
    platform::SequencePtr sequence_;
    platform::di::SignalHub* signalBus_ = nullptr;
};

// Throws a ball along its forward axis every three seconds; each ball lives five seconds.
class BallShooter : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    float ShootForce = 5;  // velocity change, world units per second
    float Scale = 1;
    std::string BallGO;  // template of the ball; it must carry a rigid body
    std::string shotSound;
    bool enableOnLevelStart = false;  // the first ball leaves 3 s after the level start

    static constexpr float kInterval = 3;
    static constexpr float kBallLife = 5;

private:
    void Shoot();
    platform::di::SignalHub* signalBus_ = nullptr;
};

// Gives each renderer among its children a material of its own, picked at random.
class BallColors : public platform::Component {
public:
    void Awake() override;
    std::vector<platform::Color> BallMats;  // colours of the materials to pick from
};

// Slides its parent aside the first time the character walks into its trigger.
class BallPitDoor : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override;
    bool Moved() const { return _moved; }

    std::string openSound;

private:
    bool _moved = false;
};

// Marks a vegetable placed by hand, which the rain takes into its pool.
class Vegetable : public platform::Component {};

// From the level start, drops a vegetable every RainTime seconds into a box above the rain,
// reusing vegetables that have fallen for ten seconds.
class VegetableRain : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    std::vector<std::string> Vegetables;  // templates; each with a rigid body
    platform::Vec3 OffsetMin{};
    platform::Vec3 OffsetMax{};
    float RainTime = 1;

    size_t PoolSize() const { return _vegetables.size(); }
    static constexpr float kFirstDelay = 1;
    static constexpr float kFallTime = 10;

private:
    void RainRoutine();
    void RainStep();
    void CreateNewVegetable();
    void PoolRoutine(platform::GameObject* vegetable, float t);

    std::deque<platform::Ref<platform::GameObject>> _vegetables;
    platform::di::SignalHub* _signalBus = nullptr;
};

}  // namespace level_props
