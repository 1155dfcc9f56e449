#pragma once
// A screen: a UI panel whose animated parts (ScreenElementController) show one after another.
// Toggle returns a promise that resolves once the elements are in place and the screen's own
// post-toggle step (which may wait for the player) is over. A toggle while animating is refused.

#include <functional>
#include <string>
#include <vector>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace platform {
class Image;
}

namespace corvane::screens {

class ScreenElementController;

using ToggleDelegate = std::function<void(bool toggle, bool instantly)>;

class ScreenController : public platform::Component {
public:
    static void Describe(platform::Fields<ScreenController> f);
    // Shows (toggle true) or hides the screen. instantly skips animation, delays and blocking
    // waits; playbackSpeed divides every animation and block duration.
    platform::Promise<> Toggle(bool toggle, bool instantly = false, float playbackSpeed = 1.0f);

    bool IsShowing() const { return showing_; }
    virtual bool IsAnimating() const { return animating_; }
    bool IsActive() const { return isActive_; }
    void SetIsActive(bool active) { isActive_ = active; }

    // True when no blocker exists yet or the blocker is disabled.
    bool IsInteractable() const;
    // Lifts (true) or raises (false) the full-screen input blocker.
    void ToggleInteractable(bool toggle);

    void Register(ScreenElementController* element, bool doRegister);
    const std::vector<ScreenElementController*>& Elements() const {
        return screenElementControllers;
    }
    // Re-collects the elements below this screen (not those of nested screens), in hierarchy order.
    void CollectElements();

    // Run when the container wires the screen: an object authored active counts as shown.
    void Initialize();
    // Holds while the screen animates, for routines that wait across frames.
    std::function<bool()> WaitForCompletion() const;

    int AddPreToggle(ToggleDelegate handler);
    void RemovePreToggle(int id);
    int AddPostToggle(ToggleDelegate handler);
    void RemovePostToggle(int id);

    void Inject(platform::di::Container& container) override;

    // Authored.
    std::vector<ScreenElementController*> screenElementControllers;
    bool hideInReverseOrder = true;
    bool blockInputWhileAnimating = true;

protected:
    virtual platform::Promise<> OnPreToggle(bool toggle, bool instantly);
    virtual platform::Promise<> OnPostToggle(bool toggle, bool instantly);

private:
    platform::Promise<> Show(bool instantly, float playbackSpeed);
    platform::Promise<> Hide(bool instantly, float playbackSpeed);

    bool isActive_ = true;
    bool showing_ = false;
    bool animating_ = false;
    bool initialized_ = false;
    platform::GameObject* blocker_ = nullptr;
    std::vector<std::pair<int, ToggleDelegate>> preToggle_, postToggle_;
    int nextHandler_ = 1;
};

// A shown screen that can be hidden for a while under nested requests.
class HidableScreenController : public ScreenController {
public:
    platform::Promise<> TryHide();
    platform::Promise<> TryUnhide();
    bool IsHidden() const { return isHidden_; }
    int HideSemaphore() const { return hideSemaphore_; }

private:
    int hideSemaphore_ = 0;
    bool isHidden_ = false;
};

}  // namespace corvane::screens
