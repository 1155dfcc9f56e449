/*
 * Drives small visual effects, mostly by handing scale and alpha changes to the world's
 * TweenEngine, while rotation and facing are recomputed every frame. The level number is prepared
 * in OnPreToggle and, when an increase is flagged, animated from OnPostToggle through Play. Views
 * that can be interrupted keep their tween or kill by target, so that two tweens do not write the
 * same value. Haptic feedback is resolved from the container at the moment it is needed and
 * skipped when absent. RegisterSharedViews binds scene names to component types and reads their
 * fields.
 */
#include "library/views/shared_views.h"

#include <algorithm>

#include "library/feedback/feedback_controller.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/views/progress_view.h"
#include "platform/core/fields.h"
#include "platform/core/renderer.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_promise.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace corvane::views {

using platform::Promise;
using platform::Vec3;

namespace {

platform::TweenEngine& Tweens(platform::World& world) {
    return world.GetSystem<platform::TweenEngine>();
}

}  // namespace

// ---- Level number ----

void AbstractIncreaseView::Inject(platform::di::Container& container) {
    ScreenElementController::Inject(container);
    // Kept so that services can be looked up at the time of use; until this runs, Container() is
    // null and lookups fall back.
    container_ = &container;
}

// Timeline in seconds: shrink from 0.1 to 0.6, swap the text, grow from 0.8, haptic at 1.1, settle
// from 1.2 to 1.7. The scale at the time of the call is the one returned to, so call it with the
// element at rest.
Promise<> AbstractIncreaseView::Play() {
    auto& engine = Tweens(world());
    platform::Transform& t = transform();
    Vec3 start = t.LocalScale();
    auto sequence = engine.Sequence();
    sequence->AppendInterval(0.1f);
    sequence->Append(engine.Scale(t, 0.0f, 0.5f)->SetEase(platform::Ease::Linear));
    // The text changes while the scale is zero, so the swap is not seen.
    sequence->AppendCallback([this] {
        if (levelText) levelText->SetText(GetUpdatedText());
    });
    sequence->AppendInterval(0.2f);
    // The grow is started as a tween of its own and takes no time in the sequence. Its 0.4 seconds
    // are covered by the 0.3 and 0.1 intervals that follow, which lets the haptic fire before it
    // ends.
    sequence->AppendCallback([&engine, &t, start] {
        engine.Scale(t, start * 2.0f, 0.4f)->SetEase(platform::Ease::OutBounce);
    });
    sequence->AppendInterval(0.3f);
    sequence->AppendCallback([this] {
        if (auto* feedback =
                container_ ? container_->TryResolve<feedback::FeedbackController>() : nullptr)
            feedback->Feedback(*this, platform::haptics::HapticTypes::HeavyImpact, -1);
    });
    sequence->AppendInterval(0.1f);
    sequence->Append(engine.Scale(t, start, 0.5f));
    // Writes the exact starting scale, leaving no rounding from the tween.
    sequence->AppendCallback([&t, start] { t.SetLocalScale(start); });
    sequence->SetTarget(this);
    return platform::WhenDone(sequence);
}

Promise<> AbstractLevelIncreaseView::OnPreToggle(bool toggle, bool instantly) {
    if (toggle && levelText) {
        levelText->SetText(GetCurrentText());
        // With an increase pending the old text stays, for Play to replace; otherwise the new text
        // is shown straight away.
        if (!ShowLevelIncreased) levelText->SetText(GetUpdatedText());
    }
    return AbstractIncreaseView::OnPreToggle(toggle, instantly);
}

Promise<> AbstractLevelIncreaseView::OnPostToggle(bool toggle, bool instantly) {
    if (toggle && ShowLevelIncreased) {
        // Cleared before playing, so each time the flag is set gives one animation. Play's promise
        // is returned in place of the base's.
        ShowLevelIncreased = false;
        return Play();
    }
    return AbstractIncreaseView::OnPostToggle(toggle, instantly);
}

int LevelIncreaseView::LevelProgression() const {
    // Resolved on every call, so the number follows the current progression. Without a container
    // or controller the level is 1.
    auto* lm = Container() ? Container()->TryResolve<AbstractLevelManagementController>() : nullptr;
    return lm ? lm->LevelProgression() : 1;
}

namespace {
std::string LevelText(platform::World& world, int level) {
    auto text = world.GetSystem<platform::Localization>().GetFormatted("GameplayScreen/Level",
                                                                       {std::to_string(level)});
    // Falls back to the bare number when the localization gives no text.
    return text ? *text : std::to_string(level);
}
}  // namespace

std::string LevelIncreaseView::GetCurrentText() const {
    // The level before the current one: at progression 5 this gives the text for 4, and
    // GetUpdatedText the text for 5.
    return LevelText(world(), LevelProgression() - 1);
}

std::string LevelIncreaseView::GetUpdatedText() const {
    return LevelText(world(), LevelProgression());
}

// ---- Exclamation badges ----

void ExclamationView::Awake() {
    // The authored scale must be read before it is zeroed, since every later animation is a
    // multiple of it. The badge hides by scale alone and its object stays active.
    defaultScale_ = transform().LocalScale();
    transform().SetLocalScale({0, 0, 0});
    isShowing_ = false;
}

void ExclamationView::ToggleShow(bool show, bool instantly) {
    // A repeated request is dropped, so a pulsing badge does not start its entrance again.
    if (show == isShowing_) return;
    if (show)
        Show(instantly);
    else
        Hide(instantly);
    isShowing_ = show;
}

void ExclamationView::Show(bool instantly) {
    // tween_ holds whichever of entrance, pulse or exit began last, so one kill is enough to clear
    // the way.
    if (tween_) tween_->Kill();
    auto& engine = Tweens(world());
    if (instantly) {
        transform().SetLocalScale(defaultScale_);
        Pulse();
        return;
    }
    auto sequence = engine.Sequence();
    sequence->Append(
        engine.Scale(transform(), defaultScale_ * 3.0f, 0.2f)->SetEase(platform::Ease::OutExpo));
    sequence->AppendInterval(0.15f);
    sequence->Append(
        engine.Scale(transform(), defaultScale_, 0.2f)->SetEase(platform::Ease::OutBounce));
    // The pulse starts 0.55 seconds in, once the badge is back at its default scale, and takes
    // over tween_ from the finished sequence.
    sequence->AppendCallback([this] { Pulse(); });
    sequence->SetTarget(this);
    tween_ = sequence;
}

// Swings between the current scale and 1.5 times the default, half a second each way, until
// killed. Both paths through Show reach the default scale first, which makes that the lower end.
void ExclamationView::Pulse() {
    tween_ = Tweens(world()).Scale(transform(), defaultScale_ * 1.5f, 0.5f);
    tween_->SetLoops(-1, platform::LoopType::Yoyo);
}

void ExclamationView::Hide(bool instantly) {
    // The pulse loops without end and would keep overwriting the scale if it were left running.
    if (tween_) tween_->Kill();
    if (instantly) {
        transform().SetLocalScale({0, 0, 0});
        return;
    }
    tween_ = Tweens(world()).Scale(transform(), 0.0f, 0.1f)->SetEase(platform::Ease::InBack);
}

void ExclamationMarkView::Update() {
    // The property has the last word: a direct ToggleShow that disagrees with it is undone at the
    // next Update.
    if (show != IsShowing()) ToggleShow(show, false);
}

// ---- Fade ----

void FadeView::Fade(bool fade, float duration) {
    // The state starts as not faded, so a first call with false does nothing.
    if (fade == fade_) return;
    if (!image_) {
        image_ = gameObject().GetComponent<platform::Image>();
        // Returns before the state changes, so a later call looks for the image again.
        if (!image_) return;
        // The authored alpha counts as fully faded, so it has to be read before the first write.
        // With 0.8, fading in runs from 0 to 0.8 and fading out from 0.8 to 0.
        fadeAlpha_ = image_->Alpha();
    }
    fade_ = fade;
    auto& engine = Tweens(world());
    // Stops the previous fade, found by the image that is set as its target below.
    engine.KillTarget(image_);
    // A finished fade-out leaves the object inactive, so it is switched on again before animating.
    gameObject().SetActive(true);
    platform::Image* image = image_;
    float from = fade ? 0.0f : fadeAlpha_;
    float to = fade ? fadeAlpha_ : 0.0f;
    image->SetAlpha(from);
    auto tween = engine.To<float>([image] { return image->Alpha(); },
                                  [image](float a) { image->SetAlpha(a); }, to, duration);
    tween->SetTarget(image_);
    if (!fade)
        tween->OnComplete([this] {
            // Checks the state again, so the object is not switched off if a fade-in has been
            // asked for meanwhile.
            if (!fade_) gameObject().SetActive(false);
        });
}

// ---- Particles ----

const std::vector<platform::ParticleSystem*>& ParticleSystemView::Systems() {
    // A separate flag, rather than an empty list, marks the search as done, so an object without
    // systems is not searched on each call. Inactive descendants are included.
    if (!taken_) {
        systems_ = gameObject().GetComponentsInChildren<platform::ParticleSystem>(true);
        taken_ = true;
    }
    return systems_;
}

void ParticleSystemView::Start() {
    if (!destroyAfterPlayOnAwake) return;
    const auto& systems = Systems();
    // One system marked to play on awake is enough; all of them are then played.
    if (std::any_of(systems.begin(), systems.end(), [](auto* s) { return s->playOnAwake; }))
        PlayAndDestroySmoothly();
}

// A particle can be emitted at the very end of a system's duration and live its longest lifetime:
// duration 2 with lifetimes up to 1.5 gives 3.5. With no systems the result is 0.
float ParticleSystemView::LongestLife() {
    float longest = 0;
    for (auto* s : Systems()) longest = std::max(longest, s->duration + s->startLifetime.max);
    return longest;
}

void ParticleSystemView::DestroyAfter(float seconds) {
    // The object may be destroyed by other means before the delay ends; the reference then tests
    // false and the call does nothing.
    platform::Ref<ParticleSystemView> self(this);
    auto call = Tweens(world()).DelayedCall(seconds, [self] {
        if (self) self->world().Destroy(&self->gameObject());
    });
    call->SetTarget(this);
}

void ParticleSystemView::PlayAndDestroySmoothly() {
    Play();
    const auto& systems = Systems();
    // A looping system plays on: nothing to wait for.
    if (std::any_of(systems.begin(), systems.end(), [](auto* s) { return s->looping; })) return;
    DestroyAfter(LongestLife());
}

void ParticleSystemView::StopAndDestroySmoothly() {
    // Looked up afresh: systems may have been added since.
    taken_ = false;
    // Only emission is switched off, so particles already in the air live out their time before
    // the object goes. This also suits looping systems, which PlayAndDestroySmoothly leaves alone.
    ToggleEmissions(false);
    DestroyAfter(LongestLife());
}

void ParticleSystemView::Play() {
    for (auto* s : Systems()) s->Play();
}

void ParticleSystemView::Stop() {
    for (auto* s : Systems()) s->Stop();
}

void ParticleSystemView::ToggleEmissions(bool enabled) {
    for (auto* s : Systems()) s->emissionEnabled = enabled;
}

// ---- Rotation and billboard ----

void RotationView::Update() {
    const auto& time = world().time();
    float dt = scaledTime ? time.deltaTime : time.unscaledDeltaTime;
    // Speed 90 over a 0.02 second frame turns 1.8 degrees. Multiplying the turn on the right
    // applies it about the object's own axis, on the left about the world's; swapping the operands
    // would swap the meaning of useLocalAxis.
    platform::Quat turn = platform::Quat::AngleAxis(speed * dt, axis.Normalized());
    if (useLocalAxis)
        transform().SetLocalRotation(transform().LocalRotation() * turn);
    else
        transform().SetRotation(turn * transform().Rotation());
}

void BillboardView::LateUpdate() {
    platform::Transform* target = lookAtTarget;
    // An explicit target takes precedence. The main camera is looked up each frame, so a change of
    // camera is followed.
    if (!target && useCamera)
        if (auto* camera = platform::Camera::Main(world())) target = &camera->transform();
    if (!target) return;
    Vec3 forward = target->Position() - transform().Position();
    // Mirrors the aim point through the object: from the origin, a target at z 5 becomes a point
    // at z -5.
    if (invert) forward = forward * -1.0f;
    transform().LookAt(transform().Position() + forward);
}

// ---- Buttons ----

void ResponsiveButton::Inject(platform::di::Container& container) {
    container_ = &container;
}

void ResponsiveButton::Start() {
    // The button must sit on the same object; without one, clicks are not observed.
    if (auto* button = gameObject().GetComponent<platform::Button>())
        button->onClick.AddListener([this] { OnClick(); });
}

void ResponsiveButton::OnClick() {
    // A real-time button punches even with playScaleAnimation off.
    if (playScaleAnimation || RealTime()) {
        // Finishes the running punch rather than just dropping it, so the scale is back at rest
        // before the next one. Otherwise quick clicks would each start from a half-punched scale
        // and the button would drift in size.
        if (tween_) tween_->Kill(true);
        tween_ = Tweens(world()).PunchScale(transform(), {0.3f, 0.3f, 0.3f}, 0.4f, 10, 1);
        // Real time keeps the punch moving while game time is slowed or paused.
        tween_->SetUpdate(RealTime());
    }
    if (auto* feedback =
            container_ ? container_->TryResolve<feedback::FeedbackController>() : nullptr)
        feedback->Feedback(*this, platform::haptics::HapticTypes::LightImpact, FeedbackId());
}

void RegisterSharedViews() {
    static bool done = false;
    if (done) return;
    done = true;
    using platform::FieldReader;
    auto& r = platform::ComponentRegistry::Instance();
    // Shared by both progress bars, so the level variant accepts the same fields and adds its two
    // labels.
    auto readProgress = [](ProgressView& p, const FieldReader& f) {
        // Any value other than "Fill" selects Size without an error, whereas an unknown ease name
        // is reported.
        p.mode = f.String("mode", "Size") == "Fill" ? ProgressView::Modes::Fill
                                                    : ProgressView::Modes::Size;
        p.duration = f.Float("duration", 0.3f);
        std::string ease = f.String("ease", "");
        if (!ease.empty()) {
            auto e = platform::EaseFromName(ease);
            // The dereference below relies on Fail not returning.
            if (!e) f.Fail("unknown ease \"" + ease + "\"");
            p.ease = *e;
        }
        p.minimum = f.Float("minimum", 0);
        f.ComponentRef("fill", p.fill);
        f.ComponentRef("text", p.text);
    };
    r.Register<ProgressView>("ProgressView", readProgress);
    r.Register<LevelProgressView>("LevelProgressView",
                                  [readProgress](LevelProgressView& p, const FieldReader& f) {
                                      readProgress(p, f);
                                      f.ComponentRef("currentLevelText", p.currentLevelText);
                                      f.ComponentRef("nextLevelText", p.nextLevelText);
                                  });
    r.Register<ExclamationView>("ExclamationView");
    r.Register<ExclamationMarkView>(
        "ExclamationMarkView",
        [](ExclamationMarkView& v, const FieldReader& f) { v.show = f.Bool("show", false); });
    r.Register<FadeView>("FadeView");
    r.Register<ParticleSystemView>(
        "ParticleSystemView", [](ParticleSystemView& v, const FieldReader& f) {
            v.destroyAfterPlayOnAwake = f.Bool("destroyAfterPlayOnAwake", true);
        });
    r.Register<RotationView>("RotationView", [](RotationView& v, const FieldReader& f) {
        v.speed = f.Float("speed", 0);
        v.axis = f.Vector3("axis", {0, 1, 0});
        v.useLocalAxis = f.Bool("useLocalAxis", true);
        v.scaledTime = f.Bool("scaledTime", true);
    });
    r.Register<BillboardView>("BillboardView", [](BillboardView& v, const FieldReader& f) {
        v.useCamera = f.Bool("useCamera", true);
        v.invert = f.Bool("invert", false);
        // The scene names an object, but the view needs its transform. A null object clears the
        // target, leaving the camera as the choice if useCamera is on.
        f.ObjectRef("lookAtTarget", [&v](platform::GameObject* go) {
            v.lookAtTarget = go ? &go->transform() : nullptr;
        });
    });
    r.Register<ResponsiveButton>("ResponsiveButton", [](ResponsiveButton& b, const FieldReader& f) {
        b.playScaleAnimation = f.Bool("playScaleAnimation", true);
    });
    r.Register<ScaleInAnimation>("ScaleInAnimation", [](ScaleInAnimation& a, const FieldReader& f) {
        // The member's own initial value serves as the default, so it is defined in one place.
        a.startScale = f.Float("startScale", a.startScale);
        a.endScale = f.Float("endScale", a.endScale);
        a.duration = f.Float("duration", a.duration);
    });
    r.Register<RenderBoundsView>("RenderBoundsView", [](RenderBoundsView& v, const FieldReader& f) {
        v.color = f.Colour("color", v.color);
    });
}

void ScaleInAnimation::OnEnable() {
    // Set before the tween is created, so that each enable grows from startScale and not from
    // where the last run stopped.
    transform().SetLocalScale({startScale, startScale, startScale});
    world().GetSystem<platform::TweenEngine>().Scale(transform(), endScale, duration);
}

void ScaleInAnimation::OnDisable() {
    // OnEnable keeps no handle, so the tween is found by its target, the transform.
    world().GetSystem<platform::TweenEngine>().KillTarget(&transform());
}

std::optional<platform::Bounds> RenderBoundsView::CombinedBounds() const {
    // Starts as nothing rather than a default box, which would pull the origin in: renderers
    // spanning x 2 to 3 and 5 to 6 give 2 to 6, not 0 to 6.
    std::optional<platform::Bounds> all;
    for (auto* renderer : gameObject().GetComponentsInChildren<platform::Renderer>()) {
        auto bounds = renderer->WorldBounds();
        if (!bounds) continue;
        if (all)
            all->Encapsulate(*bounds);
        else
            all = bounds;
    }
    return all;
}

void AbstractIncreaseView::Describe(platform::Fields<AbstractIncreaseView> f) {
    screens::ScreenElementController::Describe(f);
    f.Field("levelText", &AbstractIncreaseView::levelText);
}

}  // namespace corvane::views
