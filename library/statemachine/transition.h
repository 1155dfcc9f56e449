/*
 * Tests whether a state machine may move on and carries out the move. CanTransition only inspects
 * the current state and the condition; DoTransition starts the target through the machine's
 * StartState. The prepare callback therefore runs before the new state begins, and the transition
 * callback afterwards, on a state that has already begun.
 */
#pragma once
// Transition rules: from a running TFrom to a new TTo, and into a T from an empty machine.

#include <functional>
#include <memory>
#include <utility>

#include "library/statemachine/abstract_transition.h"
#include "library/statemachine/state_machine_controller.h"

namespace corvane::statemachine {

template <class TFrom, class TTo>
class Transition : public AbstractTransition {
public:
    using ConditionFn = std::function<bool(TFrom&)>;
    using PrepareFn = std::function<void(TTo&)>;
    using OnTransitionFn = std::function<void(TFrom&, TTo&)>;

    Transition(ConditionFn condition, OnTransitionFn onTransition)
        : Condition(std::move(condition)), OnTransitionCallback(std::move(onTransition)) {}
    Transition(ConditionFn condition, PrepareFn prepare, OnTransitionFn onTransition)
        : Condition(std::move(condition)),
          PrepareCallback(std::move(prepare)),
          OnTransitionCallback(std::move(onTransition)) {}

    // The cast yields null both for an empty machine and for a state of another type, so the
    // condition only ever sees a live TFrom. An empty condition counts as false instead of
    // throwing when called.
    bool CanTransition(IState* current) override {
        auto* from = dynamic_cast<TFrom*>(current);
        return from && Condition && Condition(*from);
    }
    void DoTransition(StateMachineController& machine) override {
        // Taken before StartState, which stops and replaces the running state; without this shared
        // reference the old state could be destroyed before the callback receives it.
        std::shared_ptr<IState> old = machine.CurrentStateShared();
        TTo& next = machine.StartState<TTo>(PrepareCallback);
        if (OnTransitionCallback)
            if (auto* from = dynamic_cast<TFrom*>(old.get())) OnTransitionCallback(*from, next);
    }

    ConditionFn Condition;
    PrepareFn PrepareCallback;
    OnTransitionFn OnTransitionCallback;
};

template <class T>
class EntryTransition : public AbstractTransition {
public:
    using ConditionFn = std::function<bool()>;
    using PrepareFn = std::function<void(T&)>;
    using OnTransitionFn = std::function<void(T&)>;

    EntryTransition(ConditionFn condition, OnTransitionFn onTransition)
        : Condition(std::move(condition)), OnTransitionCallback(std::move(onTransition)) {}
    EntryTransition(ConditionFn condition, PrepareFn prepare, OnTransitionFn onTransition)
        : Condition(std::move(condition)),
          prepareCallback(std::move(prepare)),
          OnTransitionCallback(std::move(onTransition)) {}

    // Requires an empty machine, so this rule cannot interrupt a running state.
    bool CanTransition(IState* current) override {
        return current == nullptr && Condition && Condition();
    }
    void DoTransition(StateMachineController& machine) override {
        // An empty prepare callback is fine here, because StartState tests it before calling.
        T& next = machine.StartState<T>(prepareCallback);
        if (OnTransitionCallback) OnTransitionCallback(next);
    }

    ConditionFn Condition;
    PrepareFn prepareCallback;
    OnTransitionFn OnTransitionCallback;
};

}  // namespace corvane::statemachine
