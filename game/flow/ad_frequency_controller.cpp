#include "game/flow/ad_frequency_controller.h"

#include "game/flow/ab_test_controller.h"
#include "game/flow/signals.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace stumbrix {

void AdFrequencyController::Inject(platform::di::Container& container) {
    auto& mediator = container.Resolve<PellowMixelMediator>();
    auto& ab = container.Resolve<AbTestController>();
    if (ab.UseAdFrequency45_30_5())
        mediator.SetInterstitialAdsDisplayConditions(45, 30, 5);
    else if (ab.UseAdFrequency30_30_5())
        mediator.SetInterstitialAdsDisplayConditions(30, 30, 5);
    else
        mediator.SetInterstitialAdsDisplayConditions(30, 30, 3);
}

void DebugController::Update() {
    if (!world().GetSystem<platform::Input>().GetKeyDown("F9")) return;
    if (container_) container_->Signals().TryFire(PlayerFinishSignal{false});
}

}  // namespace stumbrix
