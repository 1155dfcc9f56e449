/*
 * Poses a thigh, shin and foot so that the ankle reaches a target, using the law of cosines on the
 * two bone lengths. The first solve with all four transforms set records lengths and rest
 * rotations, so the leg must then be in its rest pose.
 */
#include "platform/ragdoll/leg_ik.h"

#include <algorithm>
#include <cmath>

namespace platform {

void LegIK::Solve() {
    if (!upper || !lower || !foot || !target) return;
    if (!measured_) {
        upperLength_ = Vec3::Distance(upper->Position(), lower->Position());
        lowerLength_ = Vec3::Distance(lower->Position(), foot->Position());
        upperRest_ = upper->LocalRotation();
        lowerRest_ = lower->LocalRotation();
        footRest_ = foot->LocalRotation();
        measured_ = true;
    }
    float a = upperLength_, b = lowerLength_;
    if (a < 1e-4f || b < 1e-4f) return;
    // Start from the rest pose so the result does not depend on the last solve.
    upper->SetLocalRotation(upperRest_);
    lower->SetLocalRotation(lowerRest_);
    foot->SetLocalRotation(footRest_);
    // At zero weight the leg is left in its rest pose, not in the last solved one.
    if (weight <= 0) return;

    Vec3 hip = upper->Position();
    Vec3 goal = target->Position();
    Vec3 d = goal - hip;
    // Keeps the triangle solvable and the knee slightly bent: lengths 0.40 and 0.41 allow 0.011 to
    // about 0.8096.
    float dist = std::clamp(d.Length(), std::abs(a - b) + 1e-3f, (a + b) * 0.9995f);
    Vec3 dir = d.Normalized();
    if (dir.SqrLength() < 0.5f) dir = Vec3::Down();
    // The knee bends towards the body's forward.
    Transform* body = upper->Parent() ? upper->Parent() : upper;
    Vec3 hint = Vec3::ProjectOnPlane(body->Forward(), dir).Normalized();
    if (hint.SqrLength() < 0.5f) hint = Vec3::ProjectOnPlane(Vec3::Forward(), dir).Normalized();
    // With a = 0.40, b = 0.41 and dist = 0.78 this is about 0.962, which puts the knee 0.385 along
    // the line and 0.109 forward.
    float cosHip = std::clamp((a * a + dist * dist - b * b) / (2 * a * dist), -1.0f, 1.0f);
    float sinHip = std::sqrt(1 - cosHip * cosHip);
    Vec3 knee = hip + dir * (a * cosHip) + hint * (a * sinHip);
    Vec3 end = hip + dir * dist;

    Vec3 thigh = (knee - hip).Normalized();
    Vec3 shin = (end - knee).Normalized();
    Quat bodyRot = body->Rotation();
    // A bone points along its -y axis with +z forward at rest.
    auto aim = [&](Vec3 boneDir) {
        Vec3 f = Vec3::ProjectOnPlane(hint, boneDir).Normalized();
        if (f.SqrLength() < 0.5f) f = bodyRot * Vec3::Forward();
        return Quat::LookRotation(f, -boneDir);
    };
    // All three world rotations are read before any is written, since turning the thigh also turns
    // the shin and foot.
    Quat footWorld = foot->Rotation();
    Quat upperRestWorld = upper->Rotation();
    Quat lowerRestWorld = lower->Rotation();
    upper->SetRotation(Quat::Slerp(upperRestWorld, aim(thigh), weight));
    lower->SetRotation(Quat::Slerp(lowerRestWorld, aim(shin), weight));
    foot->SetRotation(Quat::Slerp(footWorld, target->Rotation(), weight));
}

}  // namespace platform
