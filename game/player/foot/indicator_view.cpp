/*
 * Shows and hides a marker by fading one material, and keeps it on the ground below a foot. Update
 * compares what the public fields and the touch state ask for with the side and visibility now in
 * effect, and starts at most one fade at a time. Each fade holds isBusy_ until its completion
 * callback commits the new state, so a change asked for midway waits for a later Update. Place
 * does the ray cast and positioning, both from Update and at the end of a fade out.
 */
#include "game/player/foot/indicator_view.h"

#include "game/flow/settings.h"
#include "game/player/player_context.h"
#include "library/input/i_input_controller.h"
#include "platform/di/container.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween_engine.h"

namespace stumbrix {

void IndicatorView::Inject(platform::di::Container& outer) {
    platform::di::Container& container = PlayerContext::For(*this, outer);
    inputController_ = container.TryResolve<corvane::input::IInputController>();
    settings_ = container.TryResolve<Settings>();
}

void IndicatorView::Awake() {
    if (meshRenderers.empty())
        meshRenderers = gameObject().GetComponentsInChildren<platform::MeshRenderer>(true);
    if (!meshRenderers.empty() && meshRenderers.front()->sharedMaterial()) {
        // The renderers share one private copy of the material, so a single SetColor fades them
        // all and leaves the source material as it was.
        sharedMat_ = std::make_shared<platform::Material>(*meshRenderers.front()->sharedMaterial());
        for (auto* r : meshRenderers) r->SetMaterial(sharedMat_);
    }
    SetAlpha(0);
    if (settings_ && settings_->recordMode) world().Destroy(&gameObject());
}

void IndicatorView::OnDestroy() {
    sharedMat_.reset();
}

void IndicatorView::SetAlpha(float alpha) {
    // Recorded even without a material, because Fade starts its next tween from this value.
    alpha_ = alpha;
    if (!sharedMat_) return;
    platform::Color c = sharedMat_->color();
    c.a = alpha;
    sharedMat_->SetColor(c);
}

void IndicatorView::Fade(float to, std::function<void()> done) {
    float duration = settings_ ? settings_->indicatorFadeDuration : 0;
    auto tween = world().GetSystem<platform::TweenEngine>().Value(alpha_, to, duration,
                                                                  [this](float a) { SetAlpha(a); });
    tween->SetTarget(static_cast<const platform::Object*>(this));
    tween->OnComplete(std::move(done));
}

void IndicatorView::Update() {
    bool touching = inputController_ && inputController_->IsTouching();
    // A side change counts as a wish to hide: with the right foot shown and IsRightFoot turned
    // false, the marker fades out, the callback adopts the left foot, and a later Update fades it
    // in there.
    bool hideWish = touching || IsRightFoot != internalIsRightFoot_ || !IsEnabled;
    if (!isBusy_) {
        if (isEnabled_ && hideWish) {
            isEnabled_ = false;
            isBusy_ = true;
            Fade(0, [this] {
                internalIsRightFoot_ = IsRightFoot;
                Place();
                isBusy_ = false;
            });
        } else if (!isEnabled_) {
            // While hidden, the side is adopted without a fade. hideWish was computed before this,
            // so a side change seen here delays the fade in by one Update.
            internalIsRightFoot_ = IsRightFoot;
            if (!hideWish) {
                isBusy_ = true;
                Fade(1, [this] {
                    isBusy_ = false;
                    isEnabled_ = true;
                });
            }
        }
    }
    // Faded out and staying so (the finger is down): nothing of it is drawn, so it is not
    // placed; a fade in starts busy and places it from its first frame.
    if (!isBusy_ && sharedMat_ && alpha_ <= 0.0f) return;
    Place();
}

void IndicatorView::Place() {
    if (!FootL || !FootR || !settings_) return;
    // Uses the adopted side, not the requested one, so the marker stays under the old foot until
    // it has faded out.
    platform::Transform* foot = internalIsRightFoot_ ? FootR : FootL;
    platform::RaycastHit hit;
    bool found = world().GetSystem<platform::PhysicsWorld>().RayCast(
        foot->Position(), platform::Vec3::Down(), hit, 100.0f, 1u << platform::layers::kWater);
    if (found) {
        // A surface at or beyond the limit leaves the marker hanging at an offset from the foot; a
        // nearer one has it lie on the hit point, tilted to the normal. With a limit of 2, a hit 3
        // below takes the first branch.
        if (platform::Vec3::Distance(hit.point, foot->Position()) >=
            settings_->indicatorMaxDistanceFromFoot) {
            transform().SetPosition(foot->TransformPoint(settings_->indicatorPositionOffset));
            transform().SetRotation(platform::Quat::LookRotation(-foot->Right(), foot->Up()));
        } else {
            transform().SetPosition(hit.point);
            transform().SetRotation(
                platform::Quat::FromToRotation(platform::Vec3::Up(), hit.normal));
        }
    }
    // The component's own object is skipped, so a missed ray hides only the other renderer objects
    // and leaves this one active.
    for (auto* r : meshRenderers)
        if (r && &r->gameObject() != &gameObject()) r->gameObject().SetActive(found);
}

}  // namespace stumbrix
