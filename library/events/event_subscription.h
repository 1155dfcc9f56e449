#pragma once
// A handler on an event of a scene object (a data model's change event), removed when the
// subscription goes away, unless the object went first, as it may when a scene closes.
//
//   corvane::EventSubscription<int> coins_;
//   coins_ = corvane::EventSubscription<int>(model, model.CurrencyChange, [this](int v) {...});

#include <memory>
#include <utility>

#include "library/events/event.h"
#include "platform/core/object.h"

namespace corvane {

template <class... Args>
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(const platform::Object& owner, Event<Args...>& event,
                      typename Event<Args...>::Handler handler)
        : owner_(owner.LifeToken()), event_(&event), id_(event.Add(std::move(handler))) {}
    EventSubscription(EventSubscription&& other) noexcept { *this = std::move(other); }
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this == &other) return *this;
        Reset();
        owner_ = std::move(other.owner_);
        event_ = std::exchange(other.event_, nullptr);
        id_ = other.id_;
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { Reset(); }

    void Reset() {
        auto alive = owner_.lock();
        if (event_ && alive && *alive) event_->Remove(id_);
        event_ = nullptr;
    }

private:
    std::weak_ptr<bool> owner_;
    Event<Args...>* event_ = nullptr;
    typename Event<Args...>::Id id_{};
};

}  // namespace corvane
