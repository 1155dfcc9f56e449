#pragma once
// A platform of the bought prop pack that goes back and forth between two markers at a steady
// speed, optionally turning about the up axis as it goes.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform::di {
class SignalHub;
}

namespace quenby::puffcourse {

class MovingPlatformMover : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Update() override;

    // This frame's translation and rotation, worked out on the first request in a frame.
    void GetDisplacement(platform::Vec3& deltaPosition, platform::Quat& deltaRotation);
    bool IsMovingForward() const { return isMovingForward; }

    // authored
    float speed = 2;         // world units per second
    float angularSpeed = 0;  // degrees per second
    platform::Transform* start = nullptr;
    platform::Transform* end = nullptr;

private:
    platform::Vec3 Destination() const;
    void UpdateDisplacement();

    platform::Vec3 deltaPosition{};
    platform::Quat deltaRotation{};
    bool isMovingForward = true;
    bool isDisplacementUpdated = false;
    bool ready_ = false;
    platform::di::SignalHub* signalBus_ = nullptr;

public:
    bool enableOnLevelStart = false;  // stands at its start until the level starts
};

}  // namespace quenby::puffcourse
