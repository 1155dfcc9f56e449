#pragma once
// Small reusable views: the level-number element with its level-up animation, exclamation
// badges, a fading overlay, particle control, rotating and camera-facing objects, and button
// press feedback.
//
// Scene fields:
//   {"type": "LevelIncreaseView", "levelText": "path"}      (plus the ScreenElementController's)
//   {"type": "ExclamationView"} / {"type": "ExclamationMarkView", "show": false}
//   {"type": "FadeView"}   (on an object with an Image)
//   {"type": "ParticleSystemView", "destroyAfterPlayOnAwake": true}
//   {"type": "RotationView", "speed": 90, "axis": [0, 1, 0], "useLocalAxis": true,
//    "scaledTime": true}
//   {"type": "BillboardView", "useCamera": true, "lookAtTarget": "path", "invert": false}
//   {"type": "ResponsiveButton", "playScaleAnimation": true}
//   {"type": "ScaleInAnimation", "startScale": 0, "endScale": 1, "duration": 0.3}
//   {"type": "RenderBoundsView", "color": "#FF0000"}

#include <optional>
#include <string>
#include <vector>

#include "library/feedback/feedback_object.h"
#include "library/screens/screen_element_controller.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform {
class Text;
class Image;
class ParticleSystem;
}  // namespace platform

namespace corvane::views {

// A screen element whose text changes with a shrink, a bouncing grow and a heavy haptic.
class AbstractIncreaseView : public screens::ScreenElementController,
                             public feedback::IFeedbackObject {
public:
    static void Describe(platform::Fields<AbstractIncreaseView> f);
    void Inject(platform::di::Container& container) override;
    // About 1.7 seconds on game time.
    platform::Promise<> Play();

    platform::Text* levelText = nullptr;  // authored

protected:
    virtual std::string GetCurrentText() const = 0;
    virtual std::string GetUpdatedText() const = 0;
    platform::di::Container* Container() const { return container_; }

private:
    platform::di::Container* container_ = nullptr;
};

class AbstractLevelIncreaseView : public AbstractIncreaseView {
public:
    // Nothing in the game sets it: the main screen shows the number without the animation.
    bool ShowLevelIncreased = false;

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;
};

// The main screen's level number, from the level management's progression.
class LevelIncreaseView : public AbstractLevelIncreaseView {
protected:
    virtual int LevelProgression() const;
    std::string GetCurrentText() const override;
    std::string GetUpdatedText() const override;
};

class ExclamationView : public platform::Component {
public:
    void Awake() override;
    void ToggleShow(bool show, bool instantly);
    bool IsShowing() const { return isShowing_; }

protected:
    void Show(bool instantly);
    void Hide(bool instantly);

private:
    void Pulse();
    platform::Vec3 defaultScale_{1, 1, 1};
    platform::TweenPtr tween_;
    bool isShowing_ = false;
};

// The same badge driven by a property, compared every frame.
class ExclamationMarkView : public ExclamationView {
public:
    void Update() override;
    bool show = false;
};

class FadeView : public platform::Component {
public:
    void Fade(bool fade, float duration);
    bool IsFaded() const { return fade_; }

private:
    platform::Image* image_ = nullptr;
    float fadeAlpha_ = 1;
    bool fade_ = false;
};

class ParticleSystemView : public platform::Component {
public:
    void Start() override;
    void Play();
    void Stop();
    void ToggleEmissions(bool enabled);
    void PlayAndDestroySmoothly();
    void StopAndDestroySmoothly();

    bool destroyAfterPlayOnAwake = true;  // authored

private:
    const std::vector<platform::ParticleSystem*>& Systems();
    float LongestLife();
    void DestroyAfter(float seconds);
    std::vector<platform::ParticleSystem*> systems_;
    bool taken_ = false;
};

class RotationView : public platform::Component {
public:
    void Update() override;
    float speed = 0;  // degrees per second
    platform::Vec3 axis{0, 1, 0};
    bool useLocalAxis = true;
    bool scaledTime = true;
};

// Grows (or shrinks) to its scale each time it is enabled; stops where it is when disabled.
class ScaleInAnimation : public platform::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    float startScale = 0;  // authored
    float endScale = 1;
    float duration = 0.3f;
};

// For authoring: the box around everything the object and its descendants draw, in `color`
// (the debug panel and tools draw it; the game itself shows nothing).
class RenderBoundsView : public platform::Component {
public:
    // Nothing when no renderer below draws anything.
    std::optional<platform::Bounds> CombinedBounds() const;
    platform::Color color{1, 0, 0, 1};  // authored
};

class BillboardView : public platform::Component {
public:
    void LateUpdate() override;
    bool useCamera = true;
    platform::Transform* lookAtTarget = nullptr;
    bool invert = false;
};

// Punches its button's scale on click and gives a light haptic.
class ResponsiveButton : public platform::Component, public feedback::IFeedbackObject {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    bool playScaleAnimation = true;

protected:
    virtual int FeedbackId() const { return -1; }
    virtual bool RealTime() const { return false; }
    void OnClick();

private:
    platform::di::Container* container_ = nullptr;
    platform::TweenPtr tween_;
};

// Always punches, on real time, with its own feedback id.
class AbstractResponsiveButton : public ResponsiveButton {
protected:
    int FeedbackId() const override = 0;
    bool RealTime() const override { return true; }
};

// Registers the scene-file names above; idempotent.
void RegisterSharedViews();

}  // namespace corvane::views
