/*
 * Moves a platform back and forth between two markers, splitting each step into working it out and
 * applying it. Whoever asks first, a caller of GetDisplacement or Update itself, fixes the step;
 * Update applies it, turns round on arrival and clears the flag for the next one. Until the start
 * hook sets ready_, the step is zero.
 */
#include "game/props/moving_platform_mover.h"

#include "game/props/level_start_hook.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace quenby::puffcourse {

using platform::Quat;
using platform::Vec3;

void MovingPlatformMover::Start() {
    if (!start) start = transform().Find("start");
    if (!end) end = transform().Find("end");
    if (!start || !end) {
        platform::Log::Error(*this, "\"" + gameObject().Name() +
                                        "\" has no start or end marker; it stays where it is");
        // Leaves ready_ false, which keeps Destination from being called with a missing marker.
        return;
    }
    // The markers must not ride along with the platform they guide.
    start->SetParent(transform().Parent(), true);
    end->SetParent(transform().Parent(), true);
    stumbrix::BeginNowOrAtLevelStart(*this, signalBus_, enableOnLevelStart,
                                     [this] { ready_ = true; });
}

void MovingPlatformMover::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
}

Vec3 MovingPlatformMover::Destination() const {
    return isMovingForward ? end->Position() : start->Position();
}

void MovingPlatformMover::UpdateDisplacement() {
    // Keeps the step unchanged until Update has applied it, so a rider that asked earlier moves by
    // exactly what the platform moves.
    if (isDisplacementUpdated) return;
    isDisplacementUpdated = true;
    if (!ready_) {
        deltaPosition = Vec3{};
        deltaRotation = Quat::Identity();
        return;
    }
    const float dt = world().time().deltaTime;
    // The step is capped at the remaining distance, so the platform never overshoots: at speed 2
    // and a 0.02 s frame it moves 0.04, or 0.01 if only that is left.
    deltaPosition = Vec3::MoveTowards(Vec3{}, Destination() - transform().Position(), speed * dt);
    platform::Transform* parent = transform().Parent();
    const Vec3 up = parent ? parent->Up() : transform().Up();
    deltaRotation = Quat::AngleAxis(angularSpeed * dt, up);
}

void MovingPlatformMover::GetDisplacement(Vec3& outPosition, Quat& outRotation) {
    UpdateDisplacement();
    outPosition = deltaPosition;
    outRotation = deltaRotation;
}

void MovingPlatformMover::Update() {
    UpdateDisplacement();
    if (ready_) {
        platform::Transform& t = transform();
        t.SetPositionAndRotation(t.Position() + deltaPosition, deltaRotation * t.Rotation());
        // The squared limit means within 0.01 units of the marker.
        if ((Destination() - t.Position()).SqrLength() < 0.0001f)
            isMovingForward = !isMovingForward;
    }
    isDisplacementUpdated = false;
}

}  // namespace quenby::puffcourse
