#pragma once
// A chainable asynchronous result for the main thread.
//
// A Promise is a cheap handle on shared state: copies refer to the same result. Callbacks added
// to a settled promise run at once, inside the call that adds them; callbacks added to a pending
// one run, in the order they were added, when it settles. An exception thrown by a callback
// rejects the promise that callback produces. A failure that reaches Done without a Catch goes
// to the one global unhandled-failure handler (by default it writes an error to the log).
//
//   Promise<int> p;
//   p.Then([](int v) { return v * 2; })
//       .Then([](int v) { return LoadSomething(v); })  // a returned promise is waited for
//       .Catch([](const std::exception_ptr& e) { ... })
//       .Done();
//   p.Resolve(21);
//
// Not thread-safe by design: everything asynchronous in the game completes on the main thread.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

template <class T = void>
class Promise;

// Receives failures that reached Done unhandled: the promise's name (or "Promise") and the error.
using UnhandledPromiseHandler =
    std::function<void(std::string_view sender, const std::exception_ptr& error)>;

// The message of a failure: what() of a std::exception, the text of a thrown string, or
// "unknown error".
std::string ErrorMessage(const std::exception_ptr& error);

namespace promise_detail {

void ReportUnhandled(std::string_view sender, const std::exception_ptr& error);
UnhandledPromiseHandler SetUnhandledHandler(UnhandledPromiseHandler handler);
void ResetUnhandledHandler();
std::exception_ptr MakeError(std::string text);

template <class P>
struct IsPromise : std::false_type {};
template <class U>
struct IsPromise<Promise<U>> : std::true_type {
    using Value = U;
};

template <class F, class T>
struct CallResult {
    using type = std::decay_t<std::invoke_result_t<F&, const T&>>;
};
template <class F>
struct CallResult<F, void> {
    using type = std::decay_t<std::invoke_result_t<F&>>;
};

template <class P>
struct IsPromiseVector : std::false_type {};
template <class U>
struct IsPromiseVector<std::vector<Promise<U>>> : std::true_type {
    using Value = U;
};

enum class Status { Pending, Resolved, Rejected };

template <class T>
struct State {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    Status status = Status::Pending;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::string name;
    std::vector<std::function<void(State&)>> callbacks;
};

}  // namespace promise_detail

template <class T>
class Promise {
    using State = promise_detail::State<T>;
    using Status = promise_detail::Status;

    template <class F>
    static typename promise_detail::CallResult<F, T>::type Call(F& f, State& s) {
        if constexpr (std::is_void_v<T>)
            return f();
        else
            return f(std::as_const(*s.value));
    }

public:
    using Value = T;
    // What a resolved promise holds: T, or std::monostate for Promise<void>.
    using Stored = typename State::Stored;

    // A new pending promise.
    Promise() : state_(std::make_shared<State>()) {}

    static Promise Resolved() requires std::is_void_v<T> {
        Promise p;
        p.Resolve();
        return p;
    }
    static Promise Resolved(Stored value) requires(!std::is_void_v<T>) {
        Promise p;
        p.Resolve(std::move(value));
        return p;
    }
    static Promise Rejected(std::exception_ptr error) {
        Promise p;
        p.Reject(std::move(error));
        return p;
    }
    static Promise Rejected(std::string errorText) {
        return Rejected(promise_detail::MakeError(std::move(errorText)));
    }

    // Settling twice is a programming error and throws std::logic_error.
    void Resolve() requires std::is_void_v<T> {
        Settle(Status::Resolved, std::monostate{}, nullptr);
    }
    void Resolve(Stored value) requires(!std::is_void_v<T>) {
        Settle(Status::Resolved, std::move(value), nullptr);
    }
    void Reject(std::exception_ptr error) {
        if (!error) error = promise_detail::MakeError("rejected without an error");
        Settle(Status::Rejected, std::nullopt, std::move(error));
    }
    void Reject(std::string errorText) { Reject(promise_detail::MakeError(std::move(errorText))); }

    bool IsPending() const { return state_->status == Status::Pending; }
    bool IsResolved() const { return state_->status == Status::Resolved; }
    bool IsRejected() const { return state_->status == Status::Rejected; }
    // The value of a resolved promise; throws std::logic_error otherwise.
    const Stored& Get() const {
        if (!IsResolved()) throw std::logic_error("Promise is not resolved");
        return *state_->value;
    }
    // The failure of a rejected promise, else null.
    std::exception_ptr Error() const { return state_->error; }
    std::string ErrorText() const { return state_->error ? ErrorMessage(state_->error) : ""; }

    // The sender named to the unhandled-failure handler.
    Promise& WithName(std::string name) {
        state_->name = std::move(name);
        return *this;
    }
    const std::string& Name() const { return state_->name; }

    // Same shared state.
    bool operator==(const Promise& other) const { return state_ == other.state_; }

    // onResolved takes the value (or nothing for Promise<void>) and returns a value, nothing,
    // or a promise to wait for. The result settles with what it returns; a rejection skips it.
    template <class F>
    auto Then(F onResolved) const {
        using R = typename promise_detail::CallResult<F, T>::type;
        if constexpr (promise_detail::IsPromise<R>::value) {
            using U = typename promise_detail::IsPromise<R>::Value;
            Promise<U> next;
            Subscribe([next, f = std::move(onResolved)](State& s) mutable {
                if (s.status == Status::Rejected) return next.Reject(s.error);
                try {
                    R inner = Call(f, s);
                    inner.ForwardTo(next);
                } catch (...) {
                    next.Reject(std::current_exception());
                }
            });
            return next;
        } else {
            Promise<R> next;
            Subscribe([next, f = std::move(onResolved)](State& s) mutable {
                if (s.status == Status::Rejected) return next.Reject(s.error);
                std::optional<typename Promise<R>::Stored> result;
                try {
                    if constexpr (std::is_void_v<R>) {
                        Call(f, s);
                        result.emplace();
                    } else {
                        result.emplace(Call(f, s));
                    }
                } catch (...) {
                    return next.Reject(std::current_exception());
                }
                next.SettleResolved(std::move(*result));
            });
            return next;
        }
    }

    // onResolved returns a std::vector of promises; the result waits for all of them
    // (Promise<std::vector<U>>, or Promise<void> for promises of void).
    template <class F>
    auto ThenAll(F onResolved) const {
        using R = typename promise_detail::CallResult<F, T>::type;
        static_assert(promise_detail::IsPromiseVector<R>::value,
                      "ThenAll needs a callback returning std::vector<Promise<U>>");
        using U = typename promise_detail::IsPromiseVector<R>::Value;
        if constexpr (std::is_void_v<T>) {
            return Then([f = std::move(onResolved)]() mutable { return Promise<U>::All(f()); });
        } else {
            return Then(
                [f = std::move(onResolved)](const T& v) mutable { return Promise<U>::All(f(v)); });
        }
    }

    // onResolved returns a std::vector of step factories (std::function<Promise<>()>), run one
    // after another.
    template <class F>
    Promise<void> ThenSequence(F onResolved) const {
        if constexpr (std::is_void_v<T>) {
            return Then(
                [f = std::move(onResolved)]() mutable { return Promise<void>::Sequence(f()); });
        } else {
            return Then([f = std::move(onResolved)](const T& v) mutable {
                return Promise<void>::Sequence(f(v));
            });
        }
    }

    // onRejected takes the failure (const std::exception_ptr&). Returning nothing gives a
    // Promise<void> that resolves once the failure is handled (or when there was none);
    // returning a T (Promise<T> only) recovers with that value.
    template <class F>
    auto Catch(F onRejected) const {
        using R = std::decay_t<std::invoke_result_t<F&, const std::exception_ptr&>>;
        static_assert(std::is_void_v<R> || std::is_same_v<R, T>,
                      "a Catch handler returns nothing or the promise's value type");
        Promise<R> next;
        Subscribe([next, f = std::move(onRejected)](State& s) mutable {
            if (s.status == Status::Resolved) {
                if constexpr (std::is_void_v<R>)
                    next.Resolve();
                else
                    next.Resolve(*s.value);
                return;
            }
            std::optional<typename Promise<R>::Stored> result;
            try {
                if constexpr (std::is_void_v<R>) {
                    f(s.error);
                    result.emplace();
                } else {
                    result.emplace(f(s.error));
                }
            } catch (...) {
                return next.Reject(std::current_exception());
            }
            next.SettleResolved(std::move(*result));
        });
        return next;
    }

    // Runs f (no arguments) however this promise settles; the result settles the same way,
    // after f, or is rejected with f's own failure.
    template <class F>
    Promise Finally(F f) const {
        Promise next;
        Subscribe([next, f = std::move(f)](State& s) mutable {
            try {
                f();
            } catch (...) {
                return next.Reject(std::current_exception());
            }
            if (s.status == Status::Rejected)
                next.Reject(s.error);
            else
                next.SettleResolved(*s.value);
        });
        return next;
    }

    // Ends a chain: a failure (or an exception thrown by a callback here) goes to the
    // unhandled-failure handler.
    void Done() const {
        Subscribe([](State& s) {
            if (s.status == Status::Rejected) Unhandled(s);
        });
    }
    template <class F>
    void Done(F onResolved) const {
        Subscribe([f = std::move(onResolved)](State& s) mutable {
            if (s.status == Status::Rejected) return Unhandled(s);
            try {
                Call(f, s);
            } catch (...) {
                promise_detail::ReportUnhandled(Sender(s), std::current_exception());
            }
        });
    }
    template <class F, class G>
    void Done(F onResolved, G onRejected) const {
        Subscribe([f = std::move(onResolved), g = std::move(onRejected)](State& s) mutable {
            try {
                if (s.status == Status::Rejected)
                    g(s.error);
                else
                    Call(f, s);
            } catch (...) {
                promise_detail::ReportUnhandled(Sender(s), std::current_exception());
            }
        });
    }

    // Resolves when every promise has resolved (with their values in order, for non-void);
    // rejects with the first failure. An empty list resolves at once.
    static auto All(std::vector<Promise> promises) {
        if constexpr (std::is_void_v<T>) {
            Promise<void> result;
            if (promises.empty()) {
                result.Resolve();
                return result;
            }
            auto remaining = std::make_shared<size_t>(promises.size());
            for (auto& p : promises) {
                p.Subscribe([result, remaining](State& s) mutable {
                    if (!result.IsPending()) return;
                    if (s.status == Status::Rejected) return result.Reject(s.error);
                    if (--*remaining == 0) result.Resolve();
                });
            }
            return result;
        } else {
            Promise<std::vector<T>> result;
            struct Gather {
                size_t remaining;
                std::vector<std::optional<T>> values;
            };
            auto gather = std::make_shared<Gather>(Gather{promises.size(), {}});
            gather->values.resize(promises.size());
            if (promises.empty()) {
                result.Resolve({});
                return result;
            }
            for (size_t i = 0; i < promises.size(); ++i) {
                promises[i].Subscribe([result, gather, i](State& s) mutable {
                    if (!result.IsPending()) return;
                    if (s.status == Status::Rejected) return result.Reject(s.error);
                    gather->values[i] = *s.value;
                    if (--gather->remaining == 0) {
                        std::vector<T> out;
                        out.reserve(gather->values.size());
                        for (auto& v : gather->values) out.push_back(std::move(*v));
                        result.Resolve(std::move(out));
                    }
                });
            }
            return result;
        }
    }

    // Runs each step after the previous one resolved; stops at the first failure.
    static Promise<void> Sequence(
        std::vector<std::function<Promise<void>()>> steps) requires std::is_void_v<T> {
        Promise<void> chain = Resolved();
        for (auto& step : steps) chain = chain.Then(std::move(step));
        return chain;
    }

    // Sets the one global handler; returns the previous one. An empty handler restores the
    // default, which writes "Unhandled promise exception from {0}:\r\n{1}" as an error.
    static UnhandledPromiseHandler SetUnhandledHandler(UnhandledPromiseHandler handler) {
        return promise_detail::SetUnhandledHandler(std::move(handler));
    }
    static void ResetUnhandledHandler() { promise_detail::ResetUnhandledHandler(); }

private:
    template <class>
    friend class Promise;

    static std::string_view Sender(const State& s) {
        return s.name.empty() ? std::string_view("Promise") : std::string_view(s.name);
    }
    static void Unhandled(State& s) { promise_detail::ReportUnhandled(Sender(s), s.error); }

    template <class Cb>
    void Subscribe(Cb&& cb) const {
        if (state_->status == Status::Pending)
            state_->callbacks.emplace_back(std::forward<Cb>(cb));
        else
            cb(*state_);
    }

    void SettleResolved(Stored value) { Settle(Status::Resolved, std::move(value), nullptr); }

    void Settle(Status status, std::optional<Stored> value, std::exception_ptr error) {
        // A callback may drop the last other handle on this state (a finished tween, say).
        auto keep = state_;
        if (keep->status != Status::Pending)
            throw std::logic_error(keep->status == Status::Resolved ? "Promise already resolved"
                                                                    : "Promise already rejected");
        keep->status = status;
        keep->value = std::move(value);
        keep->error = std::move(error);
        auto callbacks = std::move(keep->callbacks);
        keep->callbacks.clear();
        for (auto& cb : callbacks) cb(*keep);
    }

    template <class U>
    void ForwardTo(Promise<U> next) const {
        Subscribe([next](State& s) mutable {
            if (s.status == Status::Rejected)
                next.Reject(s.error);
            else
                next.SettleResolved(*s.value);
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform
