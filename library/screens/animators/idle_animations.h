/*
 * Defines the start and stop contract of idle loops and a scale pulse built on it. Toggle
 * initializes on demand and drives the protected hooks, so subclasses supply only the motion and
 * its undoing.
 */
#pragma once
// Loops that run while an element is shown (a pulse on a button).

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace corvane::screens {

class ScreenElementController;

class AbstractIdleAnimation : public platform::Component {
public:
    void Initialize();
    void Toggle(bool toggle);
    bool Enabled() const { return isEnabled; }
    // Takes effect at the next Toggle; a loop already playing continues until then.
    void SetEnabledFlag(bool enabled) { isEnabled = enabled; }
    bool IsPlaying() const { return isPlaying_; }
    // Authored values changed while running: restart.
    void Restart();
    ScreenElementController* GetScreenElementController() const { return element_; }

    bool isEnabled = true;

protected:
    virtual void OnInitialize() {}
    virtual void OnStart() = 0;
    virtual void OnReset() = 0;

private:
    bool isPlaying_ = false;
    bool isInitialized_ = false;
    ScreenElementController* element_ = nullptr;
};

class ScaleIdleAnimation : public AbstractIdleAnimation {
public:
    static void Describe(platform::Fields<ScaleIdleAnimation> f);
    // With a resting scale of 2, the default pulse runs between 2 and 3.
    float sizeMultiplier = 1.5f;
    float duration = 0.5f;
    // Replaced at initialization by the object's own local scale.
    platform::Vec3 defaultScale{1, 1, 1};

protected:
    void OnInitialize() override;
    void OnStart() override;
    void OnReset() override;

private:
    platform::TweenPtr tween_;
};

}  // namespace corvane::screens
