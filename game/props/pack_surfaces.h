#pragma once
// The bought prop pack's physics stepping driver and its family of surfaces. The pack's own
// character asks these surfaces how they move; ours never does, so in the game they are mostly
// colliders that keep their few bits of set-up.

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace quenby::puffcourse {

class MovingPlatformMover;

// Steps the physics by hand, once per frame, when the engine is told not to step on its own.
class QuenbyPhysicsUpdater : public platform::Component {
public:
    void Update() override;
    static constexpr float updateThreshold = 0.00001f;
};

// A platform that tilts about an axis object; the axis stays behind when the platform moves.
class BalancingPlatformAxes : public platform::Component {
public:
    void Start() override;
    platform::Transform* balanceAxis = nullptr;
};

class BalancingPlatformCenter : public platform::Component {
public:
    void Start() override;
    platform::Transform* balanceCenter = nullptr;
};

// Keeps a private copy of its shape so that bending it never touches the shared one.
class FlexPlatformObstacle : public platform::Component {
public:
    void Awake() override;
    const std::vector<platform::Vec3>& Shape() const { return shape_; }

private:
    std::vector<platform::Vec3> shape_;
};

class MovingPlatformGround : public platform::Component {
public:
    void Start() override;
    MovingPlatformMover* Mover() const { return mover_; }

private:
    MovingPlatformMover* mover_ = nullptr;
};

class MovingPlatformObstacle : public platform::Component {
public:
    void Start() override;
    MovingPlatformMover* Mover() const { return mover_; }

private:
    MovingPlatformMover* mover_ = nullptr;
};

// Records how far it moved since the previous frame.
class RigidbodyObstacle : public platform::Component {
public:
    void Start() override;
    void Update() override;
    platform::Vec3 DeltaPosition() const { return delta_; }

private:
    platform::Vec3 last_{};
    platform::Vec3 delta_{};
};

class TrampolineSurface : public platform::Component {
public:
    void Awake() override;
    platform::Transform* up = nullptr;
};

}  // namespace quenby::puffcourse
