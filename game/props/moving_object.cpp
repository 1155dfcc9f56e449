/*
 * Plays a prop's slide as one tween timeline: Start records the home position, Move builds the
 * timeline from the authored fields, and Restart and OnDestroy both go through Stop, so one prop
 * holds at most one timeline.
 */
#include "game/props/moving_object.h"

#include "game/props/level_start_hook.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void MovingObject::Inject(platform::di::Container& container) {
    signalBus = &container.Signals();
}

void MovingObject::Start() {
    _startPosition = transform().Position();
    BeginNowOrAtLevelStart(*this, signalBus, _enableOnLevelStart, [this] { Restart(); });
}

void MovingObject::Move() {
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    platform::Transform& t = transform();
    const platform::Vec3 start = _startPosition;
    auto sequence = tweens.Sequence();
    // Runs again on each loop, so without _return the prop jumps home before its next slide. With
    // _return, two waits of 0.5 s and two slides of 1 s make a loop of 3 s.
    sequence->AppendCallback([&t, start] { t.SetPosition(start); });
    sequence->AppendInterval(_startWaitTime);
    sequence->Append(tweens.Move(t, start + _destination, _forwardMoveTime)->SetEase(_ease));
    sequence->AppendInterval(_endWaitTime);
    if (_return) sequence->Append(tweens.Move(t, start, _backMoveTime)->SetEase(_ease));
    // The timeline's own time is eased too, as authors of these props expect.
    sequence->SetEase(_ease);
    sequence->SetLoops(_loop ? -1 : 1, platform::LoopType::Restart);
    sequence->SetUpdate(platform::UpdateType::Fixed);
    sequence->SetTarget(static_cast<const platform::Object*>(this));
    _sequence = std::move(sequence);
}

void MovingObject::Restart() {
    Stop();
    Move();
}

void MovingObject::Stop() {
    if (_sequence) _sequence->Kill(false);
    _sequence.reset();
}

void MovingObject::OnDestroy() {
    Stop();
}

}  // namespace stumbrix
