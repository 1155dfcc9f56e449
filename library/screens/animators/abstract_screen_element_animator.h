#pragma once
// Brings a screen element into its shown or hidden pose, at once or through one tween.

#include <memory>

#include "platform/async/promise.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform {
class RectTransform;
}

namespace corvane::screens {

class ScreenElementController;
class AbstractIdleAnimation;

enum class IdleAnimationTypes { None = 0, Scale = 1 };

class AbstractScreenElementAnimator : public platform::Component {
public:
    // A pending toggle whose tween is cancelled is abandoned and never resolves.
    platform::Promise<> Toggle(bool toggle, bool instantly, float playbackSpeed);
    void Initialize();
    // Resolves the pending toggle.
    void Finish();
    float RealAnimationDuration() const;
    ScreenElementController* GetScreenElementController() const;
    platform::RectTransform* RectTransform() const;

    virtual bool OverridesAnimationDuration() const { return false; }
    virtual void OnConstructed() {}
    virtual void OnInitialize();
    virtual void Cancel() {}
    virtual void Show(bool instantly) = 0;
    virtual void Hide(bool instantly) = 0;

    // Authored.
    IdleAnimationTypes idleAnimationType = IdleAnimationTypes::None;
    AbstractIdleAnimation* idleAnimation = nullptr;

protected:
    float playbackSpeed_ = 1;
    std::shared_ptr<platform::Deferred<>> promise_;
    bool initialized_ = false;

private:
    mutable ScreenElementController* element_ = nullptr;
    mutable platform::RectTransform* rect_ = nullptr;
};

// Animators that run exactly one tween per toggle.
class AbstractBasicTweenScreenElementAnimator : public AbstractScreenElementAnimator {
public:
    void Cancel() override;
    platform::tween::Tween* Tween() const { return tween_.Get(); }
    // The tween's completion finishes the toggle; it runs on real time unless the element is scaled.
    void SetTween(platform::tween::TweenHandle tween);

protected:
    platform::tween::TweenHandle tween_;
};

}  // namespace corvane::screens
