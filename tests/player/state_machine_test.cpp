/*
 * Exercises the state machine with small states that write what happens to them into a shared
 * journal. StartState stops the current state, has the container make the new one, runs an
 * optional prepare callback and then calls Begin. Transitions are checked when a state finishes
 * and again late in each world tick, and the tests use the two paths separately by either calling
 * Done or ticking the world. Tests that look at a replaced state hold a shared pointer to it,
 * because the machine lets go of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/statemachine/abstract_state.h"
#include "library/statemachine/state_machine_controller.h"
#include "library/statemachine/transition.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

using namespace corvane::statemachine;

namespace {

// Bound as one instance, so lines from different states land in a single list and their relative
// order can be compared.
struct Journal {
    std::vector<std::string> lines;
};

// Records its lifecycle in the journal but only counts its ticks, which keeps the expected journal
// independent of the number of frames.
class Walk : public AbstractState {
public:
    explicit Walk(platform::di::Container& c) : journal(c.Resolve<Journal>()) {
        journal.lines.push_back("Walk:create");
    }
    void Begin() override { journal.lines.push_back("Walk:begin"); }
    void Tick() override { ++ticks; }
    void PhysicsTick() override { ++physicsTicks; }
    void LateTick() override { ++lateTicks; }
    void Stop() override { journal.lines.push_back("Walk:stop"); }
    // Lets a test finish the state from outside, at a moment of its choosing.
    void Done() { Finish(); }
    Journal& journal;
    int ticks = 0, physicsTicks = 0, lateTicks = 0;
    bool prepared = false;
};

class Rest : public AbstractState {
public:
    explicit Rest(platform::di::Container& c) : journal(c.Resolve<Journal>()) {
        journal.lines.push_back("Rest:create");
    }
    void Begin() override { journal.lines.push_back("Rest:begin"); }
    void Stop() override { journal.lines.push_back("Rest:stop"); }
    void Done() { Finish(); }
    Journal& journal;
};

// Needs nothing from the container, so it can also be created directly as a local variable,
// without a machine.
class Jump : public AbstractState {
public:
    void Done() { Finish(); }
};

// The world and journal are declared before the container that refers to them, so they are built
// first and destroyed after it.
class StateMachineTest : public ::testing::Test {
protected:
    StateMachineTest() : container(world) {
        container.Bind<Journal>().FromInstance(journal);
        // Transient bindings give a new object on each resolve, which is what makes every
        // StartState return a fresh state. The machine below is single instead.
        container.Bind<Walk>().AsTransient();
        container.Bind<Rest>().AsTransient();
        container.Bind<Jump>().AsTransient();
        container.Bind<StateMachineController>().FromNewComponentOnNewObject().AsSingle();
        machine = &container.Resolve<StateMachineController>();
    }
    platform::World world;
    Journal journal;
    platform::di::Container container;
    StateMachineController* machine = nullptr;
};

TEST_F(StateMachineTest, StartingAStateStopsTheOldOneBeforeTheNewOneIsMade) {
    platform::LogCapture log;
    // The callback runs between construction and Begin, so the last journal line is still the
    // creation.
    Walk& walk = machine->StartState<Walk>([](Walk& w) {
        EXPECT_EQ(w.journal.lines.back(), "Walk:create");  // prepared before Begin
        w.prepared = true;
    });
    EXPECT_TRUE(walk.prepared);
    machine->StartState<Rest>();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Walk:create", "Walk:begin", "Walk:stop",
                                                       "Rest:create", "Rest:begin"}));
    EXPECT_TRUE(machine->IsState<Rest>());
    EXPECT_FALSE(machine->IsState<Walk>());
    EXPECT_TRUE(log.Contains("[StateMachineController] Starting state Walk"));
    EXPECT_TRUE(log.Contains("[StateMachineController] Starting state Rest"));
}

TEST_F(StateMachineTest, EveryStartMakesAFreshState) {
    IState* first = &machine->StartState<Walk>();
    // Keeps the first state alive, so the second cannot be given the same address and make the
    // comparison meaningless.
    std::shared_ptr<IState> keep = machine->CurrentStateShared();
    IState* second = &machine->StartState<Walk>();
    EXPECT_NE(first, second);
    EXPECT_EQ(machine->CurrentState(), second);
}

TEST_F(StateMachineTest, ForwardsFramePhysicsAndLateCalls) {
    // With a fixed step of 0.01 a frame of 0.02 holds two physics steps, against one Tick and one
    // LateTick.
    world.time().fixedDeltaTime = 0.01f;
    Walk& walk = machine->StartState<Walk>();
    world.Tick(0.02f);
    EXPECT_EQ(walk.ticks, 1);
    EXPECT_EQ(walk.lateTicks, 1);
    EXPECT_EQ(walk.physicsTicks, 2);
}

// No frame is run here, so a check can come only from a finish event. The guard belongs to Rest,
// the current state, so it would be counted if the old Walk still reached the machine.
TEST_F(StateMachineTest, AReplacedStateFinishingNoLongerReachesTheMachine) {
    int checks = 0;
    machine->AddTransition(std::make_unique<Transition<Rest, Jump>>(
        [&checks](Rest&) { return ++checks, false; }, nullptr));
    // The comma operator starts Walk first and then takes shared ownership of it, so Done can
    // still be called after the replacement.
    std::shared_ptr<IState> old = (machine->StartState<Walk>(), machine->CurrentStateShared());
    machine->StartState<Rest>();
    static_cast<Walk&>(*old).Done();
    EXPECT_EQ(checks, 0);
    static_cast<Rest&>(*machine->CurrentState()).Done();
    EXPECT_EQ(checks, 1);
}

// Stopping differs from replacing: the finish event of a stopped state still triggers a check.
// With no current state, the entry transition may then fire, and no tick is needed.
TEST_F(StateMachineTest, AStoppedStateFinishingStillRunsTheTransitionCheck) {
    machine->AddTransition(std::make_unique<EntryTransition<Jump>>([] { return true; }, nullptr));
    machine->SetTransitionsEnabled(true);
    machine->StartState<Walk>();
    std::shared_ptr<IState> walk = machine->CurrentStateShared();
    machine->StopState();
    EXPECT_EQ(machine->CurrentState(), nullptr);
    EXPECT_EQ(journal.lines.back(), "Walk:stop");
    static_cast<Walk&>(*walk).Done();
    EXPECT_TRUE(machine->IsState<Jump>());
}

TEST_F(StateMachineTest, TransitionsDisabledFinishingStartsNothing) {
    machine->AddTransition(
        std::make_unique<Transition<Walk, Rest>>([](Walk& w) { return w.IsFinished(); }, nullptr));
    machine->SetTransitionsEnabled(false);
    Walk& walk = machine->StartState<Walk>();
    walk.Done();
    // Done covers the check on finishing and this tick covers the late one; with transitions
    // disabled neither may leave Walk.
    world.Tick(0.02f);
    EXPECT_TRUE(machine->IsState<Walk>());
}

// Both conditions hold at once, so the order of AddTransition decides. After the first fires the
// current state is Rest, and the transition to Jump no longer applies.
TEST_F(StateMachineTest, OnlyTheFirstMatchingTransitionFires) {
    std::vector<std::string> fired;
    machine->AddTransition(
        std::make_unique<Transition<Walk, Rest>>([](Walk& w) { return w.IsFinished(); },
                                                 [&fired](Walk& from, Rest& to) {
                                                     // The callback receives the old state as well, and
                                                     // its finished flag is still set.
                                                     EXPECT_TRUE(from.IsFinished());
                                                     fired.push_back("rest");
                                                     (void)to;
                                                 }));
    machine->AddTransition(std::make_unique<Transition<Walk, Jump>>(
        [](Walk& w) { return w.IsFinished(); },
        [&fired](Walk&, Jump&) { fired.push_back("jump"); }));
    machine->StartState<Walk>().Done();  // the finish handler checks transitions at once
    EXPECT_EQ(fired, std::vector<std::string>{"rest"});
    EXPECT_TRUE(machine->IsState<Rest>());
}

TEST_F(StateMachineTest, TransitionPrepareRunsOnTheNewStateBeforeItBegins) {
    bool prepared = false;
    machine->AddTransition(std::make_unique<Transition<Walk, Rest>>(
        [](Walk& w) { return w.ticks > 0; },
        [&](Rest& r) {
            prepared = true;
            EXPECT_EQ(r.journal.lines.back(), "Rest:create");
        },
        nullptr));
    machine->StartState<Walk>();
    world.Tick(0.02f);  // tick, then the late check
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(machine->IsState<Rest>());
}

TEST_F(StateMachineTest, EntryTransitionNeverFiresWhileAStateIsCurrentEvenFinished) {
    int entries = 0;
    machine->AddTransition(
        std::make_unique<EntryTransition<Jump>>([] { return true; }, [&](Jump&) { ++entries; }));
    Walk& walk = machine->StartState<Walk>();
    // Sets the flag without raising the event, so the machine can notice it only during the tick.
    // A finished state still occupies the machine until it is stopped or replaced.
    walk.SetIsFinished(true);
    world.Tick(0.02f);
    EXPECT_EQ(entries, 0);
    machine->StopState();
    world.Tick(0.02f);
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(machine->IsState<Jump>());
}

TEST(AbstractStateTest, FinishRaisesOnceAndSettingTheFlagRaisesNothing) {
    Jump a;
    int raised = 0;
    a.Finished().Add([&] { ++raised; });
    a.Done();
    a.Done();
    EXPECT_EQ(raised, 1);
    Jump b;
    // The counter is shared with the first object, so a total still at 1 means this one raised
    // nothing.
    b.Finished().Add([&] { ++raised; });
    b.SetIsFinished(true);
    EXPECT_TRUE(b.IsFinished());
    b.Done();  // already finished: silent
    EXPECT_EQ(raised, 1);
}

TEST_F(StateMachineTest, AStateMayReplaceItselfFromItsOwnTick) {
    // The foot states start their successor from inside Tick; the running object must survive.
    class SelfReplacing : public AbstractState {
    public:
        StateMachineController* machine = nullptr;
        void Tick() override {
            machine->StartState<Jump>();
            // This write is valid only while something still owns the object, so the machine has
            // to hold it for the length of the call.
            alive = 42;  // touches this after the machine dropped it
        }
        int alive = 0;
    };
    container.Bind<SelfReplacing>().AsTransient();
    // The machine pointer must be set in the prepare callback, since Tick dereferences it on the
    // first frame.
    machine->StartState<SelfReplacing>([this](SelfReplacing& s) { s.machine = machine; });
    world.Tick(0.02f);
    EXPECT_TRUE(machine->IsState<Jump>());
}

}  // namespace
