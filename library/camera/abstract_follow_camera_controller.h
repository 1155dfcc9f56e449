#pragma once
// Follows one target at a fixed world offset and angle: a critically damped position spring and
// a rotation that closes a tenth of the remaining way each update.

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
};

}  // namespace corvane::camera
