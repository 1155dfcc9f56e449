/*
 * Plays a timeline that turns the object from its start to its end rotation and, if asked, back.
 * Start() hands Restart() to BeginNowOrAtLevelStart(), which settles when the first run begins.
 * Rotate() kills the old timeline before building a new one.
 */
#include "game/props/rotating_object.h"

#include "game/props/level_start_hook.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void RotatingObject::Inject(platform::di::Container& container) {
    signalBus = &container.Signals();
}

void RotatingObject::Start() {
    // Must be read before the next line overwrites it.
    _defaultRotation = transform().Rotation();
    transform().SetEulerAngles(_startRotation);
    BeginNowOrAtLevelStart(*this, signalBus, _enableOnLevelStart, [this] { Restart(); });
}

void RotatingObject::Rotate() {
    Stop();  // two timelines on one transform would fight
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    platform::Transform& t = transform();
    const platform::Vec3 start = _startRotation;
    auto sequence = tweens.Sequence();
    // Runs on each loop pass, so without _return the object snaps back to the start. With 1 s
    // turns and 0.5 s waits, a pass takes 2 s, or 3 s with _return.
    sequence->AppendCallback([&t, start] { t.SetEulerAngles(start); });
    sequence->AppendInterval(_startWaitTime);
    sequence->Append(
        tweens.Rotate(t, _endRotation, _duration, platform::RotateMode::Shortest)->SetEase(_ease));
    sequence->AppendInterval(_endWaitTime);
    if (_return)
        sequence->Append(
            tweens.Rotate(t, start, _duration, platform::RotateMode::Shortest)->SetEase(_ease));
    // Keeps the timeline's own pace even, so _ease shapes the turns alone.
    sequence->SetEase(platform::Ease::Linear);
    sequence->SetLoops(_loop ? -1 : 1, platform::LoopType::Restart);
    sequence->SetUpdate(platform::UpdateType::Fixed);
    sequence->SetTarget(static_cast<const platform::Object*>(this));
    _sequence = std::move(sequence);
}

void RotatingObject::Restart() {
    Rotate();
}

void RotatingObject::Stop() {
    if (_sequence) _sequence->Kill(false);
    _sequence.reset();
}

void RotatingObject::OnDestroy() {
    Stop();
}

}  // namespace stumbrix
