#pragma once
// A multicast notification. Handlers are removed by the id Add returned; raising iterates over a
// snapshot, so a handler may add or remove handlers (itself included) while it runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler handler) {
        Id id = nextId_++;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(Id id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    size_t Count() const { return handlers_.size(); }

    void Raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& entry : snapshot) {
            // Skip handlers removed by an earlier handler of this same raise.
            if (!Contains(entry.id)) continue;
            (*entry.handler)(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    bool Contains(Id id) const {
        for (auto& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    Id nextId_ = 1;
};

}  // namespace corvane
