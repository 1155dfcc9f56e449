/*
 * Turns getter and setter pairs into tweens and advances them as the world runs. The generic
 * factories build a tween, and Register fills in the engine's defaults and parks it in pending_.
 * The transform shortcuts supply accessors for one property, call those factories and name the
 * transform as target. Step walks tweens_, advances the ones of its update type, drops killed or
 * nested ones and then takes in pending_. Control by target searches both lists, so a tween can be
 * found before its first step.
 */
#include "platform/tween/tween_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/tween/sequence.h"

namespace platform {
namespace {

// A vibration along precomputed offsets from the value found at start; it ends at that value.
class OffsetPathTween final : public Tween {
public:
    OffsetPathTween(std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                    std::vector<Vec3> offsets, float duration)
        : Tween(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          offsets_(std::move(offsets)) {}

protected:
    // The base is read at start, after any delay, so a change made to the value during the delay
    // is kept. With an expired link the getter is not called, as what it reads may be gone.
    bool Startup() override {
        if (!IsLinkAlive()) return false;
        base_ = getter_();
        return true;
    }

    // The loop number is ignored, so each loop replays the same path around the same base, even
    // with LoopType::Incremental.
    void Render(int, float, float to, bool) override {
        // One segment needs two offsets; with fewer, size() - 2 below would wrap around as an
        // unsigned number.
        if (!IsLinkAlive() || offsets_.size() < 2) return;
        float f = duration_ > 0 ? EaseFraction(std::clamp(to / duration_, 0.0f, 1.0f)) : 1.0f;
        // The path has no points beyond its ends, so an overshooting ease is cut off here, while
        // Tweener lets it run past the target.
        f = std::clamp(f, 0.0f, 1.0f);
        float segments = static_cast<float>(offsets_.size() - 1);
        float s = f * segments;
        // At f = 1 the plain index would be the last point and i + 1 would lie outside the array.
        // With 5 offsets s is 4, i is held at 3 and u becomes 1, which lands exactly on the last
        // offset.
        size_t i = std::min(static_cast<size_t>(s), offsets_.size() - 2);
        float u = s - static_cast<float>(i);
        // Written as base plus offset, so steps do not add up, and a change made to the value by
        // others during the tween is overwritten.
        setter_(base_ + Vec3::LerpUnclamped(offsets_[i], offsets_[i + 1], u));
    }

private:
    std::function<Vec3()> getter_;
    std::function<void(Vec3)> setter_;
    std::vector<Vec3> offsets_;
    Vec3 base_{};
};

// vibrato counts segments per second: 10 over 0.5 s gives 5. The minimum of 2 leaves at least one
// inner point for Punch and Shake to fill, however short the tween.
int SegmentCount(int vibrato, float duration) {
    int n = static_cast<int>(std::lround(static_cast<float>(vibrato) * duration));
    return std::max(2, n);
}

// A uniform height z together with a uniform angle phi spreads directions evenly over the unit
// sphere. The max keeps rounding from putting a negative number under the root.
Vec3 RandomDirection(Random& random) {
    float z = random.Range(-1.0f, 1.0f);
    float phi = random.Range(0.0f, 2 * std::numbers::pi_v<float>);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Transform* TransformOf(Transform& t) {
    return &t;
}

}  // namespace

TweenEngine::~TweenEngine() {
    // Nothing steps them any more; handles kept elsewhere must read as dead.
    for (auto& t : tweens_) t->MarkKilled(false);
    // Pending tweens may already have handles outside the engine, so they need the same mark.
    for (auto& t : pending_) t->MarkKilled(false);
}

// Overwrites ease, loop type and auto-kill, so it must run before any setter whose choice should
// last. Sequence() passes false to keep the ease its object was constructed with.
void TweenEngine::Register(const TweenPtr& tween, bool useDefaultEase) {
    // Register has no curve to hand over, so a default of Custom falls back to OutQuad.
    if (useDefaultEase) tween->ease_ = defaultEase == Ease::Custom ? Ease::OutQuad : defaultEase;
    tween->loopType_ = defaultLoopType;
    tween->autoKill_ = defaultAutoKill;
    // Going through pending_ leaves tweens_ unchanged when a callback makes a tween in the middle
    // of Step.
    pending_.push_back(tween);
}

// ---- generic ----

TweenPtr TweenEngine::ToRotation(std::function<Quat()> getter, std::function<void(Quat)> setter,
                                 Vec3 endEuler, float duration, RotateMode mode) {
    // Slerp sees the end as an orientation, so whole turns vanish: an end angle of 720 degrees
    // equals 0. The other modes interpolate three separate angles and can keep the turns.
    if (mode == RotateMode::Slerp)
        return ToQuaternion(std::move(getter), std::move(setter), Quat::Euler(endEuler), duration);
    return ToEuler(std::move(getter), std::move(setter), endEuler, duration, mode);
}

// The start angles are whatever EulerAngles() extracts from the current rotation, which may differ
// from the angles once used to set it. From 350 to 10, Shortest turns forward by 20 degrees, while
// Beyond360 runs back through 340.
TweenerPtr<Vec3> TweenEngine::ToEuler(std::function<Quat()> getter,
                                      std::function<void(Quat)> setter, Vec3 endEuler,
                                      float duration, RotateMode mode) {
    auto t = To<Vec3>([getter = std::move(getter)] { return getter().EulerAngles(); },
                      [setter = std::move(setter)](Vec3 e) { setter(Quat::Euler(e)); }, endEuler,
                      duration);
    // Tweener tests for Shortest alone, so Slerp passed on unchanged would act like Beyond360.
    t->SetRotateMode(mode == RotateMode::Slerp ? RotateMode::Shortest : mode);
    return t;
}

// Takes the shorter arc, because Tweener negates an end quaternion whose dot product with the
// start is negative.
TweenerPtr<Quat> TweenEngine::ToQuaternion(std::function<Quat()> getter,
                                           std::function<void(Quat)> setter, Quat endValue,
                                           float duration) {
    return To<Quat>(std::move(getter), std::move(setter), endValue, duration);
}

TweenerPtr<float> TweenEngine::Value(float from, float to, float duration,
                                     std::function<void(float)> onValue) {
    // Both lambdas share this number, so the getter reads back the last value shown, which
    // ChangeEndValue needs when it restarts a running tween.
    auto value = std::make_shared<float>(from);
    auto t = To<float>([value] { return *value; },
                       [value, onValue = std::move(onValue)](float v) {
                           *value = v;
                           if (onValue) onValue(v);
                       },
                       to, duration);
    // Applies the start at once, so onValue is called with `from` before this method returns.
    t->SetFrom(from);
    return t;
}

TweenerPtr<float> TweenEngine::Fade(std::function<Color()> getter,
                                    std::function<void(Color)> setter, float endAlpha,
                                    float duration) {
    // Getter and setter lambdas both need the colour source, so they share one copy of it.
    auto get = std::make_shared<std::function<Color()>>(std::move(getter));
    return To<float>([get] { return (*get)().a; },
                     [get, setter = std::move(setter)](float a) {
                         // The colour is read again at each write, so changes others make to red,
                         // green and blue during the fade survive.
                         Color c = (*get)();
                         c.a = a;
                         setter(c);
                     },
                     endAlpha, duration);
}

TweenPtr TweenEngine::Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                            Vec3 punch, float duration, int vibrato, float elasticity) {
    int n = SegmentCount(vibrato, duration);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // The first and last offsets stay zero, so the value starts from its base and returns to it.
    std::vector<Vec3> offsets(static_cast<size_t>(n) + 1, Vec3{});
    for (int i = 1; i < n; ++i) {
        float fade = static_cast<float>(n - i + 1) / static_cast<float>(n);
        // Odd points swing along the punch, even ones back against it. With n = 5 the factors are
        // 1, -0.8 * elasticity, 0.6, -0.4 * elasticity and finally 0. An elasticity of 0 returns
        // to the base between swings without passing it.
        offsets[static_cast<size_t>(i)] = i % 2 == 1 ? punch * fade : punch * (-fade * elasticity);
    }
    auto t = std::make_shared<OffsetPathTween>(std::move(getter), std::move(setter),
                                               std::move(offsets), duration);
    Register(t);
    // Set after Register, which would replace it with the default ease. Linear gives each segment
    // the same time.
    t->SetEase(Ease::Linear);
    return t;
}

// The whole path is drawn from `random` here and not while stepping, so loops and restarts repeat
// the same shake.
TweenPtr TweenEngine::Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                            float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut, Random& random) {
    int n = SegmentCount(vibrato, duration);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<Vec3> offsets(static_cast<size_t>(n) + 1, Vec3{});
    Vec3 dir = RandomDirection(random);
    for (int i = 1; i < n; ++i) {
        if (i > 1) {
            // Mostly back the other way, straying by up to `randomness` degrees.
            Vec3 axis = Vec3::Cross(dir, RandomDirection(random)).Normalized();
            // A usable axis has a squared length near 1. Less than 0.5 means the cross product
            // gave none, as with parallel directions, so up is tried next, and then right in case
            // dir itself points up or down.
            if (axis.SqrLength() < 0.5f) axis = Vec3::Cross(dir, Vec3::Up()).Normalized();
            if (axis.SqrLength() < 0.5f) axis = Vec3::Right();
            float angle = random.Range(-randomness, randomness);
            // The axis is perpendicular to dir, so the new direction strays from the exact reverse
            // by just `angle`. A randomness of 0 swings back and forth along one line; 180 allows
            // a turn all the way round.
            dir = Quat::AngleAxis(angle, axis) * (-dir);
        }
        // With n = 5 the fade runs 0.8, 0.6, 0.4, 0.2. Without fadeOut the strength holds until
        // the last segment, which still leads back to the base.
        float fade = fadeOut ? static_cast<float>(n - i) / static_cast<float>(n) : 1.0f;
        // Strength scales each axis separately, so an axis given 0 stays still.
        offsets[static_cast<size_t>(i)] = Vec3::Scale(dir, strength) * fade;
    }
    auto t = std::make_shared<OffsetPathTween>(std::move(getter), std::move(setter),
                                               std::move(offsets), duration);
    Register(t);
    t->SetEase(Ease::Linear);
    return t;
}

// ---- timelines ----

SequencePtr TweenEngine::Sequence() {
    // The namespace is needed because inside this class the name Sequence means the method.
    auto s = std::make_shared<platform::Sequence>();
    Register(s, false);
    return s;
}

// The wait and the call are entries of an ordinary sequence, so a plain Kill() on the returned
// handle before the time is up cancels the call.
SequencePtr TweenEngine::DelayedCall(float seconds, TweenCallback fn, bool realtime) {
    auto s = Sequence();
    s->AppendInterval(seconds)->AppendCallback(std::move(fn));
    s->SetUpdate(realtime);
    return s;
}

// ---- transform shortcuts ----

namespace {
// SetTarget returns a plain TweenPtr. Handing back the argument instead keeps its type, so callers
// can still chain Tweener methods such as SetFrom.
template <class P>
P Targeted(P tween, Transform& t) {
    tween->SetTarget(TransformOf(t));
    return tween;
}
}  // namespace

TweenerPtr<Vec3> TweenEngine::Move(Transform& t, Vec3 end, float duration) {
    // The accessors capture a bare pointer, which does not keep the transform alive; Tweener
    // checks the link before it reads at startup and before each write.
    Transform* p = &t;
    return Targeted(
        To<Vec3>([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration),
        t);
}

TweenerPtr<Vec3> TweenEngine::LocalMove(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Targeted(To<Vec3>([p] { return p->LocalPosition(); },
                             [p](Vec3 v) { p->SetLocalPosition(v); }, end, duration),
                    t);
}

namespace {
template <bool Local>
std::pair<std::function<float()>, std::function<void(float)>> AxisAccess(Transform* p, int axis) {
    auto get = [p, axis] { return (Local ? p->LocalPosition() : p->Position())[axis]; };
    auto set = [p, axis](float v) {
        // The full position is read afresh and one component replaced, so MoveX and MoveY can run
        // on the same transform without undoing each other.
        Vec3 pos = Local ? p->LocalPosition() : p->Position();
        pos[axis] = v;
        if (Local)
            p->SetLocalPosition(pos);
        else
            p->SetPosition(pos);
    };
    return {get, set};
}
std::pair<std::function<float()>, std::function<void(float)>> ScaleAccess(Transform* p, int axis) {
    return {[p, axis] { return p->LocalScale()[axis]; },
            [p, axis](float v) {
                // Reads the current scale at each write, for the same reason as AxisAccess.
                Vec3 s = p->LocalScale();
                s[axis] = v;
                p->SetLocalScale(s);
            }};
}
}  // namespace

TweenerPtr<float> TweenEngine::MoveX(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<false>(&t, 0);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::MoveY(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<false>(&t, 1);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::MoveZ(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<false>(&t, 2);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::LocalMoveX(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<true>(&t, 0);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::LocalMoveY(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<true>(&t, 1);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::LocalMoveZ(Transform& t, float end, float duration) {
    auto [g, s] = AxisAccess<true>(&t, 2);
    return Targeted(To<float>(g, s, end, duration), t);
}

// Returns the base type because the mode decides whether the tween runs over a Quat or over a Vec3
// of Euler angles.
TweenPtr TweenEngine::Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    Transform* p = &t;
    return Targeted(ToRotation([p] { return p->Rotation(); }, [p](Quat q) { p->SetRotation(q); },
                               endEuler, duration, mode),
                    t);
}

TweenPtr TweenEngine::LocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    Transform* p = &t;
    return Targeted(ToRotation([p] { return p->LocalRotation(); },
                               [p](Quat q) { p->SetLocalRotation(q); }, endEuler, duration, mode),
                    t);
}

TweenerPtr<Quat> TweenEngine::RotateQuaternion(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Targeted(ToQuaternion([p] { return p->Rotation(); }, [p](Quat q) { p->SetRotation(q); },
                                 end, duration),
                    t);
}

TweenerPtr<Quat> TweenEngine::LocalRotateQuaternion(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Targeted(ToQuaternion([p] { return p->LocalRotation(); },
                                 [p](Quat q) { p->SetLocalRotation(q); }, end, duration),
                    t);
}

TweenerPtr<Vec3> TweenEngine::Scale(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Targeted(To<Vec3>([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); },
                             end, duration),
                    t);
}

// Each axis travels from its own start to the shared end: a scale of (1, 2, 4) sent to 2 grows in
// x, holds y and shrinks in z.
TweenerPtr<Vec3> TweenEngine::Scale(Transform& t, float uniformEnd, float duration) {
    return Scale(t, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

TweenerPtr<float> TweenEngine::ScaleX(Transform& t, float end, float duration) {
    auto [g, s] = ScaleAccess(&t, 0);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::ScaleY(Transform& t, float end, float duration) {
    auto [g, s] = ScaleAccess(&t, 1);
    return Targeted(To<float>(g, s, end, duration), t);
}
TweenerPtr<float> TweenEngine::ScaleZ(Transform& t, float end, float duration) {
    auto [g, s] = ScaleAccess(&t, 2);
    return Targeted(To<float>(g, s, end, duration), t);
}

// Works on the local position, so the punch is measured in the parent's space and follows the
// parent if it moves.
TweenPtr TweenEngine::PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato,
                                    float elasticity) {
    Transform* p = &t;
    return Targeted(
        Punch([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, punch,
              duration, vibrato, elasticity),
        t);
}

// The punch is added to the scale, not multiplied: 0.2 on a scale of 2 peaks at 2.2.
TweenPtr TweenEngine::PunchScale(Transform& t, Vec3 punch, float duration, int vibrato,
                                 float elasticity) {
    Transform* p = &t;
    return Targeted(Punch([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); },
                          punch, duration, vibrato, elasticity),
                    t);
}

// The punch is in degrees, added to each local Euler angle found at start.
TweenPtr TweenEngine::PunchRotation(Transform& t, Vec3 punch, float duration, int vibrato,
                                    float elasticity) {
    Transform* p = &t;
    return Targeted(
        Punch([p] { return p->LocalEulerAngles(); }, [p](Vec3 v) { p->SetLocalEulerAngles(v); },
              punch, duration, vibrato, elasticity),
        t);
}

TweenPtr TweenEngine::ShakePosition(Transform& t, float duration, float strength, int vibrato,
                                    float randomness, bool fadeOut) {
    return ShakePosition(t, duration, Vec3{strength, strength, strength}, vibrato, randomness,
                         fadeOut);
}

// Random numbers come from the world of the transform's game object, so making a shake advances
// the generator that world's other users share.
TweenPtr TweenEngine::ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato,
                                    float randomness, bool fadeOut) {
    Transform* p = &t;
    return Targeted(
        Shake([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, duration,
              strength, vibrato, randomness, fadeOut, t.gameObject().world().random()),
        t);
}

TweenPtr TweenEngine::ShakeScale(Transform& t, float duration, float strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vec3{strength, strength, strength}, vibrato, randomness,
                      fadeOut);
}

TweenPtr TweenEngine::ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato,
                                 float randomness, bool fadeOut) {
    Transform* p = &t;
    return Targeted(
        Shake([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, duration,
              strength, vibrato, randomness, fadeOut, t.gameObject().world().random()),
        t);
}

// Strength is in degrees per Euler axis: {0, 0, 15} shakes about z alone, by at most 15 degrees
// either way.
TweenPtr TweenEngine::ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato,
                                    float randomness, bool fadeOut) {
    Transform* p = &t;
    return Targeted(
        Shake([p] { return p->LocalEulerAngles(); }, [p](Vec3 v) { p->SetLocalEulerAngles(v); },
              duration, strength, vibrato, randomness, fadeOut, t.gameObject().world().random()),
        t);
}

// ---- control by target ----

namespace {
// Gathers matches before acting, because callbacks run by f may make tweens and so change pending_
// during the search; the copied pointers also keep each match alive. The result counts matches,
// including those f left unchanged, such as tweens already paused.
template <class F>
int ForTarget(const std::vector<TweenPtr>& a, const std::vector<TweenPtr>& b, const void* target,
              F&& f) {
    // Tweens without a target hold null, so a null key would otherwise match them.
    if (!target) return 0;
    std::vector<TweenPtr> hits;
    for (auto* list : {&a, &b})
        for (auto& t : *list)
            if (t->IsActive() && !t->IsNested() && t->Target() == target) hits.push_back(t);
    for (auto& t : hits) f(*t);
    return static_cast<int>(hits.size());
}
}  // namespace

int TweenEngine::KillTarget(const void* target, bool complete) {
    return ForTarget(tweens_, pending_, target, [complete](Tween& t) { t.Kill(complete); });
}

int TweenEngine::CompleteTarget(const void* target) {
    return ForTarget(tweens_, pending_, target, [](Tween& t) { t.Complete(); });
}

int TweenEngine::PauseTarget(const void* target) {
    return ForTarget(tweens_, pending_, target, [](Tween& t) { t.Pause(); });
}

int TweenEngine::PlayTarget(const void* target) {
    return ForTarget(tweens_, pending_, target, [](Tween& t) { t.Play(); });
}

// Paused and still delayed tweens count as tweening. One that has completed but is kept because
// auto-kill is off does not, although it is still active.
bool TweenEngine::IsTweening(const void* target) const {
    if (!target) return false;
    for (auto* list : {&tweens_, &pending_})
        for (auto& t : *list)
            if (t->IsActive() && !t->IsNested() && t->Target() == target && !t->IsComplete())
                return true;
    return false;
}

int TweenEngine::KillAll(bool complete) {
    // Works on a snapshot, so tweens made by callbacks during the kills are left running.
    std::vector<TweenPtr> all;
    for (auto* list : {&tweens_, &pending_})
        for (auto& t : *list)
            if (t->IsActive() && !t->IsNested()) all.push_back(t);
    for (auto& t : all) t->Kill(complete);
    return static_cast<int>(all.size());
}

// A sequence counts as one whatever it contains, and finished tweens kept without auto-kill are
// included.
size_t TweenEngine::ActiveCount() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &pending_})
        for (auto& t : *list)
            if (t->IsActive() && !t->IsNested()) ++n;
    return n;
}

// ---- stepping ----

void TweenEngine::Step(UpdateType type, float deltaTime, float unscaledDeltaTime) {
    // A callback that steps the engine again returns here; otherwise the inner call would compact
    // tweens_ while the outer loop is indexing it.
    if (stepping_) return;
    stepping_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenPtr t = tweens_[i];  // callbacks may drop every other reference
        // Checked just before each advance, since an earlier callback in this pass may have killed
        // this tween or put it in a sequence, which then drives it.
        if (t->killed_ || t->parent_ || t->updateType_ != type) continue;
        if (!t->IsLinkAlive()) {
            t->MarkKilled(false);
            continue;
        }
        // The tween's own scale applies to either clock. At a world scale of 0.5 and 0.02 s of
        // real time, a realtime tween with scale 2 advances 0.04 s, a game time one 0.02 s.
        float dt = (t->realtime_ ? unscaledDeltaTime : deltaTime) * t->timeScale_;
        t->Advance(dt);
    }
    // Removal waits until the loop is over so that its indexes stay valid. Nested tweens leave as
    // well, since their sequence owns them.
    std::erase_if(tweens_, [](const TweenPtr& t) { return t->killed_ || t->parent_; });
    // Tweens made since the last step join now, so they advance from the next one.
    for (auto& t : pending_)
        if (!t->killed_ && !t->parent_) tweens_.push_back(t);
    pending_.clear();
    stepping_ = false;
}

void TweenEngine::FixedStep(World& world, float dt) {
    float scale = world.time().timeScale;
    // dt is game time, so dividing by the scale gives the real time a step covers: 0.02 s at scale
    // 0.5 is 0.04 s. At scale 0 the division is avoided and the fixed step length is used.
    Step(UpdateType::Fixed, dt, scale > 0 ? dt / scale : world.time().fixedDeltaTime);
}

void TweenEngine::Update(World& world) {
    Step(UpdateType::Normal, world.time().deltaTime, world.time().unscaledDeltaTime);
}

// Uses the same frame deltas as Update, so late tweens keep pace with normal ones.
void TweenEngine::LateUpdate(World& world) {
    Step(UpdateType::Late, world.time().deltaTime, world.time().unscaledDeltaTime);
}

}  // namespace platform
