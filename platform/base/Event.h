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

// The listeners an object added to events, removed together by Clear (in the object's
// OnDestroy). A copy starts empty: a cloned component adds its own listeners in its Awake.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions&) { return *this; }

    template <class... Args, class F>
    void Add(Event<Args...>& event, F&& listener) {
        const auto id = event.Add(std::forward<F>(listener));
        removers_.push_back([&event, id] { event.Remove(id); });
    }
    void Clear() {
        for (auto& remove : removers_) remove();
        removers_.clear();
    }
    size_t Count() const { return removers_.size(); }

private:
    std::vector<std::function<void()>> removers_;
};

}  // namespace steplog
