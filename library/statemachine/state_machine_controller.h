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
#include "platform/di/container.h"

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
        static_assert(std::is_base_of_v<IState, T>);
        RegisterStateType<T>();
        return static_cast<T&>(StartState(std::type_index(typeid(T)), [&prepare](IState& s) {
            if (prepare) prepare(static_cast<T&>(s));
        }));
    }
    // By a type object: the type must have been started or registered on this machine before.
    IState& StartState(std::type_index type, const std::function<void(IState&)>& prepare = {});
    // Makes a type startable by its type object, resolved from the machine's container.
    template <class T>
    void RegisterStateType() {
        std::type_index key(typeid(T));
        for (auto& f : factories_)
            if (f.type == key) return;
        factories_.push_back({key, TypeName<T>(), [this]() -> std::shared_ptr<IState> {
                                  if (!diContainer_)
                                      throw platform::di::ResolveError(
                                          "StateMachineController has no container for " +
                                          TypeName<T>());
                                  return diContainer_->ResolveShared<T>();
                              }});
    }

    void AddTransition(std::unique_ptr<AbstractTransition> transition);
    // Stops and clears the current state. Its Finished event still reaches the machine.
    void StopState();

    // Where state objects come from when not from the container (tests, tools).
    template <class T>
    void SetStateFactory(std::function<std::shared_ptr<T>()> factory) {
        std::type_index key(typeid(T));
        std::erase_if(factories_, [key](const FactoryEntry& f) { return f.type == key; });
        factories_.push_back({key, TypeName<T>(), [factory] { return factory(); }});
    }
    void SetContainer(platform::di::Container* container) { diContainer_ = container; }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Inject(platform::di::Container& container) override;

private:
    void OnStateFinished();
    void CheckTransitions();
    template <class T>
    static std::string TypeName() {
        return platform::TypeName<T>();
    }

    bool transitionsEnabled_ = true;
    std::shared_ptr<IState> state_;
    std::vector<std::unique_ptr<AbstractTransition>> transitions_;
    platform::di::Container* diContainer_ = nullptr;
    struct FactoryEntry {
        std::type_index type;
        std::string name;
        StateFactory make;
    };
    std::vector<FactoryEntry> factories_;
    // Handlers the machine attached, per state object, so a replaced state is detached from it.
    struct Attachment {
        std::weak_ptr<IState> state;
        uint64_t id;
    };
    std::vector<Attachment> attachments_;
};

}  // namespace corvane::statemachine
