/*
 * Starts and stops a looping scale pulse. The base class turns Toggle calls into OnStart and
 * OnReset when the playing state changes, and the scale version answers by creating or killing its
 * tween. The scale recorded at initialization is the rest pose that the pulse is measured from and
 * a reset returns to.
 */
#include "library/screens/animators/idle_animations.h"

#include "library/screens/screen_element_controller.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"

namespace corvane::screens {

void AbstractIdleAnimation::Initialize() {
    if (isInitialized_) return;
    isInitialized_ = true;
    element_ = gameObject().GetComponent<ScreenElementController>();
    OnInitialize();
}

void AbstractIdleAnimation::Toggle(bool toggle) {
    Initialize();
    bool wanted = toggle && isEnabled;
    // Repeated calls leave a running loop untouched; with isEnabled false, even Toggle(true) stops
    // it.
    if (wanted == isPlaying_) return;
    isPlaying_ = wanted;
    if (wanted)
        OnStart();
    else
        OnReset();
}

void AbstractIdleAnimation::Restart() {
    if (!isPlaying_) return;
    OnReset();
    OnStart();
}

void ScaleIdleAnimation::OnInitialize() {
    defaultScale = transform().LocalScale();
}

void ScaleIdleAnimation::OnStart() {
    auto& engine = world().GetSystem<platform::TweenEngine>();
    tween_ = engine.Scale(transform(), defaultScale * sizeMultiplier, duration);
    tween_->SetLoops(-1, platform::LoopType::Yoyo);
    tween_->SetEase(engine.defaultEase);
    ScreenElementController* element = GetScreenElementController();
    tween_->SetUpdate(element ? !element->ScaledTime() : false);
    tween_->SetLink(LifeToken());
}

void ScaleIdleAnimation::OnReset() {
    if (tween_) tween_->Kill(false);
    tween_.reset();
    // Killing the tween can leave the scale mid-pulse; without this, Restart would pulse from
    // there.
    transform().SetLocalScale(defaultScale);
}

void ScaleIdleAnimation::Describe(platform::Fields<ScaleIdleAnimation> f) {
    f.Field("sizeMultiplier", &ScaleIdleAnimation::sizeMultiplier);
    f.Field("duration", &ScaleIdleAnimation::duration);
    f.Field("isEnabled", &ScaleIdleAnimation::isEnabled);
}

}  // namespace corvane::screens
