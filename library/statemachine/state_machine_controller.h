#pragma once
// Runs one state at a time and forwards the frame, physics-step and late-frame calls to it. Each
// start resolves a fresh state object from the machine's own container, so the states' own
// dependencies are injected and no state is ever reused. Optional transitions are checked after
// every late frame and whenever the current state finishes.

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "library/statemachine/abstract_transition.h"
#include "library/statemachine/i_state.h"
#include "platform/core/object.h"

namespace corvane::statemachine {

class StateMachineController : public platform::Component {
public:
    using StateFactory = std::function<std::shared_ptr<IState>()>;

    IState* CurrentState() const { return state_.get(); }
    // Keeps the state alive past a following start (transitions hand the old one on).
    std::shared_ptr<IState> CurrentStateShared() const { return state_; }
    bool TransitionsEnabled() const { return transitionsEnabled_; }
    void SetTransitionsEnabled(bool enabled) { transitionsEnabled_ = enabled; }

    template <class T>
    bool IsState() const {
        return dynamic_cast<T*>(state_.get()) != nullptr;
    }

    // Starts a new T: the running state is stopped first, then the new one is resolved,
    // prepared, made current and begun.
    template <class T>
    T& StartState(std::function<void(T&)> prepare = {}) {
        return static_cast<T&>(StartState(std::type_index(typeid(T)), [&prepare](IState& s) {
            if (prepare) prepare(static_cast<T&>(s));
        }));
    }
    IState& StartState(std::type_index type, const std::function<void(IState&)>& prepare = {});

    void AddTransition(std::unique_ptr<AbstractTransition> transition);
    // Stops and clears the current state. Its Finished event still reaches the machine.
    void StopState();

    // Where state objects come from. Inject points this at the container's resolution; tests and
    // tools may register factories directly.
    void SetStateFactory(std::type_index type, StateFactory factory);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Inject(platform::di::Container& container) override;

private:
    void OnStateFinished();
    void CheckTransitions();
    std::shared_ptr<IState> CreateState(std::type_index type);

    bool transitionsEnabled_ = true;
    std::shared_ptr<IState> state_;
    std::vector<std::unique_ptr<AbstractTransition>> transitions_;
    platform::di::Container* diContainer_ = nullptr;
    std::vector<std::pair<std::type_index, StateFactory>> factories_;
    // Handlers the machine attached, per state object, so a replaced state is detached from it.
    struct Attachment {
        std::weak_ptr<IState> state;
        uint64_t id;
    };
    std::vector<Attachment> attachments_;
};

}  // namespace corvane::statemachine
