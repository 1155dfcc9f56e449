#pragma once
// Base of the concrete states: empty callbacks and a one-shot Finish().

#include "library/statemachine/i_state.h"

namespace platform::di {
class Container;
}

namespace corvane::statemachine {

class AbstractState : public IState {
public:
    Event<>& Finished() override { return finished_; }
    bool IsFinished() const override { return isFinished_; }
    // Marks the state finished without telling anyone; Finish() is the way that notifies.
    void SetIsFinished(bool value) { isFinished_ = value; }

    void Begin() override {}
    void Tick() override {}
    void PhysicsTick() override {}
    void LateTick() override {}
    void Stop() override {}

    // Called by the machine's container right after creation with the container that made it.
    virtual void Inject(platform::di::Container&) {}

protected:
    // Sets IsFinished and raises Finished, the first time only.
    void Finish() {
        if (isFinished_) return;
        isFinished_ = true;
        finished_.Raise();
    }

private:
    Event<> finished_;
    bool isFinished_ = false;
};

}  // namespace corvane::statemachine
