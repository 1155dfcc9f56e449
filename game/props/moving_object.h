#pragma once
// Slides its object to an offset and back on a looping timeline, so level designers can make
// any prop move without code. Kinematic bodies on the object push what stands in the way.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform::di {
class SignalHub;
}

namespace stumbrix {

class MovingObject : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;

    // Kills the running timeline without completing it and plays a new one from the start.
    void Restart();
    // Kills the running timeline; the prop stays where it is.
    void Stop();
    bool IsMoving() const { return _sequence && _sequence->IsActive(); }

    // authored
    bool _enableOnLevelStart = false;
    platform::Vec3 _destination{};  // offset from the start position, world units
    float _forwardMoveTime = 1;
    float _backMoveTime = 1;
    float _startWaitTime = 0;
    float _endWaitTime = 0;
    platform::Ease _ease = platform::Ease::Linear;
    bool _return = false;
    bool _loop = true;

    platform::Vec3 _startPosition{};

private:
    void Move();

    platform::SequencePtr _sequence;
    platform::di::SignalHub* signalBus = nullptr;
};

}  // namespace stumbrix
