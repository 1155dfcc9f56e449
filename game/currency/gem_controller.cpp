#include "game/currency/gem_controller.h"

#include "game/currency/currency_controller.h"
#include "game/flow/settings.h"
#include "game/player/player_controller.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void GemController::Inject(platform::di::Container& container) {
    currencyController_ = container.TryResolve<CurrencyController>();
    settings_ = container.TryResolve<Settings>();
}

void GemController::Start() {
    if (playHoverAnimation && transform().ChildCount() > 0) visual_ = transform().GetChild(0);
}

void GemController::Update() {
    if (!visual_ || !settings_) return;
    float time = static_cast<float>(world().time().time);
    // The pickup's z as the phase, so a row of coins bobs out of step.
    float y = settings_->currencySineModel.Evaluate(time, transform().Position().z);
    visual_->SetLocalPosition({0, y, 0});
    visual_->Rotate({0, settings_->currencyRotateSpeed * world().time().deltaTime, 0});
}

void GemController::OnTriggerEnter(platform::Collider& other) {
    // Two bones may enter in one step; the coin is given once.
    if (collected_ || !PlayerController::GetFromCollider(other)) return;
    collected_ = true;
    if (currencyController_) currencyController_->AwardBonusCurrency(transform().Position());
    world().Destroy(&gameObject());
}

}  // namespace stumbrix
