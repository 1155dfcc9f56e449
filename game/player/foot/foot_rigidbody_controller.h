#pragma once
// On a physical foot: once armed, reports the next landing on the ground as FootCollisionSignal.

#include "platform/core/object.h"

namespace platform::di {
class SignalHub;
}

namespace stumbrix {

class FootRigidbodyController : public platform::Component {
public:
    bool CheckForCollisionOnce = false;
    bool isFootR = false;  // authored

    void Inject(platform::di::Container& container) override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnCollisionStay(const platform::Collision& collision) override;

private:
    void Report(const platform::Collision& collision);
    platform::di::SignalHub* signalBus_ = nullptr;
};

}  // namespace stumbrix
