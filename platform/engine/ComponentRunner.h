#pragma once
// Engine-internal: runs the lifecycle calls of components with their private flags.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/UIObject.h"

namespace steplog {

// Runs lifecycle calls with the private flags of Component.
class ComponentRunner {
public:
    static void Awake(Component& c) {
        if (c.awoken_) return;
        c.awoken_ = true;
        c.Awake();
    }
    static void Enable(Component& c) {
        if (c.enabledCalled_ || !c.enabled_) return;
        c.enabledCalled_ = true;
        c.OnEnable();
    }
    static void Disable(Component& c) {
        if (!c.enabledCalled_) return;
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    static void SetObject(Component& c, UIObject* o) { c.object_ = o; }
    static bool Started(const Component& c) { return c.started_; }
    static void MarkStarted(Component& c) { c.started_ = true; }
    static void Hierarchy(UIObject& o, bool active) {
        // Components of this object, then the children that are active themselves.
        std::vector<Component*> comps;
        for (auto& c : o.components_) comps.push_back(c.get());
        uint64_t id = o.Id();
        for (Component* c : comps) {
            if (!UIObject::FindById(id)) return;
            if (active)
                Enable(*c);
            else
                Disable(*c);
        }
        std::vector<uint64_t> kids;
        for (auto& ch : o.children_)
            if (ch->activeSelf_) kids.push_back(ch->Id());
        for (uint64_t k : kids)
            if (UIObject* ch = UIObject::FindById(k)) Hierarchy(*ch, active);
    }
};

}  // namespace steplog
