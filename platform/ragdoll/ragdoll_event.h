#pragma once
// A small synchronous notification list for the ragdoll kit.

#include <functional>
#include <utility>
#include <vector>

namespace platform {

class RagdollEvent {
public:
    using Listener = std::function<void()>;
    int Add(Listener listener) {
        listeners_.push_back({next_, std::move(listener)});
        return next_++;
    }
    void Remove(int id) {
        for (auto& l : listeners_)
            if (l.id == id) l.fn = nullptr;
    }
    // Runs every listener now, in the order added; listeners may add or remove others.
    void Invoke() {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (auto fn = listeners_[i].fn) fn();
    }
    bool Empty() const {
        for (auto& l : listeners_)
            if (l.fn) return false;
        return true;
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int next_ = 1;
};

}  // namespace platform
