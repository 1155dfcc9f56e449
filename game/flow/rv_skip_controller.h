#pragma once
// The rewarded level skip as the flow reaches it: the try counter of the current level. Until
// rewarded videos exist the offer is always hidden; the counter still follows its rules.

#include "platform/core/object.h"

namespace stumbrix {

struct Settings;

enum class RvSkipStates { Hidden = 0, Minimized = 1, Extended = 2 };

class RvSkipController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    RvSkipStates GetState() const;
    // After every failed level: count it, falling back to the small button after ignored offers.
    void IncrementTries();
    // After every won level.
    void ClearTries();
    int Tries() const;

private:
    void SetTries(int tries);
    platform::di::Container* container_ = nullptr;
    const Settings* settings_ = nullptr;
    int fallbackTries_ = 0;
};

// The small skip button on the gameplay screen; nothing to show without rewarded videos.
class RvSkipView : public platform::Component {
public:
    void UpdateView() {}
};

}  // namespace stumbrix
