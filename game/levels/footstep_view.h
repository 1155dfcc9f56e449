#pragma once
// A guide footprint along the course; it fades once its own foot lands at or beyond it.

#include "platform/core/object.h"

namespace stumbrix {

struct FootCollisionSignal;

class FootstepView : public platform::Component {
public:
    static void Describe(platform::Fields<FootstepView> f);
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;
    bool HasVanished() const { return vanished_; }

    bool isFootR = false;  // authored

private:
    void OnFootCollision(const FootCollisionSignal& signal);
    platform::di::Container* container_ = nullptr;
    int subscription_ = 0;
    bool vanished_ = false;
};

}  // namespace stumbrix
