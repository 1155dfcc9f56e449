/*
 * Reports a foot's landing once each time CheckForCollisionOnce is set, whether the contact is new
 * or continuing.
 */
#include "game/player/foot/foot_rigidbody_controller.h"

#include "game/player/player_context.h"
#include "game/player/player_signals.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"

namespace stumbrix {

void FootRigidbodyController::Inject(platform::di::Container& container) {
    signalBus_ = &PlayerContext::For(*this, container).Signals();
}

void FootRigidbodyController::OnCollisionEnter(const platform::Collision& collision) {
    Report(collision);
}

// A foot put down while it already rests on the ground reports its landing too.
void FootRigidbodyController::OnCollisionStay(const platform::Collision& collision) {
    Report(collision);
}

void FootRigidbodyController::Report(const platform::Collision& collision) {
    if (!CheckForCollisionOnce) return;
    platform::GameObject* other =
        collision.collider ? &collision.collider->gameObject() : collision.gameObject;
    // Contacts with other layers leave the flag set, so the wait for a landing goes on.
    if (!other || other->Layer() != platform::layers::kWater) return;
    if (signalBus_) signalBus_->TryFire(FootCollisionSignal{transform().Position(), isFootR});
    // Without this, a resting foot would report again through OnCollisionStay. It is cleared even
    // when there is no signal hub.
    CheckForCollisionOnce = false;
}

}  // namespace stumbrix
