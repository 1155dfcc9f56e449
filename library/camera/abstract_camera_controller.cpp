#include "library/camera/abstract_camera_controller.h"

#include "game/player/input/i_input_controller.h"
#include "platform/di/container.h"
#include "platform/tween/tween_engine.h"

namespace corvane::camera {

void CameraInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<CameraSettings>().FromValue(settings).AsSingle();
}

void AbstractCameraController::Inject(platform::di::Container& container) {
    inputController_ = container.TryResolve<input::IInputController>();
    cameraSettings_ = container.TryResolve<CameraSettings>();
    if (!camera_) camera_ = gameObject().GetComponentInChildren<platform::Camera>(true);
}

void AbstractCameraController::CompleteCameraTweens() {
    if (!camera_) return;
    world().GetSystem<platform::TweenEngine>().KillTarget(&camera_->transform(), true);
}

platform::TweenPtr AbstractCameraController::Shake(CameraShakes cameraShake, bool scaledTime) {
    CompleteCameraTweens();
    const CameraSettings& settings = cameraSettings_ ? *cameraSettings_ : defaultSettings_;
    auto it = settings.shakes.find(cameraShake);
    if (it == settings.shakes.end()) return nullptr;
    return Shake(it->second, scaledTime);
}

platform::TweenPtr AbstractCameraController::Shake(const ShakeModel& shakeModel, bool scaledTime) {
    return Shake(shakeModel.Duration, shakeModel.Strength, shakeModel.Vibrato,
                 shakeModel.Randomness, shakeModel.FadeOut, scaledTime);
}

platform::TweenPtr AbstractCameraController::Shake(float duration_, float strength_, int vibrato_,
                                                   int randomness_, bool fadeOut_,
                                                   bool scaledTime) {
    if (!camera_) return nullptr;
    CompleteCameraTweens();
    auto tween = world().GetSystem<platform::TweenEngine>().ShakePosition(
        camera_->transform(), duration_, strength_, vibrato_, static_cast<float>(randomness_),
        fadeOut_);
    tween->SetUpdate(!scaledTime);
    return tween;
}

void AbstractCameraController::TestShake() {
    if (shakeTest_) shakeTest_->Kill();
    shakeTest_ = Shake(duration, strength, vibrato, randomness, fadeOut, true);
}

platform::Ray AbstractCameraController::GetRay() const {
    return GetRay(inputController_ ? inputController_->GetTouchPosition() : platform::Vec2());
}

platform::Ray AbstractCameraController::GetRay(platform::Vec2 position) const {
    if (!camera_) return {};
    return camera_->ScreenPointToRay(position);
}

}  // namespace corvane::camera
