#pragma once
// The signal bus of a container: typed, synchronous broadcasts of small immutable records.
//
// Every container has one hub (Container::Signals(), or resolve SignalHub). A hub finds a
// declaration in itself first and then in its parents; the declaration is where handlers and
// fires meet. So:
//   - subscribing or firing through a child hub reaches the declaration its nearest ancestor
//     made: a level component subscribing to a signal the game declared hears the game
//     controller fire it, and a level component firing it reaches the game's handlers;
//   - a signal declared only in a child is invisible to the parent (Fire there throws, TryFire
//     does nothing), and a child that declares a type again shadows the parent's declaration
//     for itself and its children.
// Handlers run in subscription order, synchronously, inside Fire. Handlers added during a fire
// wait for the next one; handlers removed during a fire are not called any more. When a hub is
// destroyed, the subscriptions made through it end (they may live on a parent's declaration).
//
//   hub.Declare<PlaySignal>();
//   hub.Declare<LevelStartSignal>(/*optionalSubscriber=*/true);
//   auto token = hub.Subscribe<PlaySignal>([](const PlaySignal&) { ... });
//   hub.Subscribe<LevelStartSignal>(*this, [this] { OnLevelStart(); });  // ends with *this
//   hub.TryFire<PlaySignal>();
//   hub.Fire(LevelFinishedSignal{level, true});

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace platform::di {

// Subscribing to, or firing, a signal declared neither in the hub nor in a parent.
struct SignalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SubscriptionToken = uint64_t;

class SignalHub;

// Unsubscribes when it goes out of scope. Movable, not copyable; safe after the hub is gone.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset();
    bool Active() const;
    SubscriptionToken Token() const { return token_; }

private:
    friend class SignalHub;
    std::weak_ptr<void> declaration_;
    SubscriptionToken token_ = 0;
    void (*remove_)(const std::shared_ptr<void>&, SubscriptionToken) = nullptr;
};

class SignalHub {
public:
    explicit SignalHub(SignalHub* parent = nullptr);
    ~SignalHub();
    SignalHub(const SignalHub&) = delete;
    SignalHub& operator=(const SignalHub&) = delete;

    SignalHub* Parent() const { return parent_; }

    // Declaring a type twice in the same hub is a no-op apart from the optional flag (last wins).
    template <class T>
    void Declare(bool optionalSubscriber = false) {
        DeclareType(typeid(T), TypeName<T>(), optionalSubscriber);
    }
    // Declared here or in a parent.
    template <class T>
    bool IsDeclared() const {
        return Find(typeid(T)) != nullptr;
    }

    // The handler takes const T& or nothing. Throws SignalError when T is declared nowhere.
    template <class T, class F>
    SubscriptionToken Subscribe(F&& handler) {
        return Add(typeid(T), TypeName<T>(), Wrap<T>(std::forward<F>(handler)), {}, false);
    }
    // Ends by itself once `owner` is destroyed, so a component never hears a signal after death.
    template <class T, class F>
    SubscriptionToken Subscribe(const Object& owner, F&& handler) {
        return Add(typeid(T), TypeName<T>(), Wrap<T>(std::forward<F>(handler)), owner.LifeToken(),
                   true);
    }
    // The same, as an RAII handle.
    template <class T, class F>
    Subscription SubscribeScoped(F&& handler) {
        return MakeScoped(typeid(T), Subscribe<T>(std::forward<F>(handler)));
    }

    // Removes a subscription made through this hub (or any hub of the chain). Unknown tokens are
    // ignored.
    void Unsubscribe(SubscriptionToken token);
    template <class T>
    void Unsubscribe(SubscriptionToken token) {
        Unsubscribe(token);
    }

    // Throws SignalError when T is declared nowhere; warns when nobody listens to a signal not
    // declared as optional subscriber.
    template <class T>
    void Fire(const T& signal) {
        Dispatch(typeid(T), TypeName<T>(), &signal, true);
    }
    template <class T>
    void Fire() {
        static_assert(std::is_default_constructible_v<T>, "a signal with fields needs a record");
        Fire(T{});
    }
    // Like Fire, but a signal declared nowhere is silently ignored.
    template <class T>
    void TryFire(const T& signal) {
        Dispatch(typeid(T), TypeName<T>(), &signal, false);
    }
    template <class T>
    void TryFire() {
        static_assert(std::is_default_constructible_v<T>, "a signal with fields needs a record");
        TryFire(T{});
    }

    // Live subscribers of the declaration T resolves to; 0 when undeclared.
    template <class T>
    int SubscriberCount() const {
        return CountOf(typeid(T));
    }

private:
    friend class Subscription;
    using Handler = std::function<void(const void*)>;

    struct Entry {
        SubscriptionToken token;
        Handler handler;
        std::weak_ptr<bool> life;
        bool tracksLife;
        bool removed = false;
        bool Alive() const;
    };
    struct Declaration {
        std::type_index type;
        std::string name;
        bool optionalSubscriber = false;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    template <class T, class F>
    static Handler Wrap(F&& handler) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&, const T&>) {
            return [h = Fn(std::forward<F>(handler))](const void* s) mutable {
                h(*static_cast<const T*>(s));
            };
        } else {
            static_assert(std::is_invocable_v<Fn&>, "a signal handler takes const T& or nothing");
            return [h = Fn(std::forward<F>(handler))](const void*) mutable { h(); };
        }
    }

    void DeclareType(std::type_index type, std::string name, bool optionalSubscriber);
    Declaration* Find(std::type_index type) const;
    std::shared_ptr<Declaration> FindShared(std::type_index type) const;
    SubscriptionToken Add(std::type_index type, const std::string& name, Handler handler,
                          std::weak_ptr<bool> life, bool tracksLife);
    void Dispatch(std::type_index type, const std::string& name, const void* signal, bool strict);
    int CountOf(std::type_index type) const;
    Subscription MakeScoped(std::type_index type, SubscriptionToken token);
    static void Remove(const std::shared_ptr<void>& declaration, SubscriptionToken token);

    SignalHub* parent_;
    std::vector<SignalHub*> children_;
    std::unordered_map<std::type_index, std::shared_ptr<Declaration>> declarations_;
    // Subscriptions made through this hub, ended when it goes.
    std::unordered_map<SubscriptionToken, std::weak_ptr<Declaration>> own_;
    size_t pruneAt_ = 64;
};

}  // namespace platform::di
