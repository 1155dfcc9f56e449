/*
 * Passes a bone's new contacts to the player's signal hub; the signal points at the collision
 * itself, so handlers should read it before returning.
 */
#include "game/player/bone/bone_collision_relay.h"

#include "game/player/player_context.h"
#include "game/player/player_signals.h"
#include "platform/di/container.h"

namespace stumbrix {

void BoneCollisionRelay::Inject(platform::di::Container& container) {
    signalBus_ = &PlayerContext::For(*this, container).Signals();
}

void BoneCollisionRelay::OnCollisionEnter(const platform::Collision& collision) {
    if (signalBus_) signalBus_->TryFire(BoneCollideSignal{&transform(), &collision, group});
}

}  // namespace stumbrix
