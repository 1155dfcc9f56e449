#pragma once
// Plays a ScaledAnimationCurve over time and reports its value each advance. Play reports the
// start value at once; the last tick reports the end value and is followed by Finish, the first
// time the played time is past the curve's x.

#include "library/curves/scaled_animation_curve.h"
#include "library/events/event.h"
#include "platform/core/object.h"

namespace platform {
class World;
class Transform;
}  // namespace platform

namespace corvane::curves {

class AnimationCurvePlayer : public platform::Component {
public:
    enum class Modes { Scaled = 0, Unscaled = 1, Fixed = 2 };

    const corvane::curves::ScaledAnimationCurve& ScaledAnimationCurve() const { return curve_; }
    void SetScaledAnimationCurve(corvane::curves::ScaledAnimationCurve curve) {
        curve_ = std::move(curve);
    }
    Modes Mode() const { return mode_; }
    void SetMode(Modes mode) { mode_ = mode; }
    bool IsPlaying() const { return isPlaying_; }
    float Time() const { return time_; }

    // Raised with the curve's value at each advance.
    Event<float> Tick;
    Event<> Finish;

    void Play();
    // Ends playing without Finish.
    void Stop();
    // One step of d seconds, as the frame or the physics step makes it.
    void Advance(float d);

    void Update() override;
    void FixedUpdate() override;

    // A new player on a new object, with its curve and mode set.
    struct Factory {
        static AnimationCurvePlayer* Create(platform::World& world,
                                            corvane::curves::ScaledAnimationCurve curve, Modes mode,
                                            platform::Transform* parent = nullptr);
    };

private:
    corvane::curves::ScaledAnimationCurve curve_;
    Modes mode_ = Modes::Scaled;
    bool isPlaying_ = false;
    float time_ = 0;
};

}  // namespace corvane::curves
