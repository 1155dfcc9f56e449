#pragma once
// Alternative finish conditions: the head entering a grave, or the ground hitting a vending
// machine.

#include <string>

#include "library/camera/camera_model.h"
#include "platform/core/object.h"

namespace platform {
class Rigidbody;
}

namespace stumbrix {

class PlayerController;
class ColliderRelay;  // game/props/collider_relay.h

class AbstractWinController : public platform::Component {
public:
    // Try-fires PlayerFinishSignal once; later calls do nothing.
    void Finish();
    bool IsFinished() const { return isFinished_; }
    void Inject(platform::di::Container& container) override;

protected:
    PlayerController* Player();
    platform::di::Container* container_ = nullptr;

private:
    bool isFinished_ = false;
    PlayerController* playerController_ = nullptr;
};

class GraveWinController : public AbstractWinController {
public:
    static void Describe(platform::Fields<GraveWinController> f);
    void Start() override;
    // Authored: the relay whose trigger notifications are watched.
    ColliderRelay* colliderRelay = nullptr;
    // Authored: where the camera watches the character go in from, above the pit and looking
    // down into it (the follow camera's own pose would sink behind the walkway's edge).
    corvane::camera::CameraModel cameraModel{{0, 3.9f, -1.5f}, {68, 0, 0}, 0.3f};

private:
    void OnRelayTrigger(platform::Collider& other);
};

class VendingMachineWinController : public AbstractWinController {
public:
    static void Describe(platform::Fields<VendingMachineWinController> f);
    void Awake() override;
    void Start() override;

    // Authored.
    float minCollisionForce = 0;  // kept for the content; not read
    float canForce = 5;
    platform::Rigidbody* vendingMachine = nullptr;
    ColliderRelay* vendingMachineRelay = nullptr;
    platform::Rigidbody* can = nullptr;
    std::string crashSound;  // heard as it hits the ground

private:
    void OnRelayTrigger(platform::Collider& other);
    void ShootCan();
    bool finished_ = false;
};

}  // namespace stumbrix
