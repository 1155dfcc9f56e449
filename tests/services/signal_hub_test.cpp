/*
 * Checks the hub that delivers typed signals to subscribed handlers. A signal must be declared
 * before it can be subscribed to or fired, and handlers run inside the fire call, so counters can
 * be read right after it. Subscriptions end by token, with a scoped object, with the component
 * they are tied to, or with the hub they were made through. A hub may have a parent, and a signal
 * is then handled by whichever hub up the chain declares it.
 */
#include "platform/di/signal_hub.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

using namespace platform;
using platform::di::SignalError;
using platform::di::SignalHub;

namespace {

// Signals without fields are told apart by their type alone.
struct PlaySignal {};
struct LevelStartSignal {};
struct LevelWrapSignal {};
struct LevelFinishedSignal {
    int level = 0;
    bool success = false;
};

class SignalHubTest : public ::testing::Test {
protected:
    // Some tests provoke warnings on purpose; they are kept off stderr but still reach the log
    // capture.
    void SetUp() override { Log::SetStderrEnabled(false); }
    void TearDown() override { Log::SetStderrEnabled(true); }
    LogCapture log;
    SignalHub hub;
};

TEST_F(SignalHubTest, FiredRecordReachesHandlersInSubscriptionOrder) {
    hub.Declare<LevelFinishedSignal>();
    std::vector<int> seen;
    hub.Subscribe<LevelFinishedSignal>(
        [&](const LevelFinishedSignal& s) { seen.push_back(s.level); });
    hub.Subscribe<LevelFinishedSignal>(
        [&] { seen.push_back(-1); });  // a handler may ignore the record
    hub.Fire(LevelFinishedSignal{4, true});
    EXPECT_EQ(seen, (std::vector<int>{4, -1}));
}

TEST_F(SignalHubTest, SignalWithoutFieldsIsFiredByItsType) {
    hub.Declare<PlaySignal>();
    int plays = 0;
    hub.Subscribe<PlaySignal>([&] { ++plays; });
    hub.Fire<PlaySignal>();
    hub.TryFire<PlaySignal>();
    EXPECT_EQ(plays, 2);
}

TEST_F(SignalHubTest, UndeclaredSignalFailsFireAndSubscribeButTryFireIsSilent) {
    EXPECT_THROW(hub.Fire<LevelWrapSignal>(), SignalError);
    EXPECT_THROW(hub.Subscribe<LevelWrapSignal>([] {}), SignalError);
    // An undeclared signal does not even cause a warning here, unlike a declared one that has no
    // listeners.
    hub.TryFire<LevelWrapSignal>();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SignalHubTest, NobodyListeningWarnsUnlessOptional) {
    hub.Declare<PlaySignal>();
    // The flag says that having no subscriber is normal. Tests that fire after their handlers are
    // gone pass it too, so those fires stay quiet.
    hub.Declare<LevelStartSignal>(/*optionalSubscriber=*/true);
    hub.TryFire<LevelStartSignal>();
    hub.Fire<LevelStartSignal>();
    EXPECT_TRUE(log.Lines().empty());
    hub.TryFire<PlaySignal>();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("PlaySignal", LogLevel::Warning));
}

TEST_F(SignalHubTest, UnsubscribeByTokenAndByScope) {
    hub.Declare<PlaySignal>(true);
    int a = 0, b = 0;
    auto token = hub.Subscribe<PlaySignal>([&] { ++a; });
    {
        // The returned object ends the subscription when destroyed, so it must be kept in a
        // variable. Leaving this block ends it, and b misses the second fire.
        auto scoped = hub.SubscribeScoped<PlaySignal>([&] { ++b; });
        hub.Fire<PlaySignal>();
    }
    hub.Unsubscribe(token);
    hub.Unsubscribe(token);  // twice is harmless
    hub.Fire<PlaySignal>();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(hub.SubscriberCount<PlaySignal>(), 0);
}

TEST_F(SignalHubTest, HandlersAddedOrRemovedDuringAFireAreSafe) {
    hub.Declare<PlaySignal>();
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures it by reference: the token is not known
    // until the second Subscribe returns, yet the handler needs it during the fire.
    di::SubscriptionToken second = 0;
    hub.Subscribe<PlaySignal>([&] {
        calls.push_back("first");
        hub.Unsubscribe(second);                                       // not called this time
        hub.Subscribe<PlaySignal>([&] { calls.push_back("added"); });  // waits for the next fire
    });
    second = hub.Subscribe<PlaySignal>([&] { calls.push_back("second"); });
    hub.Fire<PlaySignal>();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // The first handler runs again: unsubscribing the ended token does nothing, and it adds
    // another "added" handler that has to wait in turn. That is why only one "added" appears, from
    // the earlier fire.
    hub.Fire<PlaySignal>();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(SignalHubTest, HandlerUnsubscribingItselfDuringAFire) {
    hub.Declare<PlaySignal>(true);
    int calls = 0;
    // The lambda reads self when it runs, not when it is created, so it sees the token assigned by
    // the time of the first fire.
    di::SubscriptionToken self = 0;
    self = hub.Subscribe<PlaySignal>([&] {
        ++calls;
        hub.Unsubscribe(self);
    });
    hub.Fire<PlaySignal>();
    hub.Fire<PlaySignal>();
    EXPECT_EQ(calls, 1);
}

TEST_F(SignalHubTest, AFailingHandlerDoesNotSilenceTheOthers) {
    hub.Declare<PlaySignal>();
    int later = 0;
    hub.Subscribe<PlaySignal>([] { throw std::runtime_error("handler failed"); });
    hub.Subscribe<PlaySignal>([&] { ++later; });
    // The exception leaves Fire only after the remaining handlers have run, so the caller learns
    // of the failure and later still reaches 1.
    EXPECT_THROW(hub.Fire<PlaySignal>(), std::runtime_error);
    EXPECT_EQ(later, 1);
}

// The level scene's hub is a child of the game's: a level component subscribing to a signal
// the game declared hears the game controller fire it, and the other way round.
TEST_F(SignalHubTest, ChildAndParentMeetAtTheParentsDeclaration) {
    hub.Declare<LevelStartSignal>(true);
    // The child does not declare the signal itself, so subscribing and firing through it go up to
    // the parent's declaration. Both handlers hear both fires, whichever hub is used, and each
    // count reaches 2.
    auto level = std::make_unique<SignalHub>(&hub);
    int heardInLevel = 0, heardInGame = 0;
    level->Subscribe<LevelStartSignal>([&] { ++heardInLevel; });
    hub.Subscribe<LevelStartSignal>([&] { ++heardInGame; });
    hub.Fire<LevelStartSignal>();
    level->TryFire<LevelStartSignal>();
    EXPECT_EQ(heardInLevel, 2);
    EXPECT_EQ(heardInGame, 2);

    // When the level goes, the subscriptions it made end with it.
    level.reset();
    // Only the game's own handler is left, so its count goes to 3 while the level's stays at 2.
    hub.Fire<LevelStartSignal>();
    EXPECT_EQ(heardInLevel, 2);
    EXPECT_EQ(heardInGame, 3);
}

TEST_F(SignalHubTest, SignalDeclaredInAChildIsInvisibleToTheParent) {
    // Lookup goes from child to parent and never down: the parent treats this signal as
    // undeclared, and only the level's own fire is heard.
    SignalHub level(&hub);
    level.Declare<PlaySignal>(true);
    int heard = 0;
    level.Subscribe<PlaySignal>([&] { ++heard; });
    hub.TryFire<PlaySignal>();
    EXPECT_THROW(hub.Fire<PlaySignal>(), SignalError);
    EXPECT_THROW(hub.Subscribe<PlaySignal>([] {}), SignalError);
    level.Fire<PlaySignal>();
    EXPECT_EQ(heard, 1);
}

TEST_F(SignalHubTest, SubscriptionTiedToAnObjectEndsWhenItIsDestroyed) {
    World world;
    hub.Declare<PlaySignal>(true);
    GameObject* go = world.CreateObject("listener");
    auto* c = go->AddComponent<Component>();
    int heard = 0;
    // Passing the component ties the subscription to its lifetime, so no token has to be kept.
    hub.Subscribe<PlaySignal>(*c, [&] { ++heard; });
    hub.Fire<PlaySignal>();
    world.Destroy(go);
    hub.Fire<PlaySignal>();  // the object is marked destroyed: not called any more
    world.Tick(1.0f / 60);
    hub.Fire<PlaySignal>();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(hub.SubscriberCount<PlaySignal>(), 0);
}

TEST_F(SignalHubTest, ScopedSubscriptionOutlivingItsHubIsHarmless) {
    // Declared outside the block so that it outlives the hub. Once the hub is gone it must report
    // itself inactive, and Reset must not reach for the hub.
    di::Subscription keep;
    {
        SignalHub local;
        local.Declare<PlaySignal>();
        keep = local.SubscribeScoped<PlaySignal>([] {});
        EXPECT_TRUE(keep.Active());
    }
    EXPECT_FALSE(keep.Active());
    keep.Reset();
}

TEST_F(SignalHubTest, ManyEndedSubscriptionsLeaveLiveOnesWorking) {
    hub.Declare<PlaySignal>(true);
    int kept = 0;
    auto token = hub.Subscribe<PlaySignal>([&] { ++kept; });
    // The variable lives for one iteration, so 300 subscriptions start and end here while the one
    // behind token stays live.
    for (int i = 0; i < 300; ++i) auto scoped = hub.SubscribeScoped<PlaySignal>([] {});
    hub.Fire<PlaySignal>();
    EXPECT_EQ(kept, 1);
    hub.Unsubscribe(token);  // still known after the ended ones were forgotten
    hub.Fire<PlaySignal>();
    EXPECT_EQ(kept, 1);
}

}  // namespace
