#include "game/flow/ab_test_controller.h"

#include "game/flow/settings.h"
#include "platform/core/log.h"
#include "platform/di/container.h"
#include "platform/sdk/publisher_sdk.h"

namespace stumbrix {

void AbTestController::Inject(platform::di::Container& container) {
    settings_ = container.TryResolve<Settings>();
}

void AbTestController::Start() {
    platform::Log::Info(*this, "AB cohort: " + GetPlayerCohort());
}

// The mediator has no cohort call of its own yet, so the cohort is asked of the SDK directly.
std::string AbTestController::GetPlayerCohort() const {
    if (!settings_ || !settings_->enableAbTesting) return {};
    return platform::PublisherSdk::Instance().GetPlayerCohort();
}

}  // namespace stumbrix
