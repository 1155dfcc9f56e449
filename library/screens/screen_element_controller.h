#pragma once
// One animated part of a screen, moved, scaled or faded by exactly one animator on its object.

#include <string>

#include "library/screens/animator_type.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane::screens {

class AbstractScreenElementAnimator;
class ScreenController;

class ScreenElementController : public platform::Component {
public:
    static void Describe(platform::Fields<ScreenElementController> f);
    ~ScreenElementController() override;
    platform::Promise<> Toggle(bool toggle, bool instantly = false, float playbackSpeed = 1.0f);

    bool IsAnimating() const { return isAnimating_; }
    bool IsActive() const { return isActive_; }
    void SetIsActive(bool active) { isActive_ = active; }
    float AnimationDuration() const { return animationDuration; }
    bool ScaledTime() const { return scaledTime; }
    bool EnableInteractions() const { return enableInteractions; }
    AbstractScreenElementAnimator* Animator() const;

    // Registers with (or leaves) the nearest ancestor screen, inactive ones included.
    void ToggleRegistration(bool doRegister);
    // The authoring reset: default durations and a scale animator, then registration.
    void Reset();

    void OnDestroy() override;

    // Authored.
    float animationDuration = 0;
    AnimatorType animatorType;
    AbstractScreenElementAnimator* screenElementAnimator = nullptr;
    bool blocksCompletely = true;
    float blockDuration = 1;
    bool scaledTime = true;
    bool hasDelay = false;
    float delayShow = 0;
    float delayHide = 0;
    bool enableInteractions = false;

protected:
    virtual platform::Promise<> OnPreToggle(bool toggle, bool instantly);
    virtual platform::Promise<> OnPostToggle(bool toggle, bool instantly);

private:
    friend class ScreenController;
    bool isAnimating_ = false;
    bool isActive_ = true;
    // The screen whose list holds this element.
    platform::Ref<ScreenController> registeredWith_;
};

// For elements a screen may leave unauthored: a missing one counts as shown or hidden at once.
// Showing makes the element active first, so an inactive one can animate in.
platform::Promise<> ShowElement(ScreenElementController* element, bool instantly);
platform::Promise<> HideElement(ScreenElementController* element, bool instantly);

}  // namespace corvane::screens
