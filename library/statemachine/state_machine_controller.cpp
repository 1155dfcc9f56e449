/*
 * Runs one state at a time: StartState stops the old one, makes the next from a registered factory
 * and begins it. The frame callbacks forward to the current state, and enabled transitions are
 * checked after LateTick and when an attached state raises Finished. attachments_ pairs each
 * subscription with a weak reference to its state, so it can be undone without keeping the state
 * alive.
 */
#include "library/statemachine/state_machine_controller.h"

#include "platform/core/log.h"

namespace corvane::statemachine {

IState& StateMachineController::StartState(std::type_index type,
                                           const std::function<void(IState&)>& prepare) {
    const FactoryEntry* factory = nullptr;
    // The loop runs to the end, so of two factories for one type the later wins. An unknown type
    // throws before the old state is touched.
    for (auto& f : factories_)
        if (f.type == type) factory = &f;
    if (!factory)
        throw platform::di::ResolveError(std::string("StateMachineController cannot make ") +
                                         type.name());

    platform::Log::Info(*this, "Starting state " + factory->name);

    if (std::shared_ptr<IState> old = state_) {
        old->Stop();
        for (auto it = attachments_.begin(); it != attachments_.end();) {
            auto s = it->state.lock();
            if (!s || s == old) {
                if (s) s->Finished().Remove(it->id);
                it = attachments_.erase(it);
            } else {
                ++it;
            }
        }
        state_.reset();
    }

    std::shared_ptr<IState> next = factory->make();
    if (!next) throw platform::di::ResolveError("StateMachineController made no " + factory->name);
    if (prepare) prepare(*next);

    // Made current and subscribed before Begin, because a state may finish inside Begin and the
    // transition check has to see it.
    state_ = next;
    uint64_t id = next->Finished().Add([this] { OnStateFinished(); });
    attachments_.push_back({next, id});
    next->Begin();
    return *next;
}

void StateMachineController::AddTransition(std::unique_ptr<AbstractTransition> transition) {
    if (transition) transitions_.push_back(std::move(transition));
}

void StateMachineController::StopState() {
    // Kept alive through Stop, which may run while the state is itself on the stack.
    std::shared_ptr<IState> old = std::move(state_);
    state_.reset();
    if (old) old->Stop();
}

void StateMachineController::Update() {
    // The copy keeps the state alive if Tick itself leads to a switch.
    if (auto s = state_) s->Tick();
}

void StateMachineController::FixedUpdate() {
    if (auto s = state_) s->PhysicsTick();
}

void StateMachineController::LateUpdate() {
    if (auto s = state_) s->LateTick();
    CheckTransitions();
}

void StateMachineController::OnDestroy() {
    // The handlers capture a bare this, and a state held elsewhere can outlive the machine.
    for (auto& a : attachments_)
        if (auto s = a.state.lock()) s->Finished().Remove(a.id);
    attachments_.clear();
    state_.reset();
}

void StateMachineController::Inject(platform::di::Container& container) {
    diContainer_ = &container;
}

void StateMachineController::OnStateFinished() {
    // Dropped states that still finish keep reaching here, as stopped ones should.
    std::erase_if(attachments_, [](const Attachment& a) { return a.state.expired(); });
    CheckTransitions();
}

void StateMachineController::CheckTransitions() {
    if (!transitionsEnabled_) return;
    for (auto& t : transitions_) {
        // The first match in the order of adding wins and ends the check. The state passed is null
        // when none is running.
        if (t->CanTransition(state_.get())) {
            t->DoTransition(*this);
            return;
        }
    }
}

}  // namespace corvane::statemachine
