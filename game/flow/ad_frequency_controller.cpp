#include "game/flow/ad_frequency_controller.h"

#include "game/flow/signals.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace stumbrix {

void AdFrequencyController::Inject(platform::di::Container& container) {
    // Every cohort answers UseAdFrequency45_30_5 (the pacings 30/30/5 and 30/30/3 of other
    // cohorts were never live): 45 s before the first, 30 s between ads, 5 games between.
    container.Resolve<PellowMixelMediator>().SetInterstitialAdsDisplayConditions(45, 30, 5);
}

void DebugController::Update() {
    const auto& input = world().GetSystem<platform::Input>();
    if (!input.DebugKeys() || !input.GetKeyDown("F9")) return;
    if (container_) container_->Signals().TryFire(PlayerFinishSignal{false});
}

}  // namespace stumbrix
