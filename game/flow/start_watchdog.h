#pragma once
// The last guard against a screen that waits for ever: a game that has not left its loading
// screen long after it should have is stopped with the first error it logged (platform
// FatalError), whatever held it up.

#include <functional>

#include "platform/core/world.h"

namespace stumbrix {

class StartWatchdog final : public platform::System {
public:
    // Seconds of unscaled game time; the loading screen itself needs 1.5.
    static constexpr double kLimitSeconds = 15;
    std::function<bool()> isStarted;
    void Update(platform::World& world) override;

private:
    bool done_ = false;
};

}  // namespace stumbrix
