#pragma once
// One state of a StateMachineController: begun once, ticked by the machine, stopped once.

#include "library/events/event.h"

namespace corvane::statemachine {

class IState {
public:
    virtual ~IState() = default;
    virtual Event<>& Finished() = 0;
    virtual bool IsFinished() const = 0;
    virtual void Begin() = 0;
    virtual void Tick() = 0;         // once per frame
    virtual void PhysicsTick() = 0;  // once per physics step
    virtual void LateTick() = 0;     // once per frame, after every per-frame update
    virtual void Stop() = 0;
};

}  // namespace corvane::statemachine
