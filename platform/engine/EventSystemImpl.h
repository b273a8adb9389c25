#pragma once
// Template bodies of EventSystem (included by EventSystem.h).

#include "platform/engine/UIObject.h"

namespace steplog {

template <class H>
UIObject* EventSystem::FindHandler(UIObject* start) {
    for (UIObject* o = start; o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->Components())
            if (c->Enabled() && dynamic_cast<H*>(c.get())) return o;
    }
    return nullptr;
}

template <class H, class F>
UIObject* EventSystem::ExecuteHierarchy(UIObject* start, F&& call) {
    UIObject* target = FindHandler<H>(start);
    if (!target) return nullptr;
    uint64_t id = target->Id();
    // Copy the list: a handler may add or remove components.
    std::vector<Component*> handlers;
    for (auto& c : target->Components())
        if (c->Enabled() && dynamic_cast<H*>(c.get())) handlers.push_back(c.get());
    for (Component* c : handlers) {
        call(*dynamic_cast<H*>(c));
        if (!UIObject::FindById(id)) return nullptr;  // destroyed by the handler
    }
    return target;
}

}  // namespace steplog
