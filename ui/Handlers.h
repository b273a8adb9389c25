#pragma once
// Handler builders: let a builder chain attach listeners to a widget's event and go on with the
// builder, e.g. `MakeTextButton("OK").onClick().Do([&] { ... })` returns the button builder.
//
// HandlerGen<T> wraps an event without arguments; ArgHandlerGen<T, A...> wraps an event whose
// listeners receive the event's arguments. Both hold the builder by value (builders are cheap
// handles) and a non-owning pointer to the event, which lives in a component of the UI tree.
// Either kind of event serves: the widgets' UIEvent or a plain Event.

#include <functional>
#include <string>
#include <utility>

#include "platform/base/Event.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

template <class... A>
class EventRef {
public:
    EventRef() = default;
    EventRef(Event<A...>* event) : plain_(event) {}
    EventRef(UIEvent<A...>* event) : widget_(event) {}

    explicit operator bool() const { return plain_ || widget_; }
    void Add(std::function<void(A...)> listener) const {
        if (plain_)
            plain_->Add(std::move(listener));
        else if (widget_)
            widget_->AddListener(std::move(listener));
    }

private:
    Event<A...>* plain_ = nullptr;
    UIEvent<A...>* widget_ = nullptr;
};

template <class T>
class HandlerGen {
public:
    HandlerGen(T builder, EventRef<> event) : obj(std::move(builder)), evt(event) {}

    // Adds `call` as a listener; returns the builder.
    T Do(std::function<void()> call) {
        evt.Add(std::move(call));
        return obj;
    }
    // Adds a listener that calls `call` with the fixed `argument` each time the event is raised.
    T Do(std::function<void(bool)> call, bool argument) { return Bind(std::move(call), argument); }
    T Do(std::function<void(float)> call, float argument) { return Bind(std::move(call), argument); }
    T Do(std::function<void(int)> call, int argument) { return Bind(std::move(call), argument); }
    T Do(std::function<void(const std::string&)> call, std::string argument) {
        return Bind(std::move(call), std::move(argument));
    }

    T obj;
    EventRef<> evt;

private:
    template <class F, class V>
    T Bind(F call, V argument) {
        evt.Add([call = std::move(call), argument = std::move(argument)] { call(argument); });
        return obj;
    }
};

template <class T, class... A>
class ArgHandlerGen : public HandlerGen<T> {
public:
    ArgHandlerGen(T builder, EventRef<A...> event) : HandlerGen<T>(std::move(builder), {}), evtN(event) {}

    // Adds `call` as a listener that receives the event's arguments; returns the builder.
    T Do(std::function<void(A...)> call) {
        evtN.Add(std::move(call));
        return this->obj;
    }

    EventRef<A...> evtN;
};

}  // namespace steplog
