#pragma once
// The camera rig: the rig's own transform is placed by the follow, while shakes move the local
// position of the driven camera's transform beneath it.

#include "library/camera/camera_model.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"

namespace corvane::input {
class IInputController;
}

namespace corvane::camera {

class AbstractCameraController : public platform::Component {
public:
    platform::Camera* Camera() const { return camera_; }
    void SetCamera(platform::Camera* camera) { camera_ = camera; }

    // Completes whatever runs on the camera's transform, then shakes with the preset.
    platform::TweenPtr Shake(CameraShakes cameraShake, bool scaledTime);
    virtual platform::TweenPtr Shake(float duration, float strength, int vibrato, int randomness,
                                     bool fadeOut, bool scaledTime);
    virtual platform::TweenPtr Shake(const ShakeModel& shakeModel, bool scaledTime);
    // For trying shakes out with the fields below.
    void TestShake();

    platform::Ray GetRay() const;
    platform::Ray GetRay(platform::Vec2 position) const;

    void Inject(platform::di::Container& container) override;

    // Test shake (authored).
    float duration = 1;
    float strength = 0.2f;
    int vibrato = 20;
    int randomness = 90;
    bool fadeOut = true;

protected:
    // Kills every tween on the camera's transform, completing it, so shakes never stack.
    void CompleteCameraTweens();

    platform::Camera* camera_ = nullptr;
    input::IInputController* inputController_ = nullptr;
    const CameraSettings* cameraSettings_ = nullptr;
    CameraSettings defaultSettings_;
    platform::TweenPtr shakeTest_;
};

}  // namespace corvane::camera
