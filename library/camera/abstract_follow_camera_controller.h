#pragma once
// Follows one target at a fixed world offset and angle: a critically damped position spring and
// a rotation that closes a tenth of the remaining way each update.

#include <limits>

#include "library/camera/abstract_camera_controller.h"

namespace corvane::camera {

class AbstractFollowCameraController : public AbstractCameraController {
public:
    // Null stops the follow at once.
    platform::Transform* Target() const { return target_.Get() ? &target_->transform() : nullptr; }
    void SetTarget(platform::Transform* target) {
        target_ = target ? &target->gameObject() : nullptr;
    }
    virtual bool ScaledTime() const { return scaledTime_; }
    virtual void SetScaledTime(bool scaled) { scaledTime_ = scaled; }
    const corvane::camera::CameraModel& CameraModel() const { return cameraModel_; }
    void SetCameraModel(const corvane::camera::CameraModel& model) { cameraModel_ = model; }
    platform::Vec3 Velocity() const { return velocity_; }
    // The follow goes no lower than this height of the target (a water line): the camera stops
    // there and looks down on what sinks below. Lowest() lifts the stop.
    void SetFloor(float height) { floor_ = height; }
    float Floor() const { return floor_; }
    static constexpr float Lowest() { return -std::numeric_limits<float>::infinity(); }

    // Snaps to the target pose and clears the spring.
    void SetToTarget();
    virtual platform::Vec3 GetTargetPosition() const;
    virtual void UpdateFollow(float deltaTime);

    void LateUpdate() override;
    void FixedUpdate() override;

private:
    platform::Ref<platform::GameObject> target_;
    bool scaledTime_ = true;
    corvane::camera::CameraModel cameraModel_;
    platform::Vec3 velocity_;
    float floor_ = Lowest();
};

}  // namespace corvane::camera
