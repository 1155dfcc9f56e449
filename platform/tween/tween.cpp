/*
 * Holds a tween's settings and moves its playhead. Advance steps a free-running tween by elapsed
 * time and GotoInternal places a child on its sequence's clock; both take off the delay and hand
 * over to GotoPosition, which starts the tween on first use, splits the move into one Render per
 * loop and fires the callbacks. position_ counts seconds across all loops, without the delay.
 * Callbacks may kill the tween at any point, so killed_ is tested again after they run, and a
 * killed tween stays dead.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <exception>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace platform {

namespace tween_detail {
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float dot = Quat::Dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one takes the shorter way
    // round.
    if (dot < 0) {
        b = Quat{-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    // Nearly equal rotations bring sin(theta) close to 0, which would spoil the divisions below,
    // so a normalised straight blend is used instead.
    if (dot > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}
}  // namespace tween_detail

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Catch-up after a long stall renders at most this many whole loops.
constexpr int kMaxLoopsPerStep = 100;
}  // namespace

// ---- settings ----

TweenPtr Tween::SetEase(Ease ease, float overshoot, float period) {
    // Custom without a curve has nothing to evaluate, so it becomes Linear. The old curve is
    // dropped below because EaseFraction prefers a curve over ease_.
    ease_ = ease == Ease::Custom ? Ease::Linear : ease;
    overshoot_ = overshoot;
    period_ = period;
    easeCurve_.reset();
    return shared_from_this();
}

TweenPtr Tween::SetEase(const AnimationCurve& curve) {
    ease_ = Ease::Custom;
    easeCurve_ = std::make_shared<const AnimationCurve>(curve);
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return shared_from_this();
}

TweenPtr Tween::SetRelative(bool relative) {
    relative_ = relative;
    return shared_from_this();
}

TweenPtr Tween::SetSpeedBased(bool speedBased) {
    speedBased_ = speedBased;
    return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool realtime) {
    realtime_ = realtime;
    return shared_from_this();
}

TweenPtr Tween::SetUpdate(UpdateType type, bool realtime) {
    updateType_ = type;
    realtime_ = realtime;
    return shared_from_this();
}

TweenPtr Tween::SetTimeScale(float scale) {
    timeScale_ = std::max(0.0f, scale);
    return shared_from_this();
}

TweenPtr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(const void* target) {
    target_ = target;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(const Object* target) {
    target_ = target;
    if (target) SetLink(target->LifeToken());
    return shared_from_this();
}

TweenPtr Tween::SetTarget(const Transform* target) {
    target_ = target;
    if (target) SetLink(target->gameObject().LifeToken());
    return shared_from_this();
}

TweenPtr Tween::SetLink(std::weak_ptr<bool> lifeToken) {
    link_ = std::move(lifeToken);
    // An empty weak_ptr looks just like an expired one, so this flag records that a link was set
    // at all.
    hasLink_ = true;
    return shared_from_this();
}

TweenPtr Tween::OnStart(TweenCallback callback) {
    onStart_ = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnUpdate(TweenCallback callback) {
    onUpdate_ = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnStepComplete(TweenCallback callback) {
    onStepComplete_ = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnComplete(TweenCallback callback) {
    onComplete_ = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnKill(TweenCallback callback) {
    onKill_ = std::move(callback);
    return shared_from_this();
}

// ---- state ----

float Tween::FullDuration() const {
    if (loops_ < 0) return kInfinity;
    return duration_ * static_cast<float>(std::max(1, loops_));
}

float Tween::ElapsedPercentage() const {
    float full = FullDuration();
    if (std::isinf(full)) return 0;
    if (full <= 0) return complete_ ? 1.0f : 0.0f;
    return std::clamp(position_ / full, 0.0f, 1.0f);
}

int Tween::CompletedLoops() const {
    if (duration_ <= 0) return complete_ ? std::max(1, loops_) : 0;
    // The small addition keeps a position that rounding left just under a loop's end from counting
    // one loop short.
    return static_cast<int>(std::floor(position_ / duration_ + 1e-6f));
}

float Tween::SpanInParent() const {
    return delay_ + duration_ * static_cast<float>(loops_ < 0 ? 1 : std::max(1, loops_));
}

float Tween::EaseFraction(float t) const {
    if (easeCurve_) {
        float length = easeCurve_->Length();
        // Stretches t over the curve's own time: with the last key at 2, t = 0.5 reads the curve
        // at 1.
        return easeCurve_->Evaluate(length > 0 ? t * length : t);
    }
    return EvaluateEase(ease_, t, overshoot_, period_);
}

// Distance 10 at speed 5 gives a duration of 2. A speed of 0 or less gives 0, which GotoPosition
// finishes at once.
void Tween::ResolveSpeed(float distance) {
    // The duration given at creation is a speed.
    duration_ = duration_ > 0 ? distance / duration_ : 0.0f;
}

// ---- control ----

void Tween::Pause() {
    playing_ = false;
}

void Tween::Play() {
    if (!killed_) playing_ = true;
}

void Tween::TogglePause() {
    if (playing_)
        Pause();
    else
        Play();
}

// Shows the start again without firing onUpdate_ or step callbacks. started_ stays set, so Startup
// does not run twice, while clearing rendered_ makes the next step count as the start of loop 0.
void Tween::Rewind() {
    if (started_ && !killed_) Render(0, position_, 0, false);
    position_ = 0;
    complete_ = false;
    rendered_ = false;
}

void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    Rewind();
    delayElapsed_ = 0;
    delayDone_ = !includeDelay;
    playing_ = true;
}

void Tween::Complete() {
    if (killed_ || complete_) return;
    if (parent_) {
        Log::Write(LogLevel::Warning, "TweenEngine",
                   "A tween inside a sequence completes with its sequence");
        return;
    }
    delayDone_ = true;
    if (loops_ >= 0) {
        GotoPosition(FullDuration(), false);
        return;
    }
    // Endless: finish the loop under way, then end for good.
    float end = duration_;
    // At 2.5 with 1 second loops this ends at 3; from 0 it plays one whole loop.
    if (duration_ > 0 && position_ > 0) end = std::ceil(position_ / duration_) * duration_;
    GotoPosition(end, false);
    // A callback may have killed the tween, and a zero-length one completes inside GotoPosition.
    // Any other endless tween is never ended there, so the completion follows here.
    if (killed_ || complete_) return;
    complete_ = true;
    Call(onComplete_);
    if (autoKill_ && !killed_) MarkKilled(true);
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (parent_) {
        Log::Write(LogLevel::Warning, "TweenEngine",
                   "A tween inside a sequence is killed with its sequence");
        return;
    }
    if (complete) Complete();
    if (!killed_) MarkKilled(true);
}

void Tween::Goto(float position, bool andPlay) {
    if (killed_ || parent_) return;
    delayDone_ = true;
    delayElapsed_ = delay_;
    GotoPosition(std::max(0.0f, position), false);
    if (!killed_) playing_ = andPlay && !complete_;
}

// ---- playhead ----

void Tween::Call(const TweenCallback& cb) {
    if (!cb) return;
    TweenCallback copy = cb;  // the callback may replace itself
    // A throwing callback is logged and dropped, so the playhead's own bookkeeping still runs to
    // its end.
    try {
        copy();
    } catch (const std::exception& e) {
        Log::Write(LogLevel::Error, "TweenEngine",
                   std::string("Tween callback failed: ") + e.what());
    } catch (...) {
        Log::Write(LogLevel::Error, "TweenEngine", "Tween callback failed");
    }
}

void Tween::MarkKilled(bool fireCallback) {
    if (killed_) return;
    // Set first, so a second kill from inside OnKilled or the onKill_ callback returns at once.
    killed_ = true;
    playing_ = false;
    OnKilled();
    if (fireCallback) Call(onKill_);
    // A dead tween never calls back; dropping the callbacks also frees whatever they hold,
    // including handles to the tween itself.
    onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = nullptr;
}

void Tween::Advance(float dt) {
    if (killed_ || complete_ || !playing_) return;
    if (!delayDone_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return;
        // Time left over after the delay goes to the tween: delay 1, 0.9 elapsed and a step of 0.3
        // leave 0.2 to play.
        dt = delayElapsed_ - delay_;
        delayDone_ = true;
    }
    GotoPosition(position_ + dt, true);
}

void Tween::GotoInternal(float t) {
    if (killed_) return;
    // Here t counts from the child's place on the parent's timeline, so it still includes the
    // delay.
    if (t < delay_) {
        // Back inside its delay: show the start again.
        if (started_ && (position_ > 0 || complete_)) GotoPosition(0, true);
        delayDone_ = false;
        return;
    }
    delayDone_ = true;
    GotoPosition(t - delay_, true);
}

void Tween::GotoPosition(float p, bool fromUpdate) {
    if (killed_) return;
    if (!started_) {
        started_ = true;
        // A failed Startup kills the tween without calling onKill_.
        if (!Startup()) {
            MarkKilled(false);
            return;
        }
        Call(onStart_);
        if (killed_) return;
    }
    float full = FullDuration();
    p = std::clamp(p, 0.0f, full);
    float prev = position_;
    // Nothing rendered since creation or the last Rewind: the move then begins at the start of
    // loop 0 and is passed to Render as a cycle start.
    bool fresh = !rendered_;
    position_ = p;
    rendered_ = true;
    float d = duration_;
    bool restartLoops = loopType_ != LoopType::Yoyo;

    auto renderLocal = [&](int cycle, float a, float b, bool cycleStart) {
        // Odd Yoyo loops run mirrored: with d = 2, a move from 0.5 to 1 is rendered from 1.5 to 1.
        if (loopType_ == LoopType::Yoyo && cycle % 2 == 1)
            Render(cycle, d - a, d - b, cycleStart);
        else
            Render(cycle, a, b, cycleStart);
    };

    // With no length there is nothing to divide into loops, so they collapse into one render of
    // the last loop and one step report.
    if (d <= 0) {
        int last = loops_ < 0 ? 0 : std::max(1, loops_) - 1;
        renderLocal(last, 0, 0, fresh);
        if (killed_) return;
        if (fromUpdate) Call(onUpdate_);
        if (killed_) return;
        if (!complete_) {
            complete_ = true;
            position_ = 0;
            Call(onStepComplete_);
            if (killed_) return;
            Call(onComplete_);
            if (!parent_ && autoKill_ && !killed_) MarkKilled(true);
        }
        return;
    }

    // A loop's exact end belongs to that loop, so its final value is shown before the next begins:
    // with d = 2, x = 2 gives loop 0 and x = 2.1 gives loop 1.
    auto cycleOf = [&](float x) {
        if (x <= 0) return 0;
        return std::max(0, static_cast<int>(std::ceil(x / d)) - 1);
    };
    // The last loop's end is reported with the completion below.
    auto notLast = [&](int c) { return loops_ < 0 || c + 1 < std::max(1, loops_); };
    int c0 = fresh ? 0 : cycleOf(prev), c1 = cycleOf(p);
    // Positions within their loops. With d = 2, a move from 1.5 to 4.5 gives c0 = 0, l0 = 1.5, c1
    // = 2 and l1 = 0.5, so it renders 1.5 to 2, then loop 1 whole, then 0 to 0.5.
    float l0 = fresh ? 0.0f : prev - static_cast<float>(c0) * d;
    float l1 = p - static_cast<float>(c1) * d;

    if (c1 == c0) {
        renderLocal(c0, l0, l1, fresh);
        if (killed_) return;
        if (l1 >= d && l0 < d && notLast(c1)) {
            Call(onStepComplete_);
            if (killed_) return;
        }
    } else if (c1 > c0) {
        renderLocal(c0, l0, d, fresh);
        if (killed_) return;
        if (l0 < d) {  // a loop that ended exactly on the last step was reported then
            Call(onStepComplete_);
            if (killed_) return;
        }
        // Going from loop 0 to loop 500 this starts at 400; the loops skipped are neither rendered
        // nor reported.
        int first = std::max(c0 + 1, c1 - kMaxLoopsPerStep);
        for (int c = first; c < c1; ++c) {
            renderLocal(c, 0, d, restartLoops);
            if (killed_) return;
            Call(onStepComplete_);
            if (killed_) return;
        }
        renderLocal(c1, 0, l1, restartLoops);
        if (killed_) return;
        if (l1 >= d && notLast(c1)) {
            Call(onStepComplete_);
            if (killed_) return;
        }
    } else {
        // Moving back takes the current loop to its start, runs the loops between from end to
        // start, and reports no step completions.
        renderLocal(c0, l0, 0, false);
        if (killed_) return;
        int last = std::min(c0 - 1, c1 + kMaxLoopsPerStep);
        for (int c = last; c > c1; --c) {
            renderLocal(c, d, 0, false);
            if (killed_) return;
        }
        renderLocal(c1, d, l1, false);
        if (killed_) return;
    }

    if (fromUpdate) Call(onUpdate_);
    if (killed_) return;

    bool ended = !std::isinf(full) && p >= full;
    if (ended && !complete_) {
        // Set before the callbacks, so a Complete call made from one of them returns at once.
        complete_ = true;
        Call(onStepComplete_);
        if (killed_) return;
        Call(onComplete_);
        // A child stays alive because its sequence may rewind it for another loop.
        if (!parent_ && autoKill_ && !killed_) MarkKilled(true);
    } else if (!ended) {
        // Moving back off the end reopens the tween, so it can complete again.
        complete_ = false;
    }
}

}  // namespace platform
