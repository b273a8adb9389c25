/*
 * Keeps a tree of named nodes in which each parent owns its children and a separate list owns the
 * nodes without a parent. Moving a node hands its owning pointer from one list to the other, then
 * tells the components if the node's effective visibility changed. Because component callbacks may
 * destroy nodes, code that runs them remembers an id and looks it up in the registry before
 * touching the node again. Cloning works in phases: copy the whole subtree, redirect references,
 * wake the components, then enable them. Changes of shape, visibility or components advance shared
 * counters by which others notice them.
 */
#include "platform/engine/UIObject.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/engine/ComponentRunner.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"

namespace steplog {

namespace {

// Both outlive every object (never destroyed), so objects torn down at exit can still use them.
std::unordered_map<uint64_t, UIObject*>& Registry() {
    static auto* registry = new std::unordered_map<uint64_t, UIObject*>;
    return *registry;
}

std::vector<std::unique_ptr<UIObject>>& Unparented() {
    static auto* list = new std::vector<std::unique_ptr<UIObject>>;
    return *list;
}

// Incremented before use, so the first object gets id 1 and 0 stays free to mean no object.
uint64_t g_lastId = 0;
uint64_t g_layoutGeneration = 1;
uint64_t g_structureGeneration = 1;

}  // namespace

// --- CloneMap

void CloneMap::Add(const UIObject* original, UIObject* copy) {
    objects_[original] = copy;
    AddRange(original, sizeof(UIObject), copy);
}

void CloneMap::Add(const Component* original, Component* copy) {
    components_[original] = copy;
    // The cast to void yields the start of the complete object, which can differ from the
    // Component pointer when a class has several bases. The range has to begin there for offsets
    // into it to be right.
    AddRange(dynamic_cast<const void*>(original), original->ObjectSize(), dynamic_cast<void*>(copy));
}

void CloneMap::AddRange(const void* original, size_t size, void* copy) {
    const char* start = static_cast<const char*>(original);
    ranges_[start] = {start + size, static_cast<char*>(copy)};
}

// Translates an address inside a copied object to the same offset in its copy. With a 200-byte
// original at 1000 copied to 5000, address 1040 becomes 5040, while 1200 is past the end and comes
// back unchanged.
void* CloneMap::MapAddress(void* original) const {
    if (!original) return nullptr;
    const char* address = static_cast<const char*>(original);
    // This finds the first range starting after the address, so the one before it is the only
    // candidate that can contain it.
    auto it = ranges_.upper_bound(address);
    if (it == ranges_.begin()) return original;
    --it;
    if (address >= it->second.end) return original;
    return it->second.copy + (address - it->first);
}

// Objects outside the cloned subtree are not in the map and map to themselves, which is how
// outside references survive a clone.
UIObject* CloneMap::Map(UIObject* original) const {
    if (!original) return nullptr;
    auto it = objects_.find(original);
    return it == objects_.end() ? original : it->second;
}

Component* CloneMap::MapComponent(Component* original) const {
    if (!original) return nullptr;
    auto it = components_.find(original);
    return it == components_.end() ? original : it->second;
}

void CloneFixups::Forget(const void* ref) {
    // Searches from the newest entry and removes just one, so an older entry for the same address
    // stays.
    for (auto it = refs_.rbegin(); it != refs_.rend(); ++it)
        if (it->ref == ref) {
            // A reverse iterator's base lies one element further on, hence the step before
            // converting it.
            refs_.erase(std::next(it).base());
            return;
        }
}

void CloneFixups::Apply(const CloneMap& map) const {
    for (const Entry& entry : refs_) entry.fix(entry.ref, map);
}

// --- Component

RectTransform& Component::Transform() const {
    return object_->Transform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag changes before the callbacks run, so IsActiveAndEnabled already gives the new
    // answer inside them.
    enabled_ = enabled;
    if (!object_) return;
    if (object_->ActiveInHierarchy()) {
        if (enabled)
            ComponentRunner::Enable(*this);
        else
            ComponentRunner::Disable(*this);
    }
    UIObject::MarkLayoutDirty();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->ActiveInHierarchy();
}

// --- UIObject

UIObject::UIObject(std::string name) : name_(std::move(name)), id_(++g_lastId) {
    Registry()[id_] = this;
}

UIObject::~UIObject() {
    Registry().erase(id_);
}

UIObject& UIObject::Create(std::string name) {
    auto owned = std::unique_ptr<UIObject>(new UIObject(std::move(name)));
    UIObject& ref = *owned;
    Unparented().push_back(std::move(owned));
    return ref;
}

UIObject* UIObject::FindById(uint64_t id) {
    if (id == 0) return nullptr;
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

UIObject& UIObject::AddChild(std::string name) {
    auto owned = std::unique_ptr<UIObject>(new UIObject(std::move(name)));
    UIObject& ref = *owned;
    Adopt(std::move(owned), -1);
    MarkLayoutDirty();
    return ref;
}

// Takes the object out of whichever list owns it and passes ownership to the caller; dropping the
// result deletes the object. It neither marks the layout dirty nor runs callbacks, so callers do
// that.
std::unique_ptr<UIObject> UIObject::Detach() {
    std::vector<std::unique_ptr<UIObject>>& list = parent_ ? parent_->children_ : Unparented();
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<UIObject> owned = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
    return owned;
}

// An index that is negative or past the end appends. Visibility callbacks and the dirty mark are
// left to the caller.
void UIObject::Adopt(std::unique_ptr<UIObject> child, int index) {
    child->parent_ = this;
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
}

void UIObject::SetParent(UIObject* parent, int index) {
    if (parent == parent_ && parent) {
        if (index >= 0)
            SetSiblingIndex(index);
        else
            SetAsLastSibling();
        return;
    }
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    // A cycle would leave the subtree owning itself and make every walk up the parents endless.
    for (UIObject* p = parent; p; p = p->parent_)
        if (p == this) {
            LogError("Cannot move '{0}' under its own descendant '{1}'", name_, parent->name_);
            return;
        }
    // Has to be read before detaching, since the answer depends on the old ancestors. Moving a
    // visible object under a hidden parent gives true here and false afterwards, so its components
    // get disabled.
    bool wasActive = ActiveInHierarchy();
    std::unique_ptr<UIObject> owned = Detach();
    if (!owned) return;
    if (parent)
        parent->Adopt(std::move(owned), index);
    else {
        Unparented().push_back(std::move(owned));
    }
    PropagateActiveChange(wasActive);
    MarkLayoutDirty();
}

int UIObject::SiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index is the position after the move. With A B C D, moving A to 2 first leaves B C D and
// then gives B C A D.
void UIObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    int current = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current) return;
    std::unique_ptr<UIObject> owned = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(owned));
    MarkLayoutDirty();
}

void UIObject::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void UIObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

UIObject* UIObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Empty parts are skipped, so "a//b" equals "a/b", a leading slash still starts at this object,
// and an empty path returns the object itself.
UIObject* UIObject::Find(std::string_view path) const {
    const UIObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        current = part.empty() ? current : current->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<UIObject*>(current);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
UIObject* UIObject::FindDescendant(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (UIObject* found = c->FindDescendant(name)) return found;
    }
    return nullptr;
}

bool UIObject::IsChildOf(const UIObject& ancestor) const {
    for (UIObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

UIObject& UIObject::Root() {
    UIObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

bool UIObject::IsInLiveTree() const {
    const UIObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->liveRoot_;
}

std::string UIObject::Path() const {
    std::string path = name_;
    for (UIObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

bool UIObject::ActiveInHierarchy() const {
    for (const UIObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void UIObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    PropagateActiveChange(wasActive);
    MarkLayoutDirty();
}

// Runs callbacks only if the effective state differs: toggling an object under a hidden ancestor
// changes nothing for its components.
void UIObject::PropagateActiveChange(bool wasActive) {
    bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    ComponentRunner::Hierarchy(*this, now);
}

void UIObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    ComponentRunner::SetObject(c, this);
    components_.push_back(std::move(component));
    // Awake may destroy this object, so the id is kept in a local and checked before any member is
    // read again.
    uint64_t id = id_;
    ComponentRunner::Awake(c);
    if (FindById(id) && ActiveInHierarchy()) ComponentRunner::Enable(c);
    MarkLayoutDirty();
}

void UIObject::RemoveComponent(Component& component) {
    auto it =
        std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &component; });
    if (it == components_.end()) return;
    ComponentRunner::Disable(component);
    component.OnDestroy();
    // The callbacks may have changed the component list, which would invalidate the earlier
    // iterator, so the component is looked up afresh.
    it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &component; });
    if (it != components_.end()) components_.erase(it);
    MarkLayoutDirty();
}

// Copies the node, then its components, then its children, recording each pair in the map. State
// is set directly, without callbacks, because the copy is still incomplete. The copy gets its own
// id and is not marked as a live root.
UIObject& UIObject::CloneInto(UIObject* parent, CloneMap& map) const {
    auto owned = std::unique_ptr<UIObject>(new UIObject(name_));
    UIObject& copy = *owned;
    if (parent)
        parent->Adopt(std::move(owned), -1);
    else
        Unparented().push_back(std::move(owned));
    copy.activeSelf_ = activeSelf_;
    copy.rect_.CopyPlacement(rect_);
    map.Add(this, &copy);
    for (auto& c : components_) {
        std::unique_ptr<Component> cc = c->Clone();
        ComponentRunner::SetObject(*cc, &copy);
        map.Add(c.get(), cc.get());
        copy.components_.push_back(std::move(cc));
    }
    for (auto& child : children_) child->CloneInto(&copy, map);
    return copy;
}

namespace {
// Pairs each component with its owner's id, parents before children, so that Clone can skip owners
// destroyed by an earlier Awake.
void CollectComponents(UIObject& o, std::vector<std::pair<uint64_t, Component*>>& out) {
    for (auto& c : o.Components()) out.push_back({o.Id(), c.get()});
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectComponents(*o.Child(i), out);
}
}  // namespace

UIObject& UIObject::Clone(UIObject* parent) const {
    CloneMap map;
    CloneFixups fixups;
    UIObject* made = nullptr;
    {
        CloneFixups::Scope collecting(fixups);
        made = &CloneInto(parent, map);
    }
    // Waits until the whole subtree is copied, because a reference in the first child may point at
    // something in the second, which has no copy until then.
    fixups.Apply(map);
    UIObject& copy = *made;
    std::vector<std::pair<uint64_t, Component*>> all;
    CollectComponents(copy, all);
    uint64_t copyId = copy.Id();
    for (auto& [id, c] : all)
        if (FindById(id)) ComponentRunner::Awake(*c);
    if (FindById(copyId) && copy.ActiveInHierarchy()) ComponentRunner::Hierarchy(copy, true);
    MarkLayoutDirty();
    return copy;
}

// Works from the leaves up, and disables all of a node's components before the first OnDestroy.
// Tasks and tweens owned by the node are stopped last, including those the callbacks started on
// it.
void UIObject::DestroySubtreeComponents() {
    for (auto& child : children_) child->DestroySubtreeComponents();
    for (auto& c : components_) ComponentRunner::Disable(*c);
    for (auto& c : components_) c->OnDestroy();
    Scheduler::Instance().StopAllTasks(this);
    Tweens::KillAll(this);
}

void UIObject::Destroy() {
    uint64_t id = id_;
    // Runs while the object is still attached, so handlers can still reach its parent and
    // siblings.
    DestroySubtreeComponents();
    if (!FindById(id)) return;  // destroyed by a handler meanwhile
    std::unique_ptr<UIObject> owned = Detach();
    MarkLayoutDirty();
    // Deletes this object and its children with it; no member may be used after this.
    owned.reset();
}

uint64_t UIObject::LayoutGeneration() {
    return g_layoutGeneration;
}

uint64_t UIObject::StructureGeneration() {
    return g_structureGeneration;
}

namespace {
bool g_inLayout = false;
}

void UIObject::MarkLayoutDirty() {
    ++g_structureGeneration;
    // Changes made by the layout pass itself move only the structure counter; otherwise each pass
    // would request another one.
    if (!g_inLayout) ++g_layoutGeneration;
}

void SetLayoutRunning(bool running) {
    g_inLayout = running;
}

void UIObject::DestroyUnparented() {
    auto& list = Unparented();
    while (!list.empty()) list.back()->Destroy();
}

}  // namespace steplog
