/*
 * Drives the character from touch to walking, death or victory. Inject gathers the dependencies,
 * Awake completes the rig references and Start subscribes to the signals; control then waits for
 * the level to be activated. Update turns touches into alternating steps, while FixedUpdate moves
 * the root after the feet and adjusts the hip pin. Death can begin in TryDie or in the ragdoll's
 * own loss of balance; both paths share isStaggerStarted_ and staggerSignalled_, so the stagger is
 * announced once. A timer later reports its end.
 */
#include "game/player/player_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/flow/ab_test_controller.h"
#include "game/flow/settings.h"
#include "game/player/bone/bone_collision_relay.h"
#include "game/player/foot/foot_rigidbody_controller.h"
#include "game/player/foot/foot_states.h"
#include "game/player/foot/indicator_view.h"
#include "game/player/player_context.h"
#include "game/player/player_signals.h"
#include "library/camera/abstract_camera_controller.h"
#include "library/camera/abstract_follow_camera_controller.h"
#include "library/curves/timer.h"
#include "library/feedback/feedback_controller.h"
#include "library/input/i_input_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/statemachine/state_machine_controller.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/smooth_damp.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"
#include "platform/ragdoll/ragdoll_behaviour.h"
#include "platform/ragdoll/ragdoll_character.h"

namespace stumbrix {

using corvane::statemachine::IState;
using platform::MuscleGroup;

// Only the settings are required here; the other lookups may give null, which is why their users
// check first. The container is kept so that components added later by WireRig can be injected
// from it too.
void PlayerController::Inject(platform::di::Container& outer) {
    platform::di::Container& container = PlayerContext::For(*this, outer);
    diContainer_ = &container;
    settings_ = &container.Resolve<Settings>();
    inputController_ = container.TryResolve<corvane::input::IInputController>();
    left_ = container.TryResolve<corvane::statemachine::StateMachineController>("L");
    right_ = container.TryResolve<corvane::statemachine::StateMachineController>("R");
    signalBus_ = &container.Signals();
    cameraController_ = container.TryResolve<corvane::camera::AbstractCameraController>();
    feedbackController_ = container.TryResolve<corvane::feedback::FeedbackController>();
    abTestController_ = container.TryResolve<AbTestController>();
}

void PlayerController::Awake() {
    WireRig();
}

// The rig is built in code by the character component, so its parts are found rather than
// authored; the contact relays on the bones and feet are added here for the same reason.
void PlayerController::WireRig() {
    auto* character = gameObject().GetComponentInChildren<platform::RagdollCharacter>(true);
    if (character) {
        const platform::CharacterRig& rig = character->Build();
        // References that are already set win over the rig's, here and in the lines below, so a
        // scene can override single parts.
        if (!ragdoll) ragdoll = rig.ragdoll;
        if (!root) root = rig.root;
        if (!footL) footL = rig.footL;
        if (!footR) footR = rig.footR;
        if (!hip) hip = rig.hip;
        if (!head) head = rig.head;
        if (!lookAtIk) lookAtIk = rig.lookAt;
        if (!animator) animator = rig.animator;
        auto addFoot = [this](platform::Transform* bone, bool isRight) {
            if (!bone) return static_cast<FootRigidbodyController*>(nullptr);
            auto* foot = bone->gameObject().GetComponent<FootRigidbodyController>();
            // A foot that already carries the component keeps its own side flag and is not
            // injected again.
            if (!foot) {
                foot = bone->gameObject().AddComponent<FootRigidbodyController>();
                foot->isFootR = isRight;
                if (diContainer_) foot->Inject(*diContainer_);
            }
            return foot;
        };
        if (!ankleL) ankleL = addFoot(rig.ankleL, false);
        if (!ankleR) ankleR = addFoot(rig.ankleR, true);
        for (int b = 0; b < platform::bones::kCount; ++b) {
            platform::Transform* bone = rig.physicalBones[b];
            // Skipping bones that already have a relay keeps one contact from being reported twice
            // and preserves an authored group.
            if (!bone || bone->gameObject().GetComponent<BoneCollisionRelay>()) continue;
            auto* relay = bone->gameObject().AddComponent<BoneCollisionRelay>();
            relay->group = platform::bones::GroupOf(static_cast<platform::bones::Bone>(b));
            if (diContainer_) relay->Inject(*diContainer_);
        }
    }
    if (!target) target = hip ? hip : &transform();
    if (!indicatorView) indicatorView = gameObject().GetComponentInChildren<IndicatorView>(true);
    if (!playFinishAnimationTimer)
        playFinishAnimationTimer = gameObject().AddComponent<corvane::curves::Timer>();
    // The loss of balance is heard synchronously, so a death started by TryDie starts the
    // stagger timeout inside the behaviour's activation.
    if (ragdoll && !loseBalanceListener_)
        loseBalanceListener_ = ragdoll->onLoseBalance.Add([this] { OnStaggerStart(); });
}

void PlayerController::Start() {
    // The tag argument carries the signal type, since the handler's own type does not reveal it. A
    // failed subscription is logged and the remaining ones are still made.
    auto subscribe = [this](auto tag, auto handler) {
        using T = typename decltype(tag)::type;
        try {
            subscriptions_.push_back(signalBus_->Subscribe<T>(*this, handler));
        } catch (const platform::di::SignalError& e) {
            platform::Log::Error(*this, e.what());
        }
    };
    if (signalBus_) {
        subscribe(
            std::type_identity<corvane::LevelActivatedSignal>{},
            [this](const corvane::LevelActivatedSignal& s) { OnLevelActivated(s.IsActivated); });
        subscribe(std::type_identity<BoneCollideSignal>{},
                  [this](const BoneCollideSignal& s) { OnBoneCollide(s); });
        subscribe(std::type_identity<FootCollisionSignal>{},
                  [this](const FootCollisionSignal& s) { OnFootCollision(s); });
    }
    if (indicatorView) {
        // The marker gets the physical ankles, not the foot targets that the step states move.
        indicatorView->FootL = ankleL ? &ankleL->transform() : nullptr;
        indicatorView->FootR = ankleR ? &ankleR->transform() : nullptr;
        indicatorView->IsRightFoot = isRightFoot_;
    }
    if (lookAtIk && cameraController_) lookAtIk->SetTarget(&cameraController_->transform());
    // Smoothing starts from the pin the hips really have, so the first physics step does not jump
    // from an unrelated value.
    if (ragdoll)
        if (platform::Muscle* hips = ragdoll->FindMuscle(MuscleGroup::Hips))
            currentHipPin_ = hips->pinWeight;
    bool easier = abTestController_ && abTestController_->UseEasierControls();
    pinWeight_ = easier ? settings_->masterPinWeightEasy : settings_->masterPinWeight;
}

void PlayerController::OnDestroy() {
    // The listener captures a bare this pointer, so it must not stay registered after the
    // character is gone.
    if (ragdoll && loseBalanceListener_) ragdoll->onLoseBalance.Remove(loseBalanceListener_);
    loseBalanceListener_ = 0;
}

bool PlayerController::IsLimp() const {
    return ragdoll && ragdoll->IsLimp();
}

void PlayerController::Update() {
    if (!hasControl_) return;
    bool touching = inputController_ && inputController_->IsTouching();
    if (touching) {
        TryStartStep(isRightFoot_);
        // A limp body stays limp: pins come back only with a new character.
        if (ragdoll && !IsLimp()) ragdoll->SetPinWeight(pinWeight_);
    }
    // A fall is detected by height alone, with or without a touch. The test holds on every frame
    // after the fall, and TryDie ignores the repeats.
    if (hip && hip->Position().y < settings_->minimumHipYPosition) TryDie();
    // Stored last because TryStartStep needs the previous frame's value to tell a fresh touch from
    // a held one.
    isTouching_ = touching;
}

void PlayerController::TryStartStep(bool rightFoot) {
    auto* mine = rightFoot ? right_ : left_;
    auto* other = rightFoot ? left_ : right_;
    if (!mine || !other) return;
    // False on the first frame of a touch, true from the second on. The step state receives it as
    // IsByHold.
    bool hold = isTouching_;
    IState* otherState = other->CurrentState();
    float now = static_cast<float>(world().time().time);
    // A held touch waits until the other foot has finished. A fresh tap may cut in earlier: with a
    // minimum interval of 0.2 s, a tap 0.25 s after the last step starts at once, while one after
    // 0.1 s has to find the other foot finished.
    bool canStart = !otherState || otherState->IsFinished() ||
                    (!hold && now - stepTime_ >= settings_->minimumStepIntervalDuration);
    if (!canStart) return;
    if (rightFoot)
        mine->StartState<FootRStepState>([hold](FootRStepState& s) { s.IsByHold = hold; });
    else
        mine->StartState<FootLStepState>([hold](FootLStepState& s) { s.IsByHold = hold; });
    // Switching only after a successful start means a refused attempt is retried with the same
    // foot on the next touched frame.
    SwitchCurrentFoot();
    stepTime_ = now;
}

void PlayerController::SwitchCurrentFoot() {
    isRightFoot_ = !isRightFoot_;
    UpdateFootIndicator();
}

void PlayerController::UpdateFootIndicator() {
    if (indicatorView) indicatorView->IsRightFoot = isRightFoot_;
}

void PlayerController::FixedUpdate() {
    FollowFeet(world().time().fixedDeltaTime);
}

void PlayerController::FollowFeet(float dt) {
    if (!root || !ankleL || !ankleR || !settings_) return;
    platform::Vec3 l = ankleL->transform().Position();
    platform::Vec3 r = ankleR->transform().Position();
    platform::Vec3 current = root->Position();
    // The goal keeps x, takes its height from the lower ankle and its depth from the one further
    // forward. With ankles at z 1.0 and 1.4, the distance curve is read at 0.4 and its result
    // added to 1.4; with heights 0.1 and 0.3, footToRootHeight is added to 0.1.
    platform::Vec3 goal{
        current.x, std::min(l.y, r.y) + settings_->footToRootHeight,
        std::max(l.z, r.z) + settings_->rootToFootDistance.Evaluate(std::abs(l.z - r.z))};
    root->SetPosition(
        platform::SmoothDamp(current, goal, velocity_, settings_->rootSmoothTime, dt));

    // The root goes on following the feet of a limp body, but its hip pin must stay untouched, or
    // the body would be pulled upright again.
    if (!ragdoll || IsLimp()) return;
    float targetPin = settings_->hipPinCurve.Evaluate(platform::Vec3::Distance(l, r));
    currentHipPin_ = platform::SmoothDamp(currentHipPin_, targetPin, hipPinVelocity_,
                                          settings_->hipPinSmoothTime, dt);
    platform::Muscle* hips = ragdoll->FindMuscle(MuscleGroup::Hips);
    // The current muscle weight is passed back unchanged, so this call alters the pin while
    // setting mapping and damper to 1.
    float muscleWeight = hips ? hips->muscleWeight : 1.0f;
    ragdoll->SetMuscleWeights(MuscleGroup::Hips, muscleWeight, currentHipPin_, 1, 1);
}

void PlayerController::OnLevelActivated(bool isActivated) {
    hasControl_ = isActivated;
    if (indicatorView) indicatorView->IsEnabled = isActivated;
}

void PlayerController::OnFootCollision(const FootCollisionSignal&) {
    if (feedbackController_)
        feedbackController_->Feedback(*this, corvane::feedback::HapticTypes::LightImpact, -1);
}

// Kills only when the bone's group is listed in the settings as deadly and the object it met is on
// the water layer; other contacts are ignored.
void PlayerController::OnBoneCollide(const BoneCollideSignal& signal) {
    if (isStaggerStarted_) return;
    if (!settings_->HasBodyPartDeath(signal.MuscleGroup)) return;
    if (!signal.Collision) return;
    const platform::Collision& c = *signal.Collision;
    // The collider's own object is preferred, and the collision's object serves when there is no
    // collider.
    platform::GameObject* other = c.collider ? &c.collider->gameObject() : c.gameObject;
    if (other && other->Layer() == platform::layers::kWater) TryDie();
}

void PlayerController::TryDie() {
    if (isStaggerStarted_) return;
    // This must run before isStaggerStarted_ is set. Activation can call OnStaggerStart
    // synchronously, and with the flag already up that method would return without starting the
    // timeout, so StaggerFinishSignal would not follow.
    if (ragdoll && !ragdoll->Behaviours().empty()) ragdoll->Behaviours().back()->Activate();
    if (feedbackController_)
        feedbackController_->Feedback(*this, corvane::feedback::HapticTypes::HeavyImpact, -1);
    isStaggerStarted_ = true;
    // The loss of balance above has usually announced the stagger already.
    AnnounceStagger();
}

void PlayerController::AnnounceStagger() {
    // Has its own flag because TryDie and OnStaggerStart can both arrive here for the same death;
    // the second call must not repeat the haptics, the shake or the signal.
    if (staggerSignalled_) return;
    staggerSignalled_ = true;
    // The moment the level is lost reads in the hand and on the screen.
    if (feedbackController_)
        feedbackController_->Feedback(*this, corvane::feedback::HapticTypes::Failure,
                                      corvane::camera::CameraShakes::Medium, true, -1);
    if (signalBus_) signalBus_->TryFire<StaggerStartSignal>();
}

void PlayerController::OnStaggerStart() {
    if (isStaggerStarted_) return;
    isStaggerStarted_ = true;
    // A timer from the container is used if there is one; otherwise one is added to the character.
    corvane::curves::Timer* timer =
        diContainer_ ? diContainer_->TryResolve<corvane::curves::Timer>() : nullptr;
    if (!timer) timer = gameObject().AddComponent<corvane::curves::Timer>();
    timer->SetDuration(settings_->staggerTimeoutDuration);
    // The character may be destroyed before the timeout ends, so the callback holds a checked
    // reference instead of this.
    platform::Ref<PlayerController> self(this);
    timer->Play().Then([self] {
        if (auto* p = self.Get()) p->OnStaggerFinished();
    });
    if (indicatorView) indicatorView->IsEnabled = false;
    platform::Log::Info(*this, "Stagger started");
    AnnounceStagger();
}

void PlayerController::OnStaggerFinished() {
    // Lets the finish signal go out once per character, even if more than one timer were to
    // complete.
    if (died_) return;
    died_ = true;
    if (signalBus_) signalBus_->TryFire<StaggerFinishSignal>();
}

// Does nothing once a stagger has begun. Otherwise the arm weights, the pose and the camera change
// together after the configured delay, not at the call.
void PlayerController::TryPlayVictoryAnimation() {
    if (isStaggerStarted_ || !playFinishAnimationTimer) return;
    playFinishAnimationTimer->SetDuration(settings_->playFinishAnimationDelay);
    platform::Ref<PlayerController> self(this);
    playFinishAnimationTimer->Play().Then([self] {
        PlayerController* p = self.Get();
        if (!p) return;
        const MuscleWeightModel& m = p->settings_->finishMuscleModel;
        if (p->ragdoll)
            p->ragdoll->SetMuscleWeights(MuscleGroup::Arm, m.muscleWeight, m.pinWeight,
                                         m.mappingWeight, m.muscleDamper);
        int pose = p->world().random().Range(1, 7);
        // The number completes the trigger name: a pose of 3 sets "victory3".
        if (p->animator) p->animator->SetTrigger("victory" + std::to_string(pose));
        // The camera comes round to the face; the head already looks at it.
        if (auto* follow = dynamic_cast<corvane::camera::AbstractFollowCameraController*>(
                p->cameraController_))
            follow->SetCameraModel(
                p->finishCameraModel_.value_or(p->settings_->victoryCameraModel));
    });
}

void PlayerController::WatchFinishFrom(const corvane::camera::CameraModel& pose) {
    // The pose is remembered as well as applied, because the delayed victory callback sets the
    // camera again and would otherwise replace it with the settings' victory model.
    finishCameraModel_ = pose;
    // Only a follow camera accepts a model; with another kind, or with no camera, the cast gives
    // null and just the stored pose remains.
    if (auto* follow =
            dynamic_cast<corvane::camera::AbstractFollowCameraController*>(cameraController_))
        follow->SetCameraModel(pose);
}

// Goes from the collider to its rigidbody and then up the hierarchy, so a hit on a single bone
// finds the whole character. The result is null for a collider without a body, or for a body that
// belongs to no character.
PlayerController* PlayerController::GetFromCollider(const platform::Collider& collider) {
    platform::Rigidbody* body = collider.AttachedRigidbody();
    if (!body) return nullptr;
    return body->gameObject().GetComponentInParent<PlayerController>();
}

}  // namespace stumbrix
