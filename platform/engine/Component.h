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
// class body. A reference to another object or component of the tree is a Ref<T> (below): copied
// with a cloned subtree, it points at the target's copy when the target lies inside the subtree and
// stays on the target otherwise, with nothing to write per member. Raw pointers are for what lies
// outside the tree (records, panels of the layout that are never cloned with the holder).

#include <cstddef>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    void Add(const UIObject* original, UIObject* copy);
    void Add(const Component* original, Component* copy);
    // The copy of an object inside the cloned subtree, or the object itself when it lies outside.
    UIObject* Map(UIObject* original) const;
    Component* MapComponent(Component* original) const;
    // The same for an address anywhere within an object or component of the subtree (a component
    // seen through any of its bases): the matching address in its copy, else the address itself.
    void* MapAddress(void* original) const;

private:
    struct Range {
        const char* end;
        char* copy;
    };
    void AddRange(const void* original, size_t size, void* copy);

    std::unordered_map<const UIObject*, UIObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
    std::map<const char*, Range> ranges_;  // by the original's first byte
};

// The references copied while a subtree is cloned, pointed at the copies once the whole subtree
// exists (UIObject::Clone). A reference destroyed meanwhile (a temporary) is forgotten.
class CloneFixups {
public:
    using Fix = void (*)(void* ref, const CloneMap& map);

    // The fixups of the clone under way on this thread, or none.
    static CloneFixups* Active() { return active_; }
    void Track(void* ref, Fix fix) { refs_.push_back({ref, fix}); }
    void Forget(const void* ref);
    void Apply(const CloneMap& map) const;

    // Collects the references copied while it lives.
    class Scope {
    public:
        explicit Scope(CloneFixups& fixups) : previous_(active_) { active_ = &fixups; }
        ~Scope() { active_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CloneFixups* previous_;
    };

private:
    struct Entry {
        void* ref;
        Fix fix;
    };
    static inline thread_local CloneFixups* active_ = nullptr;
    std::vector<Entry> refs_;
};

// A reference to an object (T = UIObject) or a component of the tree, used as a pointer. T may be
// an incomplete type where the reference is only declared or copied.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : target_(target) {}
    Ref(const Ref& other) : target_(other.target_) { TrackCopy(); }
    Ref(Ref&& other) noexcept : target_(other.target_) { TrackCopy(); }
    Ref& operator=(const Ref& other) {
        target_ = other.target_;
        TrackCopy();
        return *this;
    }
    Ref& operator=(T* target) {
        target_ = target;
        return *this;
    }
    ~Ref() {
        if (CloneFixups* fixups = CloneFixups::Active()) fixups->Forget(this);
    }

    T* get() const { return target_; }
    operator T*() const { return target_; }
    T* operator->() const { return target_; }
    T& operator*() const { return *target_; }

private:
    void TrackCopy() {
        if (CloneFixups* fixups = CloneFixups::Active()) fixups->Track(this, &Fix);
    }
    static void Fix(void* ref, const CloneMap& map);

    T* target_ = nullptr;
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
    // The size of the whole component (its most derived type), for cloning.
    virtual size_t ObjectSize() const = 0;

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

    // --- Cloning (references held as Ref<T> follow the clone by themselves)
    virtual std::unique_ptr<Component> Clone() const = 0;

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
    size_t ObjectSize() const override {                           \
        return sizeof(Type);                                       \
    }                                                              \
    std::unique_ptr<::steplog::Component> Clone() const override { \
        return std::make_unique<Type>(*this);                      \
    }                                                              \
                                                                   \
private:

template <class T>
void Ref<T>::Fix(void* ref, const CloneMap& map) {
    T*& target = static_cast<Ref*>(ref)->target_;
    target = static_cast<T*>(map.MapAddress(const_cast<void*>(static_cast<const void*>(target))));
}

}  // namespace steplog
