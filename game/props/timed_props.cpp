/*
 * Runs timed props in two ways. The hand and the bat build one endless tween sequence that turns
 * their own rigid body, while the ball launcher and the vegetable rain keep going by booking their
 * next step from the current one. Those with a choice of start pass Begin or a first delay to a
 * shared helper that runs it now or at the level start; the rain waits for the level start signal.
 * Fallen vegetables go round through a queue of hidden objects, and the ball colours and the pit
 * door act once.
 */
#include "game/props/timed_props.h"

#include "game/props/level_start_hook.h"
#include "game/props/prop_helpers.h"
#include "library/levelmanagement/level_signals.h"
#include "library/utilities/collections.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/signal_hub.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/material_renderer.h"
#include "platform/tween/tween_engine.h"

namespace level_props {

using platform::Ease;
using platform::Vec3;

namespace {

// A turning prop without a body of its own would turn nothing; say so once.
platform::Rigidbody* OwnBody(const platform::Component& c) {
    auto* body = c.GetComponent<platform::Rigidbody>();
    if (!body)
        platform::Log::Error(c, "\"" + c.gameObject().Name() + "\" has no rigid body to turn");
    return body;
}

// Loops without end on the fixed step, in time with the physics that owns the body, and ties the
// sequence to the owner's life so that it does not go on turning a destroyed prop's body.
platform::SequencePtr Forever(const platform::Component& owner, platform::SequencePtr s) {
    s->SetLoops(-1, platform::LoopType::Restart);
    s->SetUpdate(platform::UpdateType::Fixed);
    s->SetLink(owner.LifeToken());
    return s;
}

// Stops the sequence where it is, without jumping to its end pose. An empty pointer is accepted,
// so this can run before the first Begin and in OnDestroy when Begin never ran.
void Kill(platform::SequencePtr& s) {
    if (s) s->Kill(false);
    s.reset();
}

}  // namespace

// ---- StompingHand ----

void StompingHand::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
}

void StompingHand::Awake() {
    _rigidbody = OwnBody(*this);
}

void StompingHand::Start() {
    // Begin dereferences the body, so a hand without one is never started; OwnBody has already
    // logged the error in Awake.
    if (!_rigidbody) return;
    stumbrix::BeginNowOrAtLevelStart(*this, signalBus_, enableOnLevelStart, [this] { Begin(); });
}

void StompingHand::Begin() {
    Kill(sequence_);
    const float t = RotTime;
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    auto s = tweens.Sequence();
    // With RotTime 1 the raise takes 0 to 1 s, the hold 1 to 2 s, the slam 2 to 2.5 s and the rest
    // 2.5 to 3 s; the sound comes at 2 + 0.5 / 2.75, about 2.18 s. Changing a step's length means
    // changing the callback's time with it.
    s->Append(TweenBodyRotation(*_rigidbody, kRaised, t, Ease::Linear));
    s->AppendInterval(t);
    s->Append(TweenBodyRotation(*_rigidbody, kDown, t / 2, Ease::OutBounce));
    s->AppendInterval(t / 2);
    // An out-bounce first reaches its end at 1/2.75 of its time: the moment of the slam.
    if (!stompSound.empty())
        s->InsertCallback(2 * t + t / 2 / 2.75f, [this] { PlayPropSound(*this, stompSound); });
    sequence_ = Forever(*this, s);
}

void StompingHand::OnDestroy() {
    Kill(sequence_);
}

// ---- Baseball ----

void Baseball::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
}

void Baseball::Awake() {
    _rigidbody = OwnBody(*this);
}

void Baseball::Start() {
    if (!_rigidbody) return;
    stumbrix::BeginNowOrAtLevelStart(*this, signalBus_, enableOnLevelStart, [this] { Begin(); });
}

void Baseball::Begin() {
    Kill(sequence_);
    const float q = QuarterRotateAm;
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    // The targets are poses a quarter turn apart, and 0 is the same heading as -360, so the fourth
    // turn closes the circle. With a quarter of 1 s the bounce ends at 4 s and the rest at 5.5 s.
    auto s = tweens.Sequence();
    for (float y : {-90.0f, -180.0f, -270.0f})
        s->Append(TweenBodyRotation(*_rigidbody, {0, y, 0}, q, Ease::Linear));
    s->Append(TweenBodyRotation(*_rigidbody, {0, 0, 0}, q, Ease::OutBounce));
    s->AppendInterval(1.5f * q);
    sequence_ = Forever(*this, s);
}

void Baseball::OnDestroy() {
    Kill(sequence_);
}

// ---- BallShooter ----

void BallShooter::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
}

void BallShooter::Start() {
    stumbrix::BeginNowOrAtLevelStart(*this, signalBus_, enableOnLevelStart,
                                     [this] { After(*this, kInterval, [this] { Shoot(); }); });
}

void BallShooter::Shoot() {
    // The next shot is booked before the ball is made, so a template that fails to spawn costs one
    // shot and does not stop the launcher. At 3 s between shots and 5 s of life, at most two balls
    // of one launcher exist together.
    After(*this, kInterval, [this] { Shoot(); });
    platform::GameObject* ball = SpawnTemplate(*this, BallGO);
    if (!ball) return;
    ball->transform().SetPositionAndRotation(transform().Position(), platform::Quat::Identity());
    ball->transform().SetLocalScale(Vec3{Scale, Scale, Scale});
    // A velocity change ignores mass, so heavy and light ball templates leave at the same speed.
    if (auto* body = ball->GetComponent<platform::Rigidbody>())
        body->AddForce(transform().Forward() * ShootForce, platform::ForceMode::VelocityChange);
    else
        platform::Log::Error(*this, "ball template \"" + BallGO + "\" has no rigid body");
    DestroyAfter(*this, ball, kBallLife);
    PlayPropSound(*this, shotSound);
}

// ---- BallColors ----

void BallColors::Awake() {
    if (BallMats.empty()) {
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has no colours to pick from");
        return;
    }
    // One material is made per colour, not per renderer: three colours and ten renderers give
    // three materials, and renderers that draw the same colour share one.
    std::vector<std::shared_ptr<platform::Material>> materials;
    for (const auto& c : BallMats)
        materials.push_back(std::make_shared<platform::Material>("Ball", c));
    for (auto* r : InChildren<platform::MaterialRenderer>(*this))
        r->SetSharedMaterial(corvane::Collections::GetRandom(materials, world().random()));
}

// ---- BallPitDoor ----

void BallPitDoor::OnTriggerEnter(platform::Collider& other) {
    if (_moved || !IsOnPlayerLayer(other.gameObject())) return;
    // Set before the parent is looked up, so the door gets one attempt, and later contacts return
    // above without a second slide or sound.
    _moved = true;
    platform::Transform* door = transform().Parent();
    if (!door) return;
    world().GetSystem<platform::TweenEngine>().LocalMoveX(*door, -1, 1)->SetTarget(door);
    PlayPropSound(*this, openSound);
}

// ---- VegetableRain ----

void VegetableRain::Inject(platform::di::Container& container) {
    _signalBus = &container.Signals();
}

void VegetableRain::Start() {
    StopAllRoutines();
    // Vegetables placed by hand are hidden and queued first, so the rain uses them up before it
    // spawns from a template.
    for (Vegetable* v : world().FindObjectsOfType<Vegetable>()) {
        v->gameObject().SetActive(false);
        _vegetables.emplace_back(&v->gameObject());
    }
    if (!_signalBus) {
        platform::Log::Warning(*this,
                               "\"" + gameObject().Name() + "\" cannot hear the level start");
        return;
    }
    _signalBus->Subscribe<corvane::LevelStartSignal>(*this, [this] { RainRoutine(); });
}

void VegetableRain::RainRoutine() {
    After(*this, kFirstDelay, [this] { RainStep(); });
}

// The next drop is booked whatever CreateNewVegetable did, so a failed spawn leaves a gap and the
// rain goes on.
void VegetableRain::RainStep() {
    CreateNewVegetable();
    After(*this, RainTime, [this] { RainStep(); });
}

void VegetableRain::CreateNewVegetable() {
    if (Vegetables.empty()) {
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has no vegetables to drop");
        return;
    }
    // The name matters only when the queue is empty; a queued vegetable is reused whatever its
    // kind.
    const std::string& name = corvane::Collections::GetRandom(Vegetables, world().random());
    const Vec3 spawn =
        transform().Position() + RandomBetween(world().random(), OffsetMin, OffsetMax);
    // Vegetables destroyed by something else leave dead entries behind; skip them.
    while (!_vegetables.empty() && !_vegetables.front()) _vegetables.pop_front();
    platform::GameObject* vegetable = nullptr;
    if (_vegetables.empty()) {
        vegetable = SpawnTemplate(*this, name);
        if (!vegetable) return;
        vegetable->transform().SetPositionAndRotation(spawn, RandomRotation(world().random()));
    } else {
        // The front is the one that has waited longest, since PoolRoutine adds at the back. It is
        // moved while still hidden, with its velocity cleared so that no speed from the last fall
        // carries over, and it keeps its old rotation.
        vegetable = _vegetables.front().Get();
        _vegetables.pop_front();
        if (auto* body = vegetable->GetComponent<platform::Rigidbody>()) body->SetVelocity({});
        vegetable->transform().SetPosition(spawn);
        vegetable->SetActive(true);
    }
    PoolRoutine(vegetable, kFallTime);
}

// Takes a vegetable back after its fall. While it falls it is not in the queue, so the queue holds
// hidden ones. With RainTime 1 and a fall of 10 s, about eleven vegetables take turns if none were
// placed by hand.
void VegetableRain::PoolRoutine(platform::GameObject* vegetable, float t) {
    platform::Ref<platform::GameObject> ref(vegetable);
    StartRoutine(platform::routines::WaitFrames(1, [this, ref, t] {
        // The reference turns empty if something else destroys the vegetable during the wait. One
        // found hidden after the first frame is not queued again.
        if (!ref || !ref->ActiveInHierarchy()) return;
        After(*this, t, [this, ref] {
            if (!ref) return;
            ref->SetActive(false);
            _vegetables.push_back(ref);
        });
    }));
}

}  // namespace level_props
