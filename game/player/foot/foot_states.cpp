/*
 * Moves the ragdoll's foot targets through a step and then sets them down. A step state's Begin
 * brings the target near the physical foot and drives it with curve players and a timer; the end
 * of the timer, or releasing the touch late enough, calls OnFinish, which starts the finish state
 * for that foot. That state arms the ankle's landing report, tweens the target to the ground and
 * stops itself when the tween completes. Inject must come before Begin in both, and Stop gives up
 * the step's players and timer.
 */
#include "game/player/foot/foot_states.h"

#include <algorithm>

#include "game/flow/settings.h"
#include "game/player/foot/foot_rigidbody_controller.h"
#include "library/input/i_input_controller.h"
#include "game/player/player_controller.h"
#include "library/curves/animation_curve_player.h"
#include "library/curves/timer.h"
#include "library/statemachine/state_machine_controller.h"
#include "platform/di/container.h"
#include "platform/physics/physics_world.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/ragdoll_behaviour.h"
#include "platform/tween/tween_engine.h"

namespace stumbrix {

using corvane::curves::AnimationCurvePlayer;
using corvane::curves::Timer;
using platform::Vec3;

namespace {

// Casts take a bit mask, not a layer number, hence the shift.
constexpr uint32_t kGround = 1u << platform::layers::kWater;

float Now(platform::World& world) {
    return static_cast<float>(world.time().time);
}

}  // namespace

// ---- Step ----------------------------------------------------------------------------------

void AbstractFootStepState::Inject(platform::di::Container& container) {
    stateMachineController_ = &container.Resolve<corvane::statemachine::StateMachineController>();
    settings_ = &container.Resolve<Settings>();
    inputController_ = container.TryResolve<corvane::input::IInputController>();
    signalBus_ = &container.Signals();
    playerController_ = container.TryResolve<PlayerController>();
    if (playerController_) {
        root_ = playerController_->Root();
        footL_ = playerController_->FootL();
        footR_ = playerController_->FootR();
    }
    footXCurve_ = &container.Resolve<AnimationCurvePlayer>();
    footYCurve_ = &container.Resolve<AnimationCurvePlayer>();
    footZCurve_ = &container.Resolve<AnimationCurvePlayer>();
    // Taken from the container or made here, the timer is destroyed by Stop in either case.
    timer_ = container.TryResolve<Timer>();
    if (!timer_) timer_ = container.CreateComponentOnNewObject<Timer>();
}

float AbstractFootStepState::Progress() const {
    // A missing timer or a zero length counts as no progress, which also avoids dividing by zero.
    if (!timer_ || timer_->Duration() <= 0) return 0;
    return timer_->CurrentTime() / timer_->Duration();
}

void AbstractFootStepState::Begin() {
    platform::Transform* foot = Foot();
    FootRigidbodyController* body = FootRigidbody();
    if (!foot || !body || !settings_) return;
    // Set only once the needed objects are known to be there; until then Tick does nothing.
    started_ = true;
    platform::World& world = body->world();

    // Pull the target back to within reach of the physical foot, then onto the ground.
    Vec3 p = foot->Position();
    Vec3 q = body->transform().Position();
    Vec3 d = p - q;
    float length = d.Length();
    // When target and foot coincide there is no direction to take, so zero keeps s at the foot.
    Vec3 direction = length > 0.00001f ? d / length : Vec3::Zero();
    // With a limit of 0.3, a target 0.5 away is pulled in to 0.3, while one 0.2 away stays where
    // it is.
    Vec3 s = q + direction * std::min(length, settings_->maxIkDistanceToFoot);
    platform::RaycastHit hit;
    if (world.GetSystem<platform::PhysicsWorld>().SphereCast(s + Vec3::Up() * 0.1f,
                                                             settings_->footRaycastRadius,
                                                             Vec3::Down(), hit, 100.0f, kGround))
        s = hit.point;
    foot->SetPosition(s);

    // A positive Direction means the right foot is stepping, so the other is the left.
    platform::Transform* other = Direction() > 0 ? footL_ : footR_;
    float otherZ = other ? other->Position().z : s.z;
    // The reach is measured from the other foot. If this one is 0.2 behind it, with
    // maxDistanceBetweenFeet 0.6 and maxStepSize 0.7, then 0.2 + 0.6 = 0.8 is cut to 0.7.
    maxStepSize_ =
        std::min(otherZ - s.z + settings_->maxDistanceBetweenFeet, settings_->maxStepSize);
    footStartPos_ = foot->Position();

    struct Channel {
        AnimationCurvePlayer* player;
        const corvane::curves::ScaledAnimationCurve* curve;
        int axis;
    };
    const Channel channels[] = {{footXCurve_, &settings_->footX, 0},
                                {footYCurve_, &settings_->footY, 1},
                                {footZCurve_, &settings_->footZ, 2}};
    // The callbacks hold the flag weakly: they do nothing once Stop has cleared it or the state
    // that owned it is gone.
    std::weak_ptr<bool> alive = alive_;
    for (const Channel& c : channels) {
        c.player->SetMode(AnimationCurvePlayer::Modes::Fixed);
        c.player->SetScaledAnimationCurve(*c.curve);
        c.player->Tick.Add([this, alive, axis = c.axis](float value) {
            auto a = alive.lock();
            if (!a || !*a) return;
            platform::Transform* f = Foot();
            if (!f) return;
            // Reads the current position and changes one axis, so the players do not overwrite
            // each other's work.
            Vec3 pos = f->Position();
            if (axis == 0) pos.x = footStartPos_.x + Direction() * value;
            if (axis == 1) pos.y = footStartPos_.y + value;
            if (axis == 2) {
                // The root is read at each tick, so the step lengthens as the body moves on. From
                // start 1.0 with maxStepSize_ 0.5, root at 1.2 and value 0.5, z is 1.0 + 0.7 * 0.5
                // = 1.35.
                float rootZ = root_ ? root_->Position().z : footStartPos_.z;
                pos.z = footStartPos_.z + (maxStepSize_ + (rootZ - footStartPos_.z)) * value;
            }
            f->SetPosition(pos);
        });
    }

    // The longest of the three curves sets the length, so no channel is cut short by the timer.
    timer_->SetDuration(
        std::max({settings_->footX.X(), settings_->footY.X(), settings_->footZ.X()}));
    timer_->Play().Then([this, alive] {
        auto a = alive.lock();
        if (a && *a) OnFinish();
    });
    // The sideways player only lends its length to the step: the foot keeps its line.
    footYCurve_->Play();
    footZCurve_->Play();
}

void AbstractFootStepState::Tick() {
    if (!started_ || !settings_) return;
    float progress = Progress();
    // While the touch lasts only the timer can end the step.
    if (inputController_ && inputController_->IsTouching()) return;
    if (progress < settings_->minStepProgressPerTouch) return;
    // A hold released early enough in the step switches the current foot before the step is
    // finished.
    if (IsByHold && progress <= settings_->touchHoldMinimumProgressToSwitchFeet &&
        playerController_)
        playerController_->SwitchCurrentFoot();
    OnFinish();
}

void AbstractFootStepState::Stop() {
    *alive_ = false;
    for (AnimationCurvePlayer* p : {footXCurve_, footYCurve_, footZCurve_}) {
        if (!p) continue;
        p->Stop();
        p->world().Destroy(&p->gameObject());
    }
    // Null pointers make a second Stop harmless and let Progress return 0.
    footXCurve_ = footYCurve_ = footZCurve_ = nullptr;
    if (timer_) {
        timer_->Stop();
        timer_->world().Destroy(&timer_->gameObject());
        timer_ = nullptr;
    }
}

FootRigidbodyController* FootLStepState::FootRigidbody() const {
    return playerController_ ? playerController_->AnkleL() : nullptr;
}

FootRigidbodyController* FootRStepState::FootRigidbody() const {
    return playerController_ ? playerController_->AnkleR() : nullptr;
}

void FootLStepState::OnFinish() {
    if (stateMachineController_) stateMachineController_->StartState<FootLFinishState>();
}

void FootRStepState::OnFinish() {
    if (stateMachineController_) stateMachineController_->StartState<FootRFinishState>();
}

// ---- Finish --------------------------------------------------------------------------------

void AbstractFootFinishState::Inject(platform::di::Container& container) {
    stateMachineController_ = &container.Resolve<corvane::statemachine::StateMachineController>();
    settings_ = &container.Resolve<Settings>();
    signalBus_ = &container.Signals();
    if (auto* player = container.TryResolve<PlayerController>()) {
        ragdoll_ = player->GetRagdoll();
        footL_ = player->FootL();
        footR_ = player->FootR();
        ankleL_ = player->AnkleL();
        ankleR_ = player->AnkleR();
    }
}

void AbstractFootFinishState::Begin() {
    platform::Transform* foot = Foot();
    if (!foot || !settings_ || !stateMachineController_) return;
    platform::World& world = stateMachineController_->world();
    startTime_ = Now(world);

    // Arms the ankle on the same side as the target; its next contact with the kWater layer sends
    // the landing signal and disarms it.
    FootRigidbodyController* ankle = foot == footL_ ? ankleL_ : ankleR_;
    if (ankle) ankle->CheckForCollisionOnce = true;

    platform::RaycastHit hit;
    foundGround_ = world.GetSystem<platform::PhysicsWorld>().SphereCast(
        foot->Position() + settings_->footRaycastOffset, settings_->footRaycastRadius, Vec3::Down(),
        hit, 100.0f, kGround);
    Vec3 ground;
    if (foundGround_) {
        ground = hit.point;
    } else {
        // Nothing below: the character steps into the void and falls limp.
        if (ragdoll_ && !ragdoll_->Behaviours().empty()) ragdoll_->Behaviours().back()->Activate();
        // The foot still gets a place to go, one unit down, so the tween runs and the state can
        // end as usual.
        ground = foot->Position() + Vec3(0, -1, 0);
    }
    // The target stands for the ankle, not the sole, so it stops footAnkleOffset above the hit
    // point.
    placement_ = ground + Vec3::Up() * settings_->footAnkleOffset;
    // The tween's callback shares ownership of the counter and does not touch the state, so it may
    // complete after the state is gone.
    std::shared_ptr<int> semaphore = completionSemaphore_;
    world.GetSystem<platform::TweenEngine>()
        .Move(*foot, placement_, settings_->placeFootSpeed)
        ->OnComplete([semaphore] { ++*semaphore; });
}

void AbstractFootFinishState::Tick() {
    if (!stateMachineController_ || !settings_) return;
    // Two separate conditions: after the delay the state is marked finished even if the foot is
    // still moving, while the state stops only when the tween has completed.
    if (Now(stateMachineController_->world()) - startTime_ >=
        settings_->delayBeforeSwitchFeetOnHold)
        SetIsFinished(true);
    if (*completionSemaphore_ >= 1) stateMachineController_->StopState();
}

}  // namespace stumbrix
