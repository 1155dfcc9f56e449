/*
 * Logs the player's A/B cohort at start and answers cohort queries through the mediator, using
 * pointers that Inject must have resolved first.
 */
#include "game/flow/ab_test_controller.h"

#include "game/flow/settings.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "platform/core/log.h"
#include "platform/di/container.h"

namespace stumbrix {

void AbTestController::Inject(platform::di::Container& container) {
    settings_ = container.TryResolve<Settings>();
    mediator_ = container.TryResolve<PellowMixelMediator>();
}

void AbTestController::Start() {
    platform::Log::Info(*this, "AB cohort: " + GetPlayerCohort());
}

std::string AbTestController::GetPlayerCohort() const {
    // With either binding missing the cohort is empty, which IsControl counts as control.
    if (!settings_ || !settings_->enableAbTesting || !mediator_) return {};
    return mediator_->GetPlayerCohort();
}

}  // namespace stumbrix
