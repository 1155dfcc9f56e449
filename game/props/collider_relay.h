#pragma once
// Hands the contacts and trigger entries of its object to whoever listens (win controllers,
// props) so that their logic can live on another object.

#include <functional>
#include <vector>

#include "platform/core/object.h"

namespace stumbrix {

class ColliderRelay : public platform::Component {
public:
    using TriggerHandler = std::function<void(platform::Collider&)>;
    void AddTriggerEnter(TriggerHandler handler) { triggerEnter_.push_back(std::move(handler)); }
    void OnTriggerEnter(platform::Collider& other) override {
        auto handlers = triggerEnter_;
        for (auto& h : handlers) h(other);
    }

private:
    std::vector<TriggerHandler> triggerEnter_;
};

}  // namespace stumbrix
