#pragma once
// Sets the interstitial pacing once, when the game container starts: 45/30/5 (start-up delay
// and seconds between ads, games between), the pacing every cohort gets.

#include "platform/di/container.h"

namespace stumbrix {

class AdFrequencyController {
public:
    void Inject(platform::di::Container& container);
};

// F9 wins the running level at once (a desk shortcut for testers).
class DebugController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override { container_ = &container; }
    void Update() override;

private:
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
