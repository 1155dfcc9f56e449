#include "game/flow/ab_test_controller.h"

#include "game/flow/settings.h"
#include "platform/core/log.h"
#include "platform/di/container.h"

namespace stumbrix {

void AbTestController::Inject(platform::di::Container& container) {
    settings_ = container.TryResolve<Settings>();
}

void AbTestController::Start() {
    platform::Log::Info(*this, "AB cohort: " + GetPlayerCohort());
}

// The simulated publisher SDK hands out no cohorts, so every player is in the control group.
std::string AbTestController::GetPlayerCohort() const {
    return {};
}

}  // namespace stumbrix
