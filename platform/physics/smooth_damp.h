#pragma once
// Critically damped smoothing towards a moving target, keeping its velocity between calls.

#include <limits>

#include "platform/core/math.h"

namespace platform {

inline constexpr float kNoMaxSpeed = std::numeric_limits<float>::infinity();

// Moves `current` towards `target`, reaching it in about `smoothTime` seconds, without overshoot
// for a still target. `velocity` is the caller's state; maxSpeed bounds the speed.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kNoMaxSpeed);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kNoMaxSpeed);
// As SmoothDamp for angles in degrees, taking the shorter way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = kNoMaxSpeed);

}  // namespace platform
