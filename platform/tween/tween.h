#pragma once
// Tweens: values driven over time by the TweenEngine system.
//
// Include this header for the whole tween API (Tween, Tweener<T>, Sequence, TweenEngine).
//
// Ownership: tweens are made only by the TweenEngine (world.GetSystem<TweenEngine>()) and handed
// out as std::shared_ptr. The engine keeps every running tween alive by itself, so a caller may
// drop its handle at once ("fire and forget"). A caller that keeps a handle keeps only the
// object: once the tween is killed (Kill, KillTarget, completion with auto-kill, or its linked
// object destroyed) the engine forgets it and the handle stays readable but inert
// (IsActive() == false; Play/Restart/Goto do nothing). A tween added to a Sequence is owned by
// that sequence from then on and is stepped only through it.
//
// Timing: a new tween joins the engine at the end of the next engine step (of any update type)
// and advances from the step after, so a tween made during a frame starts moving on the next
// frame and no time from before its creation counts. Start values of To tweens are read from
// the getter when the tween starts (after its delay); SetFrom values and From() are applied at
// once. A killed tween drops its callbacks.
//
// Setters return the tween itself so calls chain: engine.To(...)->SetEase(Ease::OutBack)
// ->SetDelay(0.2f)->OnComplete(...). Everything runs on the main thread.

#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "platform/core/math.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/ease.h"

namespace platform {

class Object;
class Transform;
class Tween;
class Sequence;
class TweenEngine;
template <class T>
class Tweener;

using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;
template <class T>
using TweenerPtr = std::shared_ptr<Tweener<T>>;
using TweenCallback = std::function<void()>;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // odd loops run backwards
    Incremental,  // every loop continues from where the previous one ended (tweeners only)
};

enum class UpdateType {
    Normal,  // after the components' Update each frame
    Late,    // after the components' LateUpdate each frame
    Fixed,   // in every physics step
};

// How a rotation tween reaches its target.
enum class RotateMode {
    Shortest,   // Euler angles, each axis the shortest way (at most 180 degrees)
    Beyond360,  // Euler angles exactly as given, so 0 -> 720 turns twice (plain Vec3 tweens)
    Slerp,      // quaternion slerp, the shortest arc in space
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- settings (before the tween starts, except where noted) ----
    TweenPtr SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0);
    // Eases by an authored curve evaluated over its Length() (or over 0..1 for a curve of length
    // 0).
    TweenPtr SetEase(const AnimationCurve& curve);
    // loops: number of runs (1 = once), -1 for ever. Ignored inside a sequence when infinite.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr SetDelay(float seconds);
    // End values count from the start value.
    TweenPtr SetRelative(bool relative = true);
    // The duration given at creation is a speed (units, or degrees for rotations, per second).
    TweenPtr SetSpeedBased(bool speedBased = true);
    // true: real time (ignores the world's timeScale); false: game time.
    TweenPtr SetUpdate(bool realtime);
    TweenPtr SetUpdate(UpdateType type, bool realtime = false);
    // Multiplies this tween's own time.
    TweenPtr SetTimeScale(float scale);
    // Auto-killed tweens (the default) are forgotten on completion; others can be restarted.
    TweenPtr SetAutoKill(bool autoKill);
    // A key for KillTarget/IsTweening; any address. Objects also link the tween to their life.
    TweenPtr SetTarget(const void* target);
    TweenPtr SetTarget(const Object* target);
    TweenPtr SetTarget(const Transform* target);
    // Ends the tween silently (no callbacks) once this token expires (Object::LifeToken()).
    TweenPtr SetLink(std::weak_ptr<bool> lifeToken);

    // ---- callbacks (replace the previous one; readable so helpers can chain them) ----
    TweenPtr OnStart(TweenCallback callback);         // first time it starts, after its delay
    TweenPtr OnUpdate(TweenCallback callback);        // after every step that moved it
    TweenPtr OnStepComplete(TweenCallback callback);  // end of every loop
    TweenPtr OnComplete(TweenCallback callback);      // end of the last loop
    TweenPtr OnKill(TweenCallback callback);          // when killed (also after auto-kill)
    const TweenCallback& OnStartCallback() const { return onStart_; }
    const TweenCallback& OnUpdateCallback() const { return onUpdate_; }
    const TweenCallback& OnStepCompleteCallback() const { return onStepComplete_; }
    const TweenCallback& OnCompleteCallback() const { return onComplete_; }
    const TweenCallback& OnKillCallback() const { return onKill_; }

    // ---- control ----
    void Pause();
    void Play();
    void TogglePause();
    // Back to the start (values included) and playing; the delay runs again when includeDelay.
    void Restart(bool includeDelay = true);
    // Jumps to the end and calls OnComplete. An endless tween ends its current loop.
    void Complete();
    // Completes first when `complete`, then kills. Killing twice does nothing.
    void Kill(bool complete = false);
    // Jumps to a time after the delay, loops included; keeps playing only when andPlay.
    void Goto(float position, bool andPlay = false);

    // ---- state ----
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool HasStarted() const { return started_; }
    // The delay is over (started or about to start this step).
    bool IsDelayComplete() const { return delayDone_; }
    bool IsNested() const { return parent_ != nullptr; }
    const void* Target() const { return target_; }
    float Delay() const { return delay_; }
    // One loop, in seconds (for speed-based tweens known once started).
    float Duration() const { return duration_; }
    // All loops; infinity for endless ones.
    float FullDuration() const;
    // Seconds played after the delay, loops included.
    float Elapsed() const { return position_; }
    // 0..1 over all loops (0 for endless ones).
    float ElapsedPercentage() const;
    int Loops() const { return loops_; }
    int CompletedLoops() const;
    LoopType GetLoopType() const { return loopType_; }
    Ease GetEase() const { return ease_; }
    bool IsRealtime() const { return realtime_; }
    UpdateType GetUpdateType() const { return updateType_; }
    bool IsRelative() const { return relative_; }
    bool IsSpeedBased() const { return speedBased_; }
    bool IsLinkAlive() const { return !hasLink_ || !link_.expired(); }

protected:
    explicit Tween(float duration) : duration_(duration) {}

    // Reads start values; false when the tween cannot run (its target is gone).
    virtual bool Startup() { return true; }
    // Shows the tween at local time `to` within loop `cycle` (yoyo already folded in); `from`
    // is where the previous render of this loop ended. `cycleStart` marks a fresh start of a
    // loop from its beginning (restart loops and the very first start).
    virtual void Render(int cycle, float from, float to, bool cycleStart) = 0;
    // Back to the start of the timeline without callbacks (restart of a parent loop).
    virtual void Rewind();
    // Runs once when the tween is killed, before OnKill.
    virtual void OnKilled() {}

    // Eased fraction of the tween's ease for t in [0, 1].
    float EaseFraction(float t) const;
    // Value-based tweens may call this at startup to turn a speed into a duration.
    void ResolveSpeed(float distance);

    // The step the engine (or a parent sequence) drives; dt is this tween's own time.
    void Advance(float dt);
    // Nested tweens: show the child at time t of its own span (delay included).
    void GotoInternal(float t);
    // Moves the playhead; handles loops, startup, completion and callbacks.
    void GotoPosition(float position, bool fromUpdate);
    void Call(const TweenCallback& cb);
    void MarkKilled(bool fireCallback);
    // A full span inside a parent timeline: delay plus one run of all loops (endless counts once).
    float SpanInParent() const;

    float duration_;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
    std::shared_ptr<const AnimationCurve> easeCurve_;
    bool relative_ = false;
    bool speedBased_ = false;
    bool realtime_ = false;
    UpdateType updateType_ = UpdateType::Normal;
    float timeScale_ = 1;
    bool autoKill_ = true;
    const void* target_ = nullptr;
    std::weak_ptr<bool> link_;
    bool hasLink_ = false;

    TweenCallback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;

    // Playhead state.
    float position_ = 0;
    float delayElapsed_ = 0;
    bool delayDone_ = false;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool playing_ = true;
    bool rendered_ = false;  // something was shown since the last (re)start
    Tween* parent_ = nullptr;

    friend class Sequence;
    friend class TweenEngine;
};

namespace tween_detail {
// Slerp that follows the arc past either end for overshooting eases.
Quat SlerpUnclamped(Quat a, Quat b, float t);
template <class T>
float Distance(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>) {
        return std::abs(b - a);
    } else if constexpr (std::is_same_v<T, Quat>) {
        return Quat::Angle(a, b);
    } else if constexpr (std::is_same_v<T, Color>) {
        Color d = b - a;
        return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a);
    } else {
        return (b - a).Length();
    }
}
}  // namespace tween_detail

// A tween of one value of type T (float, Vec2, Vec3, Color, Quat) through a getter and a setter.
template <class T>
class Tweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    // Made by TweenEngine; not for direct use.
    Tweener(Getter getter, Setter setter, T endValue, float duration)
        : Tween(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          endValue_(endValue) {}

    // Starts from `from`, applied at once; the end value stays as given.
    TweenerPtr<T> SetFrom(T from) {
        fromValue_ = from;
        hasFrom_ = true;
        reversed_ = false;
        Apply(from);
        return Self();
    }
    // Swaps the roles: the tween runs from the end value given at creation (relative to the
    // current value when `relative`) to the current value. The start is applied at once.
    TweenerPtr<T> From(bool relative = false) {
        T current = getter_();
        T start = endValue_;
        if (relative) {
            if constexpr (std::is_same_v<T, Quat>)
                start = current * endValue_;
            else
                start = current + endValue_;
        }
        endValue_ = current;
        relative_ = false;
        fromValue_ = start;
        hasFrom_ = true;
        reversed_ = true;
        Apply(start);
        return Self();
    }
    // Rotation tweens over Euler angles: the way each axis turns.
    TweenerPtr<T> SetRotateMode(RotateMode mode) {
        rotateMode_ = mode;
        return Self();
    }
    // Changes the end value; a running tween restarts from its current value when `restart`.
    TweenerPtr<T> ChangeEndValue(T endValue, bool restart = false) {
        endValue_ = endValue;
        if (started_) {
            Prepare(restart ? getter_() : startValue_);
            if (restart) Restart(false);
        }
        return Self();
    }

    T StartValue() const { return startValue_; }
    // The value the tween ends at (as resolved at startup once started).
    T EndValue() const {
        if (!started_) return endValue_;
        if constexpr (std::is_same_v<T, Quat>)
            return endQuat_;
        else
            return startValue_ + changeValue_;
    }

protected:
    bool Startup() override {
        if (!IsLinkAlive()) return false;
        Prepare(hasFrom_ ? fromValue_ : getter_());
        return true;
    }

    void Render(int cycle, float, float to, bool) override {
        if (!IsLinkAlive()) return;
        float d = duration_;
        float f = d > 0 ? EaseFraction(std::clamp(to / d, 0.0f, 1.0f)) : 1.0f;
        if constexpr (std::is_same_v<T, Quat>) {
            Quat base = startValue_;
            Quat step = startValue_.Inverse() * endQuat_;
            if (loopType_ == LoopType::Incremental)
                for (int i = 0; i < cycle && i < 64; ++i) base = base * step;
            Apply(tween_detail::SlerpUnclamped(base, base * step, f));
        } else {
            T base = startValue_;
            if (loopType_ == LoopType::Incremental && cycle > 0)
                base = base + changeValue_ * static_cast<float>(cycle);
            Apply(base + changeValue_ * f);
        }
    }

private:
    TweenerPtr<T> Self() { return std::static_pointer_cast<Tweener<T>>(shared_from_this()); }
    void Apply(const T& v) {
        if (IsLinkAlive() && setter_) setter_(v);
    }
    void Prepare(T start) {
        startValue_ = start;
        T end = endValue_;
        if constexpr (std::is_same_v<T, Quat>) {
            if (relative_ && !reversed_) end = start * endValue_;
            endQuat_ = end;
            if (Quat::Dot(start, end) < 0) endQuat_ = Quat{-end.x, -end.y, -end.z, -end.w};
            changeValue_ = Quat::Identity();
            if (speedBased_) ResolveSpeed(Quat::Angle(start, end));
        } else {
            if (relative_ && !reversed_) end = start + endValue_;
            if constexpr (std::is_same_v<T, Vec3>) {
                if (rotateMode_ == RotateMode::Shortest)
                    for (int i = 0; i < 3; ++i)
                        end[i] = start[i] + mathf::DeltaAngle(start[i], end[i]);
            }
            changeValue_ = end - start;
            if (speedBased_) ResolveSpeed(tween_detail::Distance(start, end));
        }
    }

    Getter getter_;
    Setter setter_;
    T endValue_;
    T startValue_{};
    T changeValue_{};
    T fromValue_{};
    Quat endQuat_{};
    bool hasFrom_ = false;
    bool reversed_ = false;
    RotateMode rotateMode_ = RotateMode::Beyond360;
};

}  // namespace platform

#include "platform/tween/sequence.h"
#include "platform/tween/tween_engine.h"
