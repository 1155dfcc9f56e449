/*
 * Fades out a footstep marker once the matching foot lands on it or beyond it. Start subscribes to
 * foot collisions, and the first one that qualifies ends the subscription and starts the fade.
 */
#include "game/levels/footstep_view.h"

#include "game/flow/settings.h"
#include "game/player/player_signals.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween.h"

namespace stumbrix {

void FootstepView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void FootstepView::Start() {
    if (!container_) return;
    subscription_ = container_->Signals().Subscribe<FootCollisionSignal>(
        *this, [this](const FootCollisionSignal& s) { OnFootCollision(s); });
}

void FootstepView::OnFootCollision(const FootCollisionSignal& signal) {
    if (vanished_ || signal.IsFootR != isFootR) return;
    const Settings& settings = container_->Resolve<Settings>();
    // Keeps the marker while the foot is still short of it. With the marker at z 10 and an offset
    // of 0.5, a foot at 9.25 leaves it, and one at 9.5 or more makes it vanish.
    if (transform().Position().z > signal.Position.z + settings.disappearOffsetZ) return;
    vanished_ = true;
    container_->Signals().Unsubscribe(subscription_);
    if (auto* sprite = gameObject().GetComponent<platform::SpriteRenderer>()) {
        // The tween runs over several frames, so its callbacks check this reference before each
        // use of the sprite.
        platform::Ref<platform::SpriteRenderer> ref(sprite);
        world()
            .GetSystem<platform::TweenEngine>()
            .To<float>([ref] { return ref ? ref->alpha() : 0.0f; },
                       [ref](float a) {
                           if (ref) ref->SetAlpha(a);
                       },
                       0.0f, settings.footstepDisappearDuration)
            ->SetLink(sprite->LifeToken());
    }
}

void FootstepView::OnDestroy() {}

void FootstepView::Describe(platform::Fields<FootstepView> f) {
    f.Field("isFootR", &FootstepView::isFootR);
}

}  // namespace stumbrix
