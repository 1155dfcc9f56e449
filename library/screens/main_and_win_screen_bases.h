#pragma once
// The library's minimal main and win screens: a play button that try-fires PlaySignal-like flow
// signals through the hub. The game's screens build on the main base; its win screen does not.

#include "library/screens/screen_controller.h"

namespace platform {
class Button;
}

namespace corvane::screens {

class AbstractMainScreenController : public ScreenController {
public:
    void Start() override;
    platform::Button* playButton = nullptr;             // authored
    platform::GameObject* levelIncreaseView = nullptr;  // authored; one of the screen's elements

protected:
    // Added as the play button's click handler.
    virtual void OnPlayClicked() = 0;
    virtual void OnStart() {}
};

class AbstractWinScreenController : public ScreenController {
public:
    void Start() override;
    platform::Button* nextButton = nullptr;  // authored

protected:
    virtual void OnNextClicked() = 0;
};

}  // namespace corvane::screens
