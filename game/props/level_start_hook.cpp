/*
 * Begins a prop's motion either at once or on the level start signal, and falls back to beginning
 * at once when that signal could not reach it.
 */
#include "game/props/level_start_hook.h"

#include "library/levelmanagement/level_signals.h"
#include "platform/core/log.h"
#include "platform/di/signal_hub.h"

namespace stumbrix {

void BeginNowOrAtLevelStart(const platform::Component& owner, platform::di::SignalHub* hub,
                            bool waitForLevelStart, std::function<void()> begin) {
    if (!waitForLevelStart) {
        begin();
        return;
    }
    // The null test has to come first, since the hub itself is asked whether the signal is
    // declared.
    if (!hub || !hub->IsDeclared<corvane::LevelStartSignal>()) {
        platform::Log::Warning(owner, "\"" + owner.gameObject().Name() +
                                          "\" waits for the level start but cannot hear it; "
                                          "starting now");
        begin();
        return;
    }
    hub->Subscribe<corvane::LevelStartSignal>(owner, [begin = std::move(begin)] { begin(); });
}

}  // namespace stumbrix
