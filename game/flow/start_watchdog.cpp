/*
 * Checks on each Update whether the game has started and reports a fatal error once kLimitSeconds
 * pass without it. Setting done_ ends the watch after one outcome, and without an isStarted
 * callback nothing is watched.
 */
#include "game/flow/start_watchdog.h"

#include <fmt/format.h>

#include "platform/core/fatal_error.h"

namespace stumbrix {

void StartWatchdog::Update(platform::World& world) {
    if (done_ || !isStarted) return;
    // An earlier fatal error also ends the watch, so a second report does not follow it.
    if (isStarted() || platform::FatalError::Of(world)) {
        done_ = true;
        return;
    }
    if (world.time().unscaledTime < kLimitSeconds) return;
    done_ = true;
    const std::string& first = world.GetSystem<platform::FatalError>().FirstLoggedError();
    platform::FatalError::Report(
        world, "StartWatchdog",
        fmt::format("The game did not start within {:.0f} seconds. {}", kLimitSeconds,
                    first.empty() ? "Nothing was logged as an error on the way."
                                  : "The first error on the way: " + first));
}

}  // namespace stumbrix
