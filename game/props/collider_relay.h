#pragma once
// Hands the contacts and trigger notifications of its object to whoever listens (win
// controllers, props), so that their logic can live on another object.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/collision.h"

namespace stumbrix {

// A multicast event; listeners may add or remove listeners while it is raised.
template <class... Args>
class RelayEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;
    Id Add(Handler handler) {
        handlers_.emplace_back(++next_, std::move(handler));
        return next_;
    }
    void Remove(Id id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    bool Empty() const { return handlers_.empty(); }
    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& [id, h] : snapshot) h(args...);
    }

private:
    std::vector<std::pair<Id, Handler>> handlers_;
    Id next_ = 0;
};

class ColliderRelay : public platform::Component {
public:
    RelayEvent<platform::Collider&, bool> Trigger;  // true on entry, false on exit
    RelayEvent<platform::Collider&> TriggerStay;
    RelayEvent<const platform::Collision&, bool> Collision;  // true on entry, false on exit
    RelayEvent<const platform::Collision&> CollisionStay;

    void OnTriggerEnter(platform::Collider& other) override { Trigger.Raise(other, true); }
    void OnTriggerExit(platform::Collider& other) override { Trigger.Raise(other, false); }
    void OnTriggerStay(platform::Collider& other) override { TriggerStay.Raise(other); }
    void OnCollisionEnter(const platform::Collision& c) override { Collision.Raise(c, true); }
    void OnCollisionExit(const platform::Collision& c) override { Collision.Raise(c, false); }
    void OnCollisionStay(const platform::Collision& c) override { CollisionStay.Raise(c); }
};

}  // namespace stumbrix
