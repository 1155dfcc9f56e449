/*
 * Moves a camera toward its target's position plus a fixed offset and turns it to a set angle. The
 * late and physics callbacks both lead to UpdateFollow, but the model's updateMode lets just one
 * of them through, so the spring state in velocity_ advances on a single clock. SetToTarget jumps
 * straight to the same pose.
 */
#include "library/camera/abstract_follow_camera_controller.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/smooth_damp.h"

namespace corvane::camera {

void AbstractFollowCameraController::SetToTarget() {
    transform().SetPosition(GetTargetPosition());
    transform().SetRotation(platform::Quat::Euler(cameraModel_.angle));
    velocity_ = {};
}

platform::Vec3 AbstractFollowCameraController::GetTargetPosition() const {
    platform::Transform* t = Target();
    platform::Vec3 p = t ? t->Position() : platform::Vec3();
    // The floor bounds the target's height before the offset is added: with floor 0, target at -3
    // and offset 5, the camera sits at 5, not 2.
    p.y = std::max(p.y, floor_);
    return p + cameraModel_.offset;
}

void AbstractFollowCameraController::UpdateFollow(float deltaTime) {
    platform::Vec3 target = GetTargetPosition();
    if (cameraModel_.smoothTime > 0)
        transform().SetPosition(platform::SmoothDamp(transform().Position(), target, velocity_,
                                                     cameraModel_.smoothTime, deltaTime));
    else
        transform().SetPosition(target);
    transform().SetRotation(platform::Quat::Lerp(transform().Rotation(),
                                                 platform::Quat::Euler(cameraModel_.angle), 0.1f));
}

void AbstractFollowCameraController::LateUpdate() {
    if (!Target() || cameraModel_.updateMode != UpdateModes::LateTick) return;
    const platform::Time& t = world().time();
    UpdateFollow(ScaledTime() ? t.deltaTime : t.unscaledDeltaTime);
}

void AbstractFollowCameraController::FixedUpdate() {
    if (!Target() || cameraModel_.updateMode != UpdateModes::PhysicsTick) return;
    UpdateFollow(world().time().fixedDeltaTime);
}

}  // namespace corvane::camera
