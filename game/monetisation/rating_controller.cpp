/*
 * Asks for an app rating after some skin unlocks, or on demand through ForceShow, which passes
 * true to the SDK where the unlock path passes false. Start uses the container stored by Inject,
 * so Inject must come first.
 */
#include "game/monetisation/rating_controller.h"

#include "game/skins/skin_managers.h"
#include "platform/core/log.h"
#include "platform/di/container.h"
#include "platform/sdk/publisher_sdk.h"

namespace stumbrix {

void RatingController::Inject(platform::di::Container& container) {
    container_ = &container;
}

void RatingController::Start() {
    container_->Signals().Subscribe<UnlockSkinSignal>(
        *this, [this](const UnlockSkinSignal& signal) {
            if (!signal.skinModel || signal.skinModel->IsUltimate()) return;
            auto* classic = container_->TryResolve<IClassicSkinManager>();
            // The count already holds the skin just unlocked.
            if (!classic || classic->UnlockedSkinsCount() % 2 == 0) return;
            // Reached only on odd counts: the third unlocked classic skin prompts, the fourth does
            // not.
            platform::Log::Info(*this, "Try showing app rater");
            platform::PublisherSdk::Of(world()).ShowAppRatingPrompt(false);
        });
}

void RatingController::ForceShow() {
    platform::Log::Info(*this, "Force showing app rater");
    platform::PublisherSdk::Of(world()).ShowAppRatingPrompt(true);
}

}  // namespace stumbrix
