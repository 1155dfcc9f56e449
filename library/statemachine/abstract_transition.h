/*
 * A rule for leaving a state: CanTransition judges the current one, possibly null, and
 * DoTransition acts on the machine.
 */
#pragma once

namespace corvane::statemachine {

class IState;
class StateMachineController;

class AbstractTransition {
public:
    virtual ~AbstractTransition() = default;
    virtual bool CanTransition(IState* current) = 0;
    virtual void DoTransition(StateMachineController& machine) = 0;
};

}  // namespace corvane::statemachine
