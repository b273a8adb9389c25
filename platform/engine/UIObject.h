#pragma once
// The UI tree. A UIObject is a named node with a rectangle placement (RectTransform), children
// in sibling order (drawn first to last, so later siblings lie on top) and components.
//
// Ownership: a parent owns its children; an object without a parent is kept by the engine's list
// of unparented objects until it is given a parent or destroyed. Destroy() is immediate.
// Hidden objects (SetActive(false)) and their subtrees take no part in drawing, input or layout.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"

namespace steplog {

class UIObject {
public:
    // Makes an unparented object (kept by the engine until it gets a parent or is destroyed).
    static UIObject& Create(std::string name);
    ~UIObject();
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    // --- Name and identity
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Unique for the process; never reused. Weak references keep this and look it up.
    uint64_t Id() const { return id_; }
    // The live object with that id, or none once it was destroyed.
    static UIObject* FindById(uint64_t id);

    // --- Tree
    UIObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    UIObject* Child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // Makes a new child, the last one, with the default placement.
    UIObject& AddChild(std::string name);
    // Moves this object under `parent` (none: unparented) as its last child, or at `index`.
    // The local placement values are kept (not the world position).
    void SetParent(UIObject* parent, int index = -1);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // The first direct child with that name.
    UIObject* FindChild(std::string_view name) const;
    // A path of child names separated by "/" ("frame/header/title"), from this object.
    UIObject* Find(std::string_view path) const;
    // Depth-first search of the whole subtree (this object excluded), first match.
    UIObject* FindDescendant(std::string_view name) const;
    bool IsChildOf(const UIObject& ancestor) const;  // true for descendants at any depth
    // The topmost ancestor (this object when it has no parent).
    UIObject& Root();
    // Whether the object hangs under a running UI root (the screen's canvas).
    bool IsInLiveTree() const;
    // "root/panel/button", for messages.
    std::string Path() const;

    // --- Active state
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- Placement
    RectTransform& Transform() { return rect_; }
    const RectTransform& Transform() const { return rect_; }

    // --- Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const UIObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Searches this object, then its subtree depth-first (inactive objects included).
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Removes and destroys one component at once (OnDisable, OnDestroy).
    void RemoveComponent(Component& component);

    // --- Cloning and destruction
    // Copies this subtree (names, placement, active flags, components) as the last child of
    // `parent` (none: unparented). References between objects and components inside the subtree
    // point at the copies; references outside it stay. Listeners are not copied.
    UIObject& Clone(UIObject* parent) const;
    // Destroys the object and its subtree now: components get OnDisable and OnDestroy, the
    // object leaves its parent, every pointer to it is dangling afterwards.
    void Destroy();

    // --- Engine internals
    // Incremented by every change that can alter layout; the layout pass runs when it moved.
    static uint64_t LayoutGeneration();
    static void MarkLayoutDirty();
    // Incremented by every change of the tree's shape, active flags or components (a superset
    // of the layout changes); the frame loop uses it to skip re-validating its component list.
    static uint64_t StructureGeneration();
    // Marks this object as a UI root run by the engine (the screen's canvas).
    void SetIsLiveRoot(bool live) { liveRoot_ = live; }
    bool IsLiveRoot() const { return liveRoot_; }
    // Runs OnEnable/OnDisable on the subtree after an active-state change.
    void PropagateActiveChange(bool wasActive);
    // Destroys every unparented object (engine shutdown).
    static void DestroyUnparented();

private:
    explicit UIObject(std::string name);
    friend class ComponentRunner;
    void Attach(std::unique_ptr<Component> component);
    std::unique_ptr<UIObject> Detach();
    void Adopt(std::unique_ptr<UIObject> child, int index);
    UIObject& CloneInto(UIObject* parent, CloneMap& map) const;
    void DestroySubtreeComponents();

    std::string name_;
    uint64_t id_;
    UIObject* parent_ = nullptr;
    std::vector<std::unique_ptr<UIObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_{*this};
    bool activeSelf_ = true;
    bool liveRoot_ = false;
};

}  // namespace steplog
