#pragma once
// Brings a screen element into its shown or hidden pose, at once or through one tween.

#include <memory>

#include "platform/async/promise.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"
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
    static void Describe(platform::Fields<AbstractScreenElementAnimator> f);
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
    platform::Promise<> promise_;
    bool initialized_ = false;

private:
    mutable ScreenElementController* element_ = nullptr;
    mutable platform::RectTransform* rect_ = nullptr;
};

// Animators that run exactly one tween per toggle.
class AbstractBasicTweenScreenElementAnimator : public AbstractScreenElementAnimator {
public:
    void Cancel() override;
    platform::TweenPtr GetTween() const { return tween_; }
    // The tween's completion finishes the toggle; it runs on real time unless the element is
    // scaled.
    void SetTween(platform::TweenPtr tween);

protected:
    platform::TweenPtr tween_;
};

// The show and hide eases of an animator that has them, by name ("OutBack").
template <class T>
void DescribeEases(platform::Fields<T> f) {
    f.Named("easeShow", &T::easeShow, "ease name", platform::EaseFromName, platform::EaseName);
    f.Named("easeHide", &T::easeHide, "ease name", platform::EaseFromName, platform::EaseName);
}

}  // namespace corvane::screens
