/*
 * Delivers signals by type through a tree of hubs, where the nearest declaration up the parent
 * chain serves a hub. Subscriber entries live on the declaration, so one added through a child may
 * sit on an ancestor; the child's own_ map remembers such tokens weakly and ends them when the
 * child is destroyed. A type must be declared before Add, and Dispatch runs handlers over a copy
 * of the entries so they may change the list.
 */
#include "platform/di/signal_hub.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

namespace platform::di {

namespace {
// One counter serves all hubs, so a token names a single subscription anywhere in a tree. It
// starts at 1, leaving 0 to mean no subscription.
SubscriptionToken NextToken() {
    static SubscriptionToken next = 1;
    return next++;
}
}  // namespace

// Ends the subscription held so far, then empties the source so that only one handle can end the
// moved one.
Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        declaration_ = std::move(other.declaration_);
        token_ = other.token_;
        remove_ = other.remove_;
        other.token_ = 0;
        other.remove_ = nullptr;
        other.declaration_.reset();
    }
    return *this;
}

// Repeated calls do nothing, and neither does a call after the declaration is gone, since the weak
// pointer no longer locks.
void Subscription::Reset() {
    if (auto d = declaration_.lock(); d && remove_) remove_(d, token_);
    declaration_.reset();
    token_ = 0;
    remove_ = nullptr;
}

// Looks at the handle and the declaration's lifetime only, not at the entry list.
bool Subscription::Active() const {
    return token_ != 0 && !declaration_.expired();
}

// With tracksLife set, an owner counts as dead both when its flag has been freed and when the flag
// reads false.
bool SignalHub::Entry::Alive() const {
    if (removed) return false;
    if (!tracksLife) return true;
    auto t = life.lock();
    return t && *t;
}

SignalHub::SignalHub(SignalHub* parent) : parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
}

SignalHub::~SignalHub() {
    // Subscriptions made through this hub may sit on a parent's declaration: end them.
    for (auto& [token, weak] : own_)
        if (auto d = weak.lock()) Remove(d, token);
    // Children that outlive this hub become roots, so their lookups stop at themselves instead of
    // following a dead pointer.
    for (SignalHub* child : children_) child->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
}

// Declaring a type again keeps its subscribers and first name; only optionalSubscriber is updated.
void SignalHub::DeclareType(std::type_index type, std::string name, bool optionalSubscriber) {
    auto& slot = declarations_[type];
    if (!slot) slot = std::make_shared<Declaration>(Declaration{type, std::move(name), false, {}});
    slot->optionalSubscriber = optionalSubscriber;
}

// Searches from this hub upwards, so a hub's own declaration hides a parent's for the same type,
// for subscribing and firing alike.
std::shared_ptr<SignalHub::Declaration> SignalHub::FindShared(std::type_index type) const {
    for (const SignalHub* hub = this; hub; hub = hub->parent_) {
        auto it = hub->declarations_.find(type);
        if (it != hub->declarations_.end()) return it->second;
    }
    return nullptr;
}

SignalHub::Declaration* SignalHub::Find(std::type_index type) const {
    return FindShared(type).get();
}

SubscriptionToken SignalHub::Add(std::type_index type, const std::string& name, Handler handler,
                                 std::weak_ptr<bool> life, bool tracksLife) {
    auto declaration = FindShared(type);
    if (!declaration)
        throw SignalError(fmt::format(
            "Cannot subscribe to signal '{}': it is not declared in this container or a parent",
            name));
    SubscriptionToken token = NextToken();
    declaration->entries.push_back(std::make_shared<Entry>(
        Entry{token, std::move(handler), std::move(life), tracksLife, false}));
    own_[token] = declaration;
    // Subscriptions that ended elsewhere (scoped handles, dead owners) leave their token here.
    if (own_.size() >= pruneAt_) {
        // Drops tokens whose declaration is gone or has no live entry for them.
        std::erase_if(own_, [](const auto& kv) {
            auto d = kv.second.lock();
            if (!d) return true;
            return std::none_of(d->entries.begin(), d->entries.end(),
                                [&](const auto& e) { return e->token == kv.first && e->Alive(); });
        });
        // Doubling keeps the scans rare: 100 survivors set the next one at 200 tokens, while 10
        // survivors set it at 64.
        pruneAt_ = std::max<size_t>(64, own_.size() * 2);
    }
    return token;
}

// Takes a void pointer so a Subscription can call it without knowing the declaration type; the
// pointer must really be to a Declaration. An unknown token is ignored.
void SignalHub::Remove(const std::shared_ptr<void>& declaration, SubscriptionToken token) {
    auto* d = static_cast<Declaration*>(declaration.get());
    for (auto it = d->entries.begin(); it != d->entries.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->removed = true;  // a fire in progress holds a copy of the list
            d->entries.erase(it);
            return;
        }
    }
}

void SignalHub::Unsubscribe(SubscriptionToken token) {
    // Usually made through this hub; a token from another hub of the chain is found there.
    for (SignalHub* hub = this; hub; hub = hub->parent_) {
        auto it = hub->own_.find(token);
        if (it == hub->own_.end()) continue;
        if (auto d = it->second.lock()) Remove(d, token);
        hub->own_.erase(it);
        return;
    }
    for (SignalHub* child : children_) {
        if (child->own_.count(token)) return child->Unsubscribe(token);
    }
}

// Looks the declaration up afresh, so it must run on the hub that made the token, before a nearer
// declaration of the type appears.
Subscription SignalHub::MakeScoped(std::type_index type, SubscriptionToken token) {
    Subscription s;
    s.declaration_ = FindShared(type);
    s.token_ = token;
    s.remove_ = &SignalHub::Remove;
    return s;
}

// Skips dead entries, which stay in the list until the next Dispatch. An undeclared type counts as
// 0.
int SignalHub::CountOf(std::type_index type) const {
    auto d = FindShared(type);
    if (!d) return 0;
    return static_cast<int>(std::count_if(d->entries.begin(), d->entries.end(),
                                          [](const auto& e) { return e->Alive(); }));
}

void SignalHub::Dispatch(std::type_index type, const std::string& name, const void* signal,
                         bool strict) {
    // This shared pointer keeps the declaration alive even if a handler destroys the hub that owns
    // it.
    auto declaration = FindShared(type);
    if (!declaration) {
        if (!strict) return;
        throw SignalError(fmt::format(
            "Cannot fire signal '{}': it is not declared in this container or a parent", name));
    }
    // Subscribers whose owner died are dropped here rather than called.
    std::erase_if(declaration->entries, [](const auto& e) {
        if (e->Alive()) return false;
        // A fire already in progress shares these entries through its copy, so the mark makes it
        // skip them too.
        e->removed = true;
        return true;
    });
    if (declaration->entries.empty()) {
        if (!declaration->optionalSubscriber)
            Log::Warning(*this,
                         fmt::format("Fired signal '{}' but nothing is subscribed to it", name));
        return;
    }
    // A copy, so handlers may subscribe and unsubscribe while it runs.
    auto entries = declaration->entries;
    std::exception_ptr firstFailure;
    for (auto& entry : entries) {
        // Checked again before each call: if the first handler unsubscribes the third, the third
        // is not called. A handler added during the fire waits for the next one.
        if (!entry->Alive()) continue;
        try {
            entry->handler(signal);
        } catch (...) {
            // The other handlers still hear the signal; the firer sees the first failure.
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    // Thrown only after the loop: if the second and third handlers fail, the second's exception
    // reaches the firer and the third's is dropped.
    if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace platform::di
