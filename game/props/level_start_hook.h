#pragma once
// Shared by the props that may wait for the level to start before they move.

#include <functional>

#include "platform/core/object.h"

namespace platform::di {
class SignalHub;
}

namespace stumbrix {

// Runs `begin` at the level start signal when `waitForLevelStart`, else at once. A prop that
// cannot hear the signal (no hub, or the signal declared nowhere) would stand still for ever,
// so it logs a warning and begins at once instead.
void BeginNowOrAtLevelStart(const platform::Component& owner, platform::di::SignalHub* hub,
                            bool waitForLevelStart, std::function<void()> begin);

}  // namespace stumbrix
