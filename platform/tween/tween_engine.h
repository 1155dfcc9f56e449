#pragma once
// The tween engine: a world system that makes and steps every tween.
//
//   auto& tweens = world.GetSystem<TweenEngine>();
//   tweens.Scale(transform, 2.0f, 0.3f)->SetEase(Ease::OutBack)->SetUpdate(true);
//   auto seq = tweens.Sequence();
//   seq->Append(tweens.Move(t, {0, 1, 0}, 1))->AppendInterval(0.5f)->AppendCallback([] {...});
//
// Shortcuts on a Transform use the transform as their target (KillTarget(&transform)) and end
// with its object. Tweens of other things should SetTarget the component they animate, which
// also links them to its life, so a destroyed component's tweens stop before touching it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace platform {

class TweenEngine final : public System {
public:
    TweenEngine() = default;
    ~TweenEngine() override;

    // ---- defaults for new tweens ----
    Ease defaultEase = Ease::OutQuad;
    LoopType defaultLoopType = LoopType::Restart;
    bool defaultAutoKill = true;

    // ---- generic tweens ----
    template <class T>
    TweenerPtr<T> To(std::function<T()> getter, std::function<void(T)> setter, T endValue,
                     float duration) {
        auto t =
            std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), endValue, duration);
        Register(t);
        return t;
    }
    // From `from` (applied at once) to `to`.
    template <class T>
    TweenerPtr<T> FromTo(std::function<T()> getter, std::function<void(T)> setter, T from, T to,
                         float duration) {
        auto t = To<T>(std::move(getter), std::move(setter), to, duration);
        t->SetFrom(from);
        return t;
    }
    // A rotation kept as a quaternion, tweened through Euler angles (Shortest / Beyond360) or by
    // slerp. The Euler kinds hand back a Tweener<Vec3>, the slerp kind a Tweener<Quat>.
    TweenPtr ToRotation(std::function<Quat()> getter, std::function<void(Quat)> setter,
                        Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    TweenerPtr<Vec3> ToEuler(std::function<Quat()> getter, std::function<void(Quat)> setter,
                             Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    TweenerPtr<Quat> ToQuaternion(std::function<Quat()> getter, std::function<void(Quat)> setter,
                                  Quat endValue, float duration);
    // A virtual float from `from` to `to`, reported to onValue each step.
    TweenerPtr<float> Value(float from, float to, float duration,
                            std::function<void(float)> onValue);
    // A colour's alpha through a colour getter/setter (red, green and blue stay as they are).
    TweenerPtr<float> Fade(std::function<Color()> getter, std::function<void(Color)> setter,
                           float endAlpha, float duration);
    TweenerPtr<Color> ToColor(std::function<Color()> getter, std::function<void(Color)> setter,
                              Color endValue, float duration) {
        return To<Color>(std::move(getter), std::move(setter), endValue, duration);
    }

    // Punch: a vibration towards `punch` and back that ends at the start value. elasticity 0..1:
    // how far each swing goes back past the start.
    TweenPtr Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                   float duration, int vibrato = 10, float elasticity = 1);
    // Shake: random offsets up to `strength` per axis that end at the start value; vibrato is
    // shakes per second, randomness (0..180 degrees) how far each direction strays from the
    // reverse of the previous one; fadeOut shrinks them to zero. Drawn from `random`.
    TweenPtr Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration,
                   Vec3 strength, int vibrato, float randomness, bool fadeOut, Random& random);

    // ---- timelines ----
    SequencePtr Sequence();
    // Calls fn after `seconds` (a sequence of one interval and a callback).
    SequencePtr DelayedCall(float seconds, TweenCallback fn, bool realtime = false);

    // ---- transform shortcuts (target: &transform) ----
    TweenerPtr<Vec3> Move(Transform& t, Vec3 end, float duration);
    TweenerPtr<Vec3> LocalMove(Transform& t, Vec3 end, float duration);
    TweenerPtr<float> MoveX(Transform& t, float end, float duration);
    TweenerPtr<float> MoveY(Transform& t, float end, float duration);
    TweenerPtr<float> MoveZ(Transform& t, float end, float duration);
    TweenerPtr<float> LocalMoveX(Transform& t, float end, float duration);
    TweenerPtr<float> LocalMoveY(Transform& t, float end, float duration);
    TweenerPtr<float> LocalMoveZ(Transform& t, float end, float duration);
    // World rotation to Euler angles.
    TweenPtr Rotate(Transform& t, Vec3 endEuler, float duration,
                    RotateMode mode = RotateMode::Shortest);
    TweenPtr LocalRotate(Transform& t, Vec3 endEuler, float duration,
                         RotateMode mode = RotateMode::Shortest);
    TweenerPtr<Quat> RotateQuaternion(Transform& t, Quat end, float duration);
    TweenerPtr<Quat> LocalRotateQuaternion(Transform& t, Quat end, float duration);
    TweenerPtr<Vec3> Scale(Transform& t, Vec3 end, float duration);
    TweenerPtr<Vec3> Scale(Transform& t, float uniformEnd, float duration);
    TweenerPtr<float> ScaleX(Transform& t, float end, float duration);
    TweenerPtr<float> ScaleY(Transform& t, float end, float duration);
    TweenerPtr<float> ScaleZ(Transform& t, float end, float duration);
    // Punches and shakes of the local position, local scale or local Euler angles.
    TweenPtr PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                           float elasticity = 1);
    TweenPtr PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                        float elasticity = 1);
    TweenPtr PunchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                           float elasticity = 1);
    TweenPtr ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);
    TweenPtr ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);
    TweenPtr ShakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    TweenPtr ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    TweenPtr ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);

    // ---- control by target ----
    // Top-level tweens and sequences whose target is `target`; returns how many were killed.
    int KillTarget(const void* target, bool complete = false);
    int CompleteTarget(const void* target);
    int PauseTarget(const void* target);
    int PlayTarget(const void* target);
    bool IsTweening(const void* target) const;
    int KillAll(bool complete = false);
    // Running top-level tweens (nested ones count with their sequence).
    size_t ActiveCount() const;

    // ---- stepping ----
    // Advances every top-level tween of `type` by game time `deltaTime` (or `unscaledDeltaTime`
    // for real-time tweens). The world hooks below call it; tests may call it directly.
    void Step(UpdateType type, float deltaTime, float unscaledDeltaTime);

    int Order() const override { return 100; }
    void FixedStep(World& world, float dt) override;
    void Update(World& world) override;
    void LateUpdate(World& world) override;

private:
    void Register(const TweenPtr& tween, bool useDefaultEase = true);

    std::vector<TweenPtr> tweens_;   // top-level tweens, in creation order
    std::vector<TweenPtr> pending_;  // created since the last step began
    bool stepping_ = false;
};

}  // namespace platform
