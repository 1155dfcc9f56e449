#pragma once
// The character's main component: starts steps from the touch state, keeps the body root above
// and ahead of the feet and the hip pinned by their spread, detects death, runs the stagger
// timeout that loses the level, and plays the victory pose.

#include <optional>
#include <vector>

#include "library/camera/camera_model.h"
#include "library/feedback/feedback_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/di/signal_hub.h"

namespace platform {
class Collider;
class ActiveRagdoll;
class PoseAnimator;
class LookAtIK;
class RagdollCharacter;
}  // namespace platform
namespace corvane::input {
class IInputController;
}
namespace corvane::statemachine {
class StateMachineController;
}
namespace corvane::curves {
class Timer;
}
namespace corvane::feedback {
class FeedbackController;
}
namespace corvane::camera {
class AbstractCameraController;
}

namespace stumbrix {

struct Settings;
struct BoneCollideSignal;
struct FootCollisionSignal;
class FootRigidbodyController;
class IndicatorView;
class AbTestController;

class PlayerController : public platform::Component, public corvane::feedback::IFeedbackObject {
public:
    // What the camera follows and the level intro frames.
    platform::Transform* Target() const { return target; }
    // The head bone; the win controllers aim at it.
    platform::Transform* Head() const { return head; }

    void SwitchCurrentFoot();
    void TryDie();
    // Wired to the ragdoll's loss-of-balance notification.
    void OnStaggerStart();
    void OnStaggerFinished();
    void TryPlayVictoryAnimation();
    // A finish that is watched from its own pose (the grave): the camera turns to it now, and
    // the victory pose keeps it instead of coming round to the face.
    void WatchFinishFrom(const corvane::camera::CameraModel& pose);
    void UpdateFootIndicator();

    // The character the collider's rigid body belongs to, or null (also without a body).
    static PlayerController* GetFromCollider(const platform::Collider& collider);

    bool IsRightFoot() const { return isRightFoot_; }
    bool HasControl() const { return hasControl_; }
    bool IsStaggerStarted() const { return isStaggerStarted_; }
    bool Died() const { return died_; }
    float PinWeight() const { return pinWeight_; }
    float CurrentHipPin() const { return currentHipPin_; }

    corvane::statemachine::StateMachineController* LeftMachine() const { return left_; }
    corvane::statemachine::StateMachineController* RightMachine() const { return right_; }
    FootRigidbodyController* AnkleL() const { return ankleL; }
    FootRigidbodyController* AnkleR() const { return ankleR; }
    platform::ActiveRagdoll* GetRagdoll() const { return ragdoll; }
    IndicatorView* GetIndicatorView() const { return indicatorView; }
    platform::Transform* Root() const { return root; }
    platform::Transform* FootL() const { return footL; }
    platform::Transform* FootR() const { return footR; }
    platform::Transform* Hip() const { return hip; }
    platform::di::Container* GetContainer() const { return diContainer_; }

    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    // Wired by the character template.
    platform::Transform* target = nullptr;
    platform::Transform* head = nullptr;
    FootRigidbodyController* ankleL = nullptr;
    FootRigidbodyController* ankleR = nullptr;
    platform::ActiveRagdoll* ragdoll = nullptr;
    IndicatorView* indicatorView = nullptr;
    platform::PoseAnimator* animator = nullptr;
    platform::LookAtIK* lookAtIk = nullptr;
    corvane::curves::Timer* playFinishAnimationTimer = nullptr;
    platform::Transform* root = nullptr;
    platform::Transform* footL = nullptr;
    platform::Transform* footR = nullptr;
    platform::Transform* hip = nullptr;

private:
    void TryStartStep(bool rightFoot);
    void OnLevelActivated(bool isActivated);
    void OnBoneCollide(const BoneCollideSignal& signal);
    void OnFootCollision(const FootCollisionSignal& signal);
    void FollowFeet(float dt);
    void WireRig();
    bool IsLimp() const;

    const Settings* settings_ = nullptr;
    corvane::input::IInputController* inputController_ = nullptr;
    corvane::statemachine::StateMachineController* left_ = nullptr;
    corvane::statemachine::StateMachineController* right_ = nullptr;
    platform::di::SignalHub* signalBus_ = nullptr;
    corvane::camera::AbstractCameraController* cameraController_ = nullptr;
    platform::di::Container* diContainer_ = nullptr;
    corvane::feedback::FeedbackController* feedbackController_ = nullptr;
    AbTestController* abTestController_ = nullptr;

    std::optional<corvane::camera::CameraModel> finishCameraModel_;
    bool isRightFoot_ = true;
    bool isTouching_ = false;
    platform::Vec3 velocity_;
    bool hasControl_ = false;
    float stepTime_ = -1e9f;
    bool isStaggerStarted_ = false;
    bool died_ = false;
    float currentHipPin_ = 1;
    float hipPinVelocity_ = 0;
    float pinWeight_ = 1;
    bool staggerSignalled_ = false;
    // Fires StaggerStartSignal once, with the failure haptic and a medium shake.
    void AnnounceStagger();
    int loseBalanceListener_ = 0;
    std::vector<platform::di::SubscriptionToken> subscriptions_;
};

}  // namespace stumbrix
