#pragma once
// Turns its object between two world orientations on a looping timeline (swinging bars,
// turning platforms); each axis takes the shortest way.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform::di {
class SignalHub;
}

namespace stumbrix {

class RotatingObject : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;

    // Builds and plays the timeline (run at start, or at level start when so authored).
    void Rotate();
    // Kills the running timeline without completing it and plays a new one from the start.
    void Restart();
    // Kills the running timeline; the prop keeps its orientation.
    void Stop();
    bool IsRotating() const { return _sequence && _sequence->IsActive(); }

    // authored; Euler degrees, world
    bool _enableOnLevelStart = false;
    platform::Vec3 _startRotation{};
    platform::Vec3 _endRotation{};
    float _duration = 1;
    float _startWaitTime = 0;
    float _endWaitTime = 0;
    platform::Ease _ease = platform::Ease::Linear;
    bool _return = false;
    bool _loop = true;

    // The orientation found at start, kept for the editor's drawings.
    platform::Quat _defaultRotation{};

private:
    platform::SequencePtr _sequence;
    platform::di::SignalHub* signalBus = nullptr;
};

}  // namespace stumbrix
