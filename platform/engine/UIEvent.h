#pragma once
// The event type of widgets: listeners are called in the order they were added. Widgets raise
// their events only for user actions; code that sets a widget's state (Toggle::SetIsOn with
// Notify::No, InputField::SetText, ...) does not raise them.
//
// Copying a UIEvent gives an event without listeners, so a cloned widget starts with no listeners
// of its own (listeners capture the original's objects).

#include <functional>
#include <utility>

#include "platform/base/Event.h"

namespace steplog {

// Whether a state setter raises the widget's user event.
enum class Notify { No, Yes };

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Id = typename Event<Args...>::Id;

    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }
    UIEvent(UIEvent&&) = default;
    UIEvent& operator=(UIEvent&&) = default;

    Id AddListener(Listener listener) { return event_.Add(std::move(listener)); }
    void RemoveListener(Id id) { event_.Remove(id); }
    void RemoveAllListeners() { event_.Clear(); }
    size_t ListenerCount() const { return event_.Count(); }
    void Invoke(Args... args) const { event_.Raise(args...); }

private:
    Event<Args...> event_;
};

}  // namespace steplog
