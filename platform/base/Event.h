#pragma once
// A list of listeners called in the order they were added. Raising copies the list first, so a
// listener may add or remove listeners (the change applies from the next raise).

#include <functional>
#include <utility>
#include <vector>

namespace steplog {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    Id Add(Listener listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    void Remove(Id id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { listeners_.clear(); }
    size_t Count() const { return listeners_.size(); }

    void Raise(Args... args) const {
        auto copy = listeners_;
        for (auto& entry : copy) entry.listener(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        Id id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    Id lastId_ = 0;
};

}  // namespace steplog
