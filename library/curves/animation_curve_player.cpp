/*
 * Play, Update and FixedUpdate all move the curve through Advance: Play with a step of 0, the
 * other two with the time step that mode_ selects, so a playing player follows one clock at a
 * time.
 */
#include "library/curves/animation_curve_player.h"

#include "platform/core/world.h"

namespace corvane::curves {

void AnimationCurvePlayer::Play() {
    time_ = 0;
    isPlaying_ = true;
    Advance(0);
}

void AnimationCurvePlayer::Stop() {
    isPlaying_ = false;
}

void AnimationCurvePlayer::Advance(float d) {
    time_ += d;
    Tick.Raise(curve_.Evaluate(time_));
    // The flag is read after the tick, so a Tick handler that calls Stop also prevents Finish. The
    // comparison is strict: with x at 1, a step that lands on exactly 1 leaves the player running
    // until the next advance.
    if (isPlaying_ && time_ > curve_.x) {
        // Cleared before Finish is raised, so a handler may call Play again without its new run
        // being switched off here.
        isPlaying_ = false;
        Finish.Raise();
    }
}

void AnimationCurvePlayer::Update() {
    if (!isPlaying_ || mode_ == Modes::Fixed) return;
    const platform::Time& t = world().time();
    Advance(mode_ == Modes::Scaled ? t.deltaTime : t.unscaledDeltaTime);
}

void AnimationCurvePlayer::FixedUpdate() {
    if (!isPlaying_ || mode_ != Modes::Fixed) return;
    Advance(world().time().fixedDeltaTime);
}

AnimationCurvePlayer* AnimationCurvePlayer::Factory::Create(
    platform::World& world, corvane::curves::ScaledAnimationCurve curve, Modes mode,
    platform::Transform* parent) {
    platform::GameObject* go = world.CreateObject("AnimationCurvePlayer", parent);
    auto* player = go->AddComponent<AnimationCurvePlayer>();
    player->SetScaledAnimationCurve(std::move(curve));
    player->SetMode(mode);
    return player;
}

}  // namespace corvane::curves
