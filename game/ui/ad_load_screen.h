#pragma once
// The overlay raised while an ad is being fetched. Its show, hide and "Video unavailable"
// animations are authored; each reports its end through the relay, and the overlay counts as
// animating until the one it started has reported.

#include <string>

#include "library/events/event.h"
#include "library/screens/screen_controller.h"

namespace platform {
class Text;
class CanvasGroup;
}  // namespace platform

namespace stumbrix {

// Sits on the animated object; the animations call OnAnimationFinish at their ends.
class AdLoadAnimationRelay : public platform::Component {
public:
    corvane::Event<> AnimationFinish;
    void OnAnimationFinish() { AnimationFinish.Raise(); }
};

// The overlay's animation states, driven by the bools "show" and "unavailable": enabling the
// object plays the show animation from the start with both at their defaults; "show" false plays
// the hide; "unavailable" true plays the message. Each end is reported to the relay.
class AdLoadAnimator : public platform::Component {
public:
    static void Describe(platform::Fields<AdLoadAnimator> f);
    float showDuration = 0.25f;
    float hideDuration = 0.2f;
    float unavailableDuration = 1.2f;
    float spinSpeed = 300;                          // degrees per second
    platform::CanvasGroup* group = nullptr;         // faded in and out
    platform::GameObject* spinner = nullptr;        // turns while loading
    platform::GameObject* messageObject = nullptr;  // shown with the message

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void OnEnable() override;
    void Update() override;

    enum class State { Showing, Shown, Unavailable, UnavailableShown, Hiding, Hidden };
    State CurrentState() const { return state_; }

private:
    void Enter(State state);
    void Report();
    bool show_ = true;
    bool unavailable_ = false;
    State state_ = State::Hidden;
    float time_ = 0;
};

class AdLoadScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<AdLoadScreenController> f);
    platform::Text* message = nullptr;
    AdLoadAnimationRelay* relay = nullptr;
    AdLoadAnimator* animator = nullptr;

    void Start() override;
    // Shown and not yet told that its latest animation ended.
    bool IsAnimating() const override;
    void ShowVideoUnavailable();
    bool AnimationFinished() const { return animationFinished_; }

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;

private:
    bool animationFinished_ = false;
};

}  // namespace stumbrix
