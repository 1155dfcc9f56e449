#pragma once
// The walking mechanic, per foot: a step state swings the foot target forward along the
// authored curves while the touch is held (or for a minimum fraction after a tap); the finish
// state then puts it down on the ground and arms the foot's landing report.

#include <memory>

#include "library/statemachine/abstract_state.h"
#include "platform/core/math.h"

namespace platform {
class Transform;
class ActiveRagdoll;
}  // namespace platform
namespace platform::di {
class SignalHub;
}
namespace corvane::curves {
class AnimationCurvePlayer;
class Timer;
}  // namespace corvane::curves
namespace corvane::input {
class IInputController;
}
namespace corvane::statemachine {
class StateMachineController;
}

namespace stumbrix {

struct Settings;
class PlayerController;
class FootRigidbodyController;

class AbstractFootStepState : public corvane::statemachine::AbstractState {
public:
    bool IsByHold = false;

    corvane::statemachine::StateMachineController* StateMachineController() const {
        return stateMachineController_;
    }
    virtual platform::Transform* Foot() const = 0;
    virtual FootRigidbodyController* FootRigidbody() const = 0;
    virtual float Direction() const = 0;
    virtual void OnFinish() {}

    void Begin() override;
    void Tick() override;
    void Stop() override;
    void Inject(platform::di::Container& container) override;

    // Progress of the step, elapsed over duration (0 before it begins).
    float Progress() const;
    float MaxStepSize() const { return maxStepSize_; }
    platform::Vec3 FootStartPos() const { return footStartPos_; }

protected:
    corvane::statemachine::StateMachineController* stateMachineController_ = nullptr;
    PlayerController* playerController_ = nullptr;
    platform::Transform* footL_ = nullptr;
    platform::Transform* footR_ = nullptr;

private:
    platform::Transform* root_ = nullptr;
    corvane::curves::AnimationCurvePlayer* footXCurve_ = nullptr;
    corvane::curves::AnimationCurvePlayer* footYCurve_ = nullptr;
    corvane::curves::AnimationCurvePlayer* footZCurve_ = nullptr;
    const Settings* settings_ = nullptr;
    corvane::input::IInputController* inputController_ = nullptr;
    platform::di::SignalHub* signalBus_ = nullptr;
    corvane::curves::Timer* timer_ = nullptr;
    bool started_ = false;
    platform::Vec3 footStartPos_;
    float maxStepSize_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    ~AbstractFootStepState() override { *alive_ = false; }
};

class FootLStepState : public AbstractFootStepState {
public:
    platform::Transform* Foot() const override { return footL_; }
    FootRigidbodyController* FootRigidbody() const override;
    float Direction() const override { return -1; }
    void OnFinish() override;
};

class FootRStepState : public AbstractFootStepState {
public:
    platform::Transform* Foot() const override { return footR_; }
    FootRigidbodyController* FootRigidbody() const override;
    float Direction() const override { return 1; }
    void OnFinish() override;
};

class AbstractFootFinishState : public corvane::statemachine::AbstractState {
public:
    virtual platform::Transform* Foot() const = 0;

    void Begin() override;
    void Tick() override;
    void Inject(platform::di::Container& container) override;

    // Where the foot is being put down.
    platform::Vec3 PlacementPoint() const { return placement_; }
    bool FoundGround() const { return foundGround_; }

protected:
    platform::Transform* footL_ = nullptr;
    platform::Transform* footR_ = nullptr;

private:
    corvane::statemachine::StateMachineController* stateMachineController_ = nullptr;
    const Settings* settings_ = nullptr;
    platform::di::SignalHub* signalBus_ = nullptr;
    platform::ActiveRagdoll* ragdoll_ = nullptr;
    FootRigidbodyController* ankleL_ = nullptr;
    FootRigidbodyController* ankleR_ = nullptr;
    // Shared with the placement tween, which may outlive the state.
    std::shared_ptr<int> completionSemaphore_ = std::make_shared<int>(0);
    float startTime_ = 0;
    platform::Vec3 placement_;
    bool foundGround_ = false;
};

class FootLFinishState : public AbstractFootFinishState {
public:
    platform::Transform* Foot() const override { return footL_; }
};

class FootRFinishState : public AbstractFootFinishState {
public:
    platform::Transform* Foot() const override { return footR_; }
};

}  // namespace stumbrix
