/*
 * Checks how promises chain, recover, combine and report failures. The tests settle promises by
 * hand, and callbacks run inside the settling call, so an expectation can follow directly without
 * any waiting. Copies of a promise share one state: a test keeps one handle to settle while a
 * chain or a lambda holds another. A failure travels down a chain until a callback handles it or
 * Done passes it to the global handler, which the fixture replaces with one that records into
 * unhandled.
 */
#include "platform/async/promise.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"

using platform::Promise;

namespace {

// Captures what reaches the global handler and restores the default afterwards.
class PromiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this, so the reset in TearDown also keeps the global handler from
        // pointing at a destroyed fixture.
        Promise<>::SetUnhandledHandler(
            [this](std::string_view sender, const std::exception_ptr& e) {
                unhandled.push_back(std::string(sender) + ": " + platform::ErrorMessage(e));
            });
    }
    void TearDown() override { Promise<>::ResetUnhandledHandler(); }
    std::vector<std::string> unhandled;
};

TEST_F(PromiseTest, ThenRunsAtOnceWhenResolvedAndLaterWhenPending) {
    std::vector<int> seen;
    Promise<int>::Resolved(1).Then([&](int v) { seen.push_back(v); }).Done();
    EXPECT_EQ(seen, (std::vector<int>{1}));  // synchronously, inside Then

    Promise<int> pending;
    // Then returns a new promise that stays pending until the callback's return value settles it:
    // 21 goes in, 42 comes out, and the next Then receives 42.
    auto doubled = pending.Then([](int v) { return v * 2; });
    doubled.Then([&](int v) { seen.push_back(v); }).Done();
    EXPECT_TRUE(doubled.IsPending());
    pending.Resolve(21);
    EXPECT_TRUE(doubled.IsResolved());
    EXPECT_EQ(doubled.Get(), 42);
    EXPECT_EQ(seen, (std::vector<int>{1, 42}));
}

TEST_F(PromiseTest, ThenWaitsForAReturnedPromise) {
    Promise<> inner;
    bool after = false;
    // The lambda returns a copy of inner, which shares its state, so resolving inner below
    // releases the second Then.
    auto chained = Promise<>::Resolved().Then([&] { return inner; }).Then([&] { after = true; });
    EXPECT_FALSE(after);
    EXPECT_TRUE(chained.IsPending());
    inner.Resolve();
    EXPECT_TRUE(after);
    EXPECT_TRUE(chained.IsResolved());

    Promise<std::string> text;
    // Waiting also unwraps the value: the last callback gets the string itself, not a promise of
    // one, and "four" yields 4.
    auto length =
        Promise<int>::Resolved(3).Then([&](int) { return text; }).Then([](const std::string& s) {
            return static_cast<int>(s.size());
        });
    text.Resolve("four");
    EXPECT_EQ(length.Get(), 4);
}

TEST_F(PromiseTest, RejectionSkipsThenAndReachesCatch) {
    bool thenRan = false;
    std::string caught;
    Promise<> p;
    // The rejection passes Then without running it. Because the Catch callback returns normally,
    // the promise that Catch gives back is resolved and Done has nothing to report.
    auto handled = p.Then([&] { thenRan = true; }).Catch([&](const std::exception_ptr& e) {
        caught = platform::ErrorMessage(e);
    });
    p.Reject("broken");
    EXPECT_FALSE(thenRan);
    EXPECT_EQ(caught, "broken");
    EXPECT_TRUE(handled.IsResolved());  // the failure is handled
    handled.Done();
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(PromiseTest, ExceptionInCallbackRejectsTheResult) {
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // the result would not be a promise of int.
    auto p = Promise<>::Resolved().Then([]() -> int { throw std::runtime_error("in callback"); });
    EXPECT_TRUE(p.IsRejected());
    EXPECT_EQ(p.ErrorText(), "in callback");
}

TEST_F(PromiseTest, CatchCanRecoverWithAValue) {
    // What the Catch callback returns becomes the new value, here 7. On a resolved promise the
    // callback is skipped and the original 5 passes through.
    auto p = Promise<int>::Rejected("no value").Catch([](const std::exception_ptr&) { return 7; });
    EXPECT_EQ(p.Get(), 7);
    auto passed = Promise<int>::Resolved(5).Catch([](const std::exception_ptr&) { return 7; });
    EXPECT_EQ(passed.Get(), 5);
}

TEST_F(PromiseTest, UnhandledFailureAtDoneGoesToTheGlobalHandler) {
    Promise<> p;
    // Without a failure callback, Done is the end of the chain: the rejection goes from p to
    // Then's result and from there to the global handler.
    p.WithName("GameController").Then([] {}).Done();
    p.Reject("lost");
    ASSERT_EQ(unhandled.size(), 1u);
    // Then's result has its own state; only the named promise carries the name.
    EXPECT_EQ(unhandled[0], "Promise: lost");

    unhandled.clear();
    Promise<>::Rejected("direct").WithName("Flow").Done();
    EXPECT_EQ(unhandled, (std::vector<std::string>{"Flow: direct"}));

    unhandled.clear();
    // A throw inside Done's own callback has no later promise to reject, so it is reported the
    // same way.
    Promise<>::Resolved().Done([] { throw std::runtime_error("in done"); });
    EXPECT_EQ(unhandled, (std::vector<std::string>{"Promise: in done"}));

    unhandled.clear();
    std::string handled;
    // Given a second callback, Done hands the failure to it and leaves the global handler alone.
    Promise<>::Rejected("given").Done(
        [] {}, [&](const std::exception_ptr& e) { handled = platform::ErrorMessage(e); });
    EXPECT_EQ(handled, "given");
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(PromiseTest, DefaultHandlerLogsTheFailure) {
    // SetUp installed the recording handler, so it has to be removed before the default one can
    // run.
    Promise<>::ResetUnhandledHandler();
    platform::LogCapture log;
    platform::Log::SetStderrEnabled(false);
    Promise<>::Rejected("oops").Done();
    platform::Log::SetStderrEnabled(true);
    EXPECT_TRUE(log.Contains("Unhandled promise exception from Promise:\r\noops",
                             platform::LogLevel::Error));
}

TEST_F(PromiseTest, FinallyRunsEitherWayAndKeepsTheOutcome) {
    int runs = 0;
    auto ok = Promise<int>::Resolved(3).Finally([&] { ++runs; });
    auto failed = Promise<int>::Rejected("bad").Finally([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ok.Get(), 3);
    EXPECT_TRUE(failed.IsRejected());
    EXPECT_EQ(failed.ErrorText(), "bad");
    // Finally passes on the outcome it was given, but a throw from its callback turns a resolved
    // promise into a rejected one.
    auto throwing = Promise<>::Resolved().Finally([] { throw std::runtime_error("finally"); });
    EXPECT_EQ(throwing.ErrorText(), "finally");
}

TEST_F(PromiseTest, AllGathersInOrderAndFailsOnTheFirstRejection) {
    Promise<int> a, b;
    auto all = Promise<int>::All({a, b});
    // Resolving b first shows that results are placed by position in the list, not by arrival: the
    // outcome is still {1, 2}.
    b.Resolve(2);
    EXPECT_TRUE(all.IsPending());
    a.Resolve(1);
    EXPECT_EQ(all.Get(), (std::vector<int>{1, 2}));

    // An empty list leaves nothing to wait for, so the result is resolved at once instead of
    // staying pending.
    EXPECT_TRUE(Promise<>::All({}).IsResolved());

    Promise<> x, y;
    auto both = Promise<>::All({x, y});
    y.Reject("first");
    x.Reject("second");  // ignored: the result has already failed
    EXPECT_EQ(both.ErrorText(), "first");
}

TEST_F(PromiseTest, ThenAllWaitsForEveryReturnedPromise) {
    Promise<> one, two;
    auto all = Promise<>::Resolved().ThenAll([&] { return std::vector<Promise<>>{one, two}; });
    one.Resolve();
    EXPECT_TRUE(all.IsPending());
    two.Resolve();
    EXPECT_TRUE(all.IsResolved());

    // Values from the returned promises are gathered into a vector: n = 2 produces 0 * 10 and 1 *
    // 10.
    auto values = Promise<int>::Resolved(2).ThenAll([](int n) {
        std::vector<Promise<int>> out;
        for (int i = 0; i < n; ++i) out.push_back(Promise<int>::Resolved(i * 10));
        return out;
    });
    EXPECT_EQ(values.Get(), (std::vector<int>{0, 10}));
}

TEST_F(PromiseTest, SequenceRunsStepsOneAfterAnotherAndStopsAtAFailure) {
    std::vector<int> order;
    Promise<> gate;
    // Steps are functions rather than promises, so a step does not start until the one before it
    // resolves. The gate holds back step 2, whose rejection then keeps step 3 from running.
    auto seq = Promise<>::Sequence({
        [&] {
            order.push_back(1);
            return gate;
        },
        [&] {
            order.push_back(2);
            return Promise<>::Rejected("step 2");
        },
        [&] {
            order.push_back(3);
            return Promise<>::Resolved();
        },
    });
    EXPECT_EQ(order, (std::vector<int>{1}));
    gate.Resolve();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(seq.ErrorText(), "step 2");
}

TEST_F(PromiseTest, SettlingTwiceIsRefused) {
    Promise<> p;
    p.Resolve();
    EXPECT_THROW(p.Resolve(), std::logic_error);
    EXPECT_THROW(p.Reject("late"), std::logic_error);
    EXPECT_TRUE(p.IsResolved());
}

TEST_F(PromiseTest, ResolvingFromACallbackThatDropsTheLastHandleIsSafe) {
    // A tween's completion callback often owns the only copy of the promise it resolves.
    auto holder = std::make_unique<std::function<void()>>();
    Promise<> p;
    bool ran = false;
    // This callback runs inside the Resolve call made by the lambda that holder owns. The reset
    // therefore destroys that lambda in the middle of its own call, and Resolve has to finish
    // without relying on the handle it was called through.
    p.Then([&] {
         holder.reset();  // destroys the lambda below, and with it its copy of p
         ran = true;
     }).Done();
    *holder = [p]() mutable { p.Resolve(); };
    Promise<> watch = p;
    (*holder)();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watch.IsResolved());
}

}  // namespace
