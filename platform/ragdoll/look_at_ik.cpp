/*
 * Turns the spine a little and the head more towards a target or fixed point, each limited to a
 * largest angle. ResetPose must run before SolveOverPose each step, or turns would pile up.
 */
#include "platform/ragdoll/look_at_ik.h"

#include <algorithm>

namespace platform {

void LookAtIK::Solve() {
    ResetPose();
    SolveOverPose();
}

void LookAtIK::ResetPose() {
    if (!head) return;
    if (!measured_) {
        headRest_ = head->LocalRotation();
        if (spine) spineRest_ = spine->LocalRotation();
        measured_ = true;
    }
    head->SetLocalRotation(headRest_);
    if (spine) spine->SetLocalRotation(spineRest_);
}

void LookAtIK::SolveOverPose() {
    if (!head) return;
    Transform* t = target_.Get();
    // A target whose object is gone counts as none, so the pose is left alone.
    if ((!t && !hasPoint_) || weight <= 0) return;
    Vec3 point = t ? t->Position() : point_;

    auto turn = [&](Transform& bone, float amount) {
        Vec3 dir = (point - head->Position()).Normalized();
        if (dir.SqrLength() < 0.5f || amount <= 0) return;
        Quat rest = bone.Rotation();
        Vec3 forward = rest * Vec3::Forward();
        // Turn no further than maxAngle from the rest facing.
        float angle = Vec3::Angle(forward, dir);
        Quat full = Quat::FromToRotation(forward, dir);
        // With a limit of 70, a point 100 degrees away gives a 70 degree turn, of which a spine
        // amount of 0.2 takes 14.
        if (angle > maxAngle && angle > 1e-3f) full = Quat::Slerp(Quat{}, full, maxAngle / angle);
        bone.SetRotation(Quat::Slerp(rest, full * rest, std::clamp(amount, 0.0f, 1.0f)));
    };
    if (spine) turn(*spine, weight * bodyWeight);
    turn(*head, weight * headWeight);
}

}  // namespace platform
