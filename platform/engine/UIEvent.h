#pragma once
// The event type of widgets: listeners are called in the order they were added. Widgets raise
// their events only for user actions; code that sets a widget's state (Toggle::SetIsOn with
// Notify::No, InputField::SetText, ...) does not raise them.
//
// Two kinds of listeners:
//  - plain ones (any callable): a copied event (a cloned widget) does not keep them, since they
//    capture the original's objects;
//  - listeners bound to a component, AddListener(target, fn), where fn gets the target: a copied
//    event keeps them, pointed at the target's copy when the target lies inside the cloned subtree
//    (a step button cloned with its selector calls the cloned selector), or left on the target
//    when it lies outside.

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace steplog {

// Whether a state setter raises the widget's user event.
enum class Notify { No, Yes };

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    UIEvent() = default;
    UIEvent(const UIEvent& other) : lastId_(other.lastId_) {
        for (const Entry& e : other.entries_)
            if (e.target) entries_.push_back(e);
    }
    UIEvent& operator=(const UIEvent& other) {
        if (this != &other) {
            entries_.clear();
            lastId_ = other.lastId_;
            for (const Entry& e : other.entries_)
                if (e.target) entries_.push_back(e);
        }
        return *this;
    }
    UIEvent(UIEvent&&) = default;
    UIEvent& operator=(UIEvent&&) = default;

    Id AddListener(Listener listener) {
        entries_.push_back({++lastId_, std::move(listener), nullptr, {}});
        return lastId_;
    }
    // A listener bound to `target` (kept by clones, remapped with the subtree).
    template <class T>
    Id AddListener(T* target, std::function<void(T&, Args...)> listener) {
        static_assert(std::is_base_of_v<Component, T>);
        auto call = [fn = std::move(listener)](Component& c, Args... args) {
            fn(static_cast<T&>(c), args...);
        };
        entries_.push_back({++lastId_, {}, target, std::move(call)});
        return lastId_;
    }
    void RemoveListener(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    size_t ListenerCount() const { return entries_.size(); }
    // Raising copies the list first, so a listener may add or remove listeners (the change
    // applies from the next raise).
    void Invoke(Args... args) const {
        auto copy = entries_;
        for (auto& e : copy) {
            if (e.target)
                e.bound(*e.target, args...);
            else if (e.plain)
                e.plain(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Listener plain;
        Ref<Component> target;
        std::function<void(Component&, Args...)> bound;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

}  // namespace steplog
