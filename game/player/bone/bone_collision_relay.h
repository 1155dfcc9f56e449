#pragma once
// On each ragdoll bone: passes every contact on as BoneCollideSignal with the bone's group.

#include "platform/core/object.h"
#include "platform/ragdoll/body_part_group.h"

namespace platform::di {
class SignalHub;
}

namespace stumbrix {

class BoneCollisionRelay : public platform::Component {
public:
    platform::BodyPartGroup group = platform::BodyPartGroup::Hips;  // authored

    void Inject(platform::di::Container& container) override;
    void OnCollisionEnter(const platform::Collision& collision) override;

private:
    platform::di::SignalHub* signalBus_ = nullptr;
};

}  // namespace stumbrix
