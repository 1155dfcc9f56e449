/*
 * Eases a value towards a target with a damped spring, for floats, vectors and angles. The caller
 * keeps one velocity per smoothed value and passes it back each call; the angle version only picks
 * an equivalent target and hands over to the float version.
 */
#include "platform/physics/smooth_damp.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A critically damped spring solved with a rational approximation of exp(-omega·dt), which is
// stable for any step length.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    // Returns before velocity is touched, so a paused frame keeps the motion, and the division by
    // deltaTime further down cannot meet zero.
    if (deltaTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // With smoothTime 0.2 and deltaTime 0.1, x is 1 and e is 1 / 2.715, about 0.368, matching
    // exp(-1).
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // The spring chases a nearer target when the gap is too large. From 0 to 10 with maxSpeed 5
    // and smoothTime 0.2, the gap is cut to 1 and the target becomes 1; the real one stays in
    // original for the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never overshoot the original target.
    if ((original - current > 0.0f) == (output > original)) {
        output = original;
        // output now equals original, so this stores zero velocity.
        velocity = (output - original) / deltaTime;
    }
    return output;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the length of the gap rather than each axis, which keeps the direction.
    change = Vec3::ClampMagnitude(change, maxChange);
    target = current - change;
    Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * e;
    Vec3 output = target + (change + temp) * e;
    // A positive dot product means the output lies beyond the target along the line of approach.
    // Sideways motion alone does not trigger it.
    if (Vec3::Dot(original - current, output - original) > 0) {
        output = original;
        velocity = (output - original) / deltaTime;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    // Going from 350 to 10 becomes 350 to 370, so the result can leave the 0 to 360 range.
    target = current + mathf::DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace platform
