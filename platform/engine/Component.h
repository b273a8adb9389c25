#pragma once
// Components: behaviour and widgets attached to a UI object, owned by it.
//
// Lifecycle, in order:
//   Awake()      once, right after the component is added (also on an inactive object), and on
//                a clone right after the whole subtree was copied and its references remapped;
//   OnEnable()   each time it becomes active and enabled (object active in the hierarchy);
//   Start()      once, before its first Update, in the frame it is first active and enabled;
//   Update()     every frame while active and enabled; LateUpdate() after every Update and task;
//   OnDisable()  each time it stops being active and enabled (also before destruction);
//   OnDestroy()  once, when its object is destroyed or the component is removed.
//
// Every concrete component is copyable (for cloning) and declares STEPLOG_COMPONENT(Type) in its
// class body. References to other objects or components are raw pointers; a component that
// holds some overrides RemapReferences so that a cloned subtree points at its own copies.

#include <memory>
#include <string_view>
#include <unordered_map>

namespace steplog {

class UIObject;
class RectTransform;
class Component;
class Graphic;
class LayoutElement;
struct LayoutSource;
struct LayoutController;

// Original -> copy, for every object and component of a cloned subtree.
class CloneMap {
public:
    void Add(const UIObject* original, UIObject* copy) { objects_[original] = copy; }
    void Add(const Component* original, Component* copy) { components_[original] = copy; }
    // The copy of an object inside the cloned subtree, or the object itself when it lies outside.
    UIObject* Map(UIObject* original) const;
    Component* MapComponent(Component* original) const;
    // Typed remapping of a reference held by a cloned component.
    void Remap(UIObject*& ref) const { ref = Map(ref); }
    template <class T>
    void Remap(T*& ref) const {
        if (ref) ref = static_cast<T*>(MapComponent(ref));
    }

private:
    std::unordered_map<const UIObject*, UIObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    // The copy belongs to no object until the tree attaches it; lifecycle state starts afresh.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    UIObject& Object() const { return *object_; }
    RectTransform& Transform() const;
    // The kind's name, as given to STEPLOG_COMPONENT ("Image", "Button", ...).
    virtual std::string_view TypeName() const = 0;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // --- Lifecycle hooks
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Reserved for size-change notifications; the engine does not call it yet (widgets compare
    // their rectangle when they draw instead).
    virtual void OnRectTransformDimensionsChange() {}

    // --- Cloning
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapReferences(const CloneMap&) {}

    // --- Engine internals: what the component takes part in, looked up once per component.
    struct Roles {
        Graphic* graphic = nullptr;
        LayoutSource* source = nullptr;
        LayoutController* controller = nullptr;
        LayoutElement* element = nullptr;
        bool group = false;  // a layout group (placed after the object's own fitters)
        bool mask = false;   // clips its subtree (RectMask)
        bool known = false;
    };
    const Roles& GetRoles() const;

private:
    friend class UIObject;
    friend class ComponentRunner;
    UIObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    mutable Roles roles_;
};

#define STEPLOG_COMPONENT(Type)                                    \
public:                                                            \
    std::string_view TypeName() const override {                   \
        return #Type;                                              \
    }                                                              \
    std::unique_ptr<::steplog::Component> Clone() const override { \
        return std::make_unique<Type>(*this);                      \
    }                                                              \
                                                                   \
private:

}  // namespace steplog
