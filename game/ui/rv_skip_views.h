#pragma once
// The skip offer's UI: the small button on the gameplay screen, in a minimized form after the
// first failures and an extended one after many, and the confirmation screen that plays the video.

#include <string>

#include "library/screens/screen_controller.h"
#include "library/screens/screen_element_controller.h"

namespace platform {
class Button;
}

namespace stumbrix {

class RvSkipController;

// The button's two poses, driven by the bools "minimized" and "extended" like an animation
// state machine: each activates its authored object, neither leaves both hidden.
class RvSkipAnimator : public platform::Component {
public:
    static void Describe(platform::Fields<RvSkipAnimator> f);
    platform::GameObject* minimizedObject = nullptr;
    platform::GameObject* extendedObject = nullptr;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    // Back to the initial state, every parameter at its default.
    void ResetState();

private:
    void Apply();
    bool minimized_ = false;
    bool extended_ = false;
};

class RvSkipView : public corvane::screens::ScreenElementController {
public:
    static void Describe(platform::Fields<RvSkipView> f);
    platform::Button* button = nullptr;          // the minimized form
    platform::Button* extendedButton = nullptr;  // the extended form; opens the same offer
    RvSkipAnimator* animator = nullptr;
    // The button of the form now shown, or null.
    platform::Button* ShownButton() const;

    void Inject(platform::di::Container& container) override;
    void Start() override;
    // At every level start: shows the form the try count asks for, or hides the button.
    void UpdateView();

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;

private:
    int RefreshPose();
    platform::di::Container* container_ = nullptr;
    RvSkipController* rvSkipController_ = nullptr;
    uint64_t changeSubscription_ = 0;
    bool subscribed_ = false;
};

class RvSkipScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<RvSkipScreenController> f);
    platform::Button* rvButton = nullptr;
    platform::Button* rejectButton = nullptr;

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Watch();

private:
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
