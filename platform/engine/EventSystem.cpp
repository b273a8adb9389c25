/*
 * Hit-tests a point against the object tree and turns presses, moves, releases and wheel turns
 * into calls on component interfaces. A press picks its press and drag targets once, and later
 * drag and release events go to those, while hovering follows a fresh raycast on each press and
 * move. Press state lives per pointer id from PointerDown to PointerUp; hover chains are stored
 * separately. Targets are kept by id and looked up again, because a handler may destroy them.
 */
#include "platform/engine/EventSystem.h"

#include <algorithm>

#include "platform/engine/Graphic.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/UIObject.h"

namespace steplog {

EventSystem& EventSystem::Current() {
    static EventSystem system;
    return system;
}

namespace {

bool HasRaycastTarget(const UIObject& o) {
    for (auto& c : o.Components()) {
        auto* g = c->GetRoles().graphic;
        if (g && g->Enabled() && g->RaycastTarget()) return true;
    }
    return false;
}

bool HasMask(const UIObject& o) {
    for (auto& c : o.Components())
        if (c->GetRoles().mask && c->Enabled()) return true;
    return false;
}

// Visits the active tree in drawing order with each object's local-to-world map and rectangle.
void Collect(UIObject& o, const Affine2D& parentToWorld, const Rect& parentRect, const Rect& clip, Vec2 point,
             std::vector<UIObject*>& hits) {
    // An inactive object hides its whole subtree from the pointer, whatever the children's own
    // flags say.
    if (!o.ActiveSelf()) return;
    const RectTransform& t = o.Transform();
    Rect r = t.LocalRectIn(parentRect);
    Affine2D toWorld = parentToWorld * t.LocalToParent(parentRect);
    bool inClip = clip.Contains(point) || (point.x == clip.XMax() && clip.width > 0) ||
                  (point.y == clip.YMax() && clip.height > 0);
    // The point is taken into the object's own space, so a rotated or scaled object is tested
    // against its plain rectangle.
    Vec2 local = toWorld.Inverse().Apply(point);
    bool inside = local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
    // Parents are added before their children and earlier siblings before later ones, so the last
    // entry is the topmost. RaycastAll relies on this order.
    if (inClip && inside && HasRaycastTarget(o)) hits.push_back(&o);
    Rect childClip = clip;
    // A mask narrows the clip for its descendants only; the object itself was tested above against
    // the clip it inherited.
    if (HasMask(o)) {
        Vec2 a = toWorld.Apply(r.Min()), b = toWorld.Apply(r.Max());
        // A negative scale can swap the corners, hence the min and max: corners landing at x = 50
        // and x = 10 give a rectangle from 10 with width 40.
        Rect wr = Rect::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                                   {std::max(a.x, b.x), std::max(a.y, b.y)});
        childClip = clip.Intersect(wr);
        if (childClip.width <= 0 || childClip.height <= 0) return;
        if (!inside) return;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), toWorld, r, childClip, point, hits);
}

std::vector<uint64_t> Ids(const std::vector<UIObject*>& chain) {
    std::vector<uint64_t> ids;
    for (auto* o : chain) ids.push_back(o->Id());
    return ids;
}

}  // namespace

std::vector<UIObject*> EventSystem::RaycastAll(Vec2 position) const {
    std::vector<UIObject*> hits;
    if (!root_) return hits;
    Rect screen = root_->Transform().ParentRect();
    // The starting clip is so large that in practice only masks cut anything off.
    Collect(*root_, Affine2D{}, screen, Rect{-1e9f, -1e9f, 2e9f, 2e9f}, position, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

UIObject* EventSystem::Raycast(Vec2 position) const {
    auto hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<UIObject*> EventSystem::HoverChain(UIObject* hit) {
    std::vector<UIObject*> chain;
    for (UIObject* o = hit; o; o = o->Parent()) chain.push_back(o);
    return chain;
}

UIObject* EventSystem::Selected() const {
    return UIObject::FindById(selectedId_);
}

void EventSystem::SetSelected(UIObject* object) {
    UIObject* old = Selected();
    if (old == object) return;
    // Cleared before the callback, so OnDeselect no longer finds the old object selected.
    selectedId_ = 0;
    if (old) ExecuteHierarchy<DeselectHandler>(old, [](DeselectHandler& h) { h.OnDeselect(); });
    if (object) {
        selectedId_ = object->Id();
        ExecuteHierarchy<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
    }
}

namespace {
// Enter/exit between two hover chains (ids), objects common to both stay entered.
void UpdateHover(std::vector<uint64_t>& entered, const std::vector<UIObject*>& now, PointerEvent& e) {
    // Ids are taken before the first callback, since an exit handler may destroy objects that are
    // in the new chain.
    std::vector<uint64_t> nowIds = Ids(now);
    for (uint64_t id : entered) {
        // With entered 3, 2, 1 and now 4, 2, 1, object 3 gets the exit, then 4 gets the enter, and
        // 2 and 1 hear nothing.
        if (std::find(nowIds.begin(), nowIds.end(), id) != nowIds.end()) continue;
        UIObject* o = UIObject::FindById(id);
        if (!o) continue;
        std::vector<Component*> comps;
        for (auto& c : o->Components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (auto* h = dynamic_cast<PointerExitHandler*>(c); h && c->Enabled()) h->OnPointerExit(e);
    }
    for (uint64_t id : nowIds) {
        if (std::find(entered.begin(), entered.end(), id) != entered.end()) continue;
        UIObject* o = UIObject::FindById(id);
        if (!o) continue;
        std::vector<Component*> comps;
        for (auto& c : o->Components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (auto* h = dynamic_cast<PointerEnterHandler*>(c); h && c->Enabled()) h->OnPointerEnter(e);
    }
    entered = nowIds;
}

// Kept apart from the presses because a pointer can hover without being pressed, and its chain
// must outlast a release.
std::map<int, std::vector<uint64_t>>& EnteredChains() {
    static std::map<int, std::vector<uint64_t>> chains;
    return chains;
}
}  // namespace

void EventSystem::PointerDown(int pointerId, Vec2 position, PointerButton button) {
    Input::SetPointerPosition(position);
    // Must be read before the next line, which inserts this pointer and would make the map
    // non-empty in every case.
    bool otherDown = !pointers_.empty();
    Pointer& p = pointers_[pointerId];
    p = Pointer{};
    PointerEvent& e = p.data;
    e.pointerId = pointerId;
    e.button = button;
    e.position = position;
    e.pressPosition = position;
    e.eligibleForClick = !otherDown;
    UIObject* hit = Raycast(position);
    // Updated before any handler runs, so handlers of this press already see the new count and hit
    // id. A press on empty space counts too, with id 0.
    ++pressCount_;
    lastPressHitId_ = hit ? hit->Id() : 0;
    e.pointerEnter = hit;
    e.hovered = HoverChain(hit);
    e.rawPointerPress = hit;
    UpdateHover(EnteredChains()[pointerId], e.hovered, e);

    // Focus follows the press: the object that takes selection, else nothing.
    UIObject* selectTarget = FindHandler<SelectHandler>(hit);
    if (selectTarget != Selected()) SetSelected(selectTarget);

    UIObject* press =
        ExecuteHierarchy<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that handles only clicks still becomes the pressed one, so the release can match
    // it.
    if (!press) press = FindHandler<PointerClickHandler>(hit);
    e.pointerPress = press;
    p.pressId = press ? press->Id() : 0;
    // The drag target is searched separately from the press target, so a press can belong to a
    // button while the drag belongs to a list around it.
    UIObject* drag = FindHandler<DragHandler>(UIObject::FindById(hit ? hit->Id() : 0));
    if (drag) {
        ExecuteHierarchy<InitializePotentialDragHandler>(
            drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
        p.dragId = drag->Id();
        e.pointerDrag = drag;
    }
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
    Input::SetPointerPosition(position);
    auto it = pointers_.find(pointerId);
    UIObject* hit = Raycast(position);
    // Without a press only the hover state changes; no drag can start.
    if (it == pointers_.end()) {
        PointerEvent e;
        e.pointerId = pointerId;
        e.position = position;
        e.pointerEnter = hit;
        e.hovered = HoverChain(hit);
        UpdateHover(EnteredChains()[pointerId], e.hovered, e);
        return;
    }
    Pointer& p = it->second;
    PointerEvent& e = p.data;
    // Must come before the position is overwritten: delta is the step since this pointer's last
    // event, not since the press.
    e.delta = position - e.position;
    e.position = position;
    e.pointerEnter = hit;
    e.hovered = HoverChain(hit);
    UpdateHover(EnteredChains()[pointerId], e.hovered, e);
    UIObject* drag = UIObject::FindById(p.dragId);
    e.pointerDrag = drag;
    // With no drag target the press stays eligible for a click however far the pointer travels.
    if (!drag) return;
    // Distance is measured from the press point, so slow moves add up: at a threshold of 8, three
    // steps of 3 in one direction start the drag on the third, at 9.
    if (!e.dragging && (position - e.pressPosition).Length() >= dragThreshold_) {
        ExecuteHierarchy<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
        // Set after the callback, so OnBeginDrag still sees dragging as false.
        e.dragging = true;
        UIObject* press = UIObject::FindById(p.pressId);
        // A pressed object other than the drag target is released now and forgotten, so PointerUp
        // won't release it twice. If both are the same object, it gets its OnPointerUp at the real
        // release.
        if (press && press != UIObject::FindById(p.dragId)) {
            ExecuteHierarchy<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            p.pressId = 0;
            e.pointerPress = nullptr;
            e.rawPointerPress = nullptr;
        }
        e.eligibleForClick = false;
    }
    // Looked up again because the callbacks above may have destroyed it. The move that begins a
    // drag also delivers the first OnDrag.
    drag = UIObject::FindById(p.dragId);
    if (e.dragging && drag) ExecuteHierarchy<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    Input::SetPointerPosition(position);
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // The press is taken out of the map before any callback, so PressedCount already excludes it
    // and the event stays valid in this local copy.
    Pointer p = std::move(it->second);
    pointers_.erase(it);
    PointerEvent& e = p.data;
    e.delta = position - e.position;
    e.position = position;
    UIObject* hit = Raycast(position);
    e.pointerEnter = hit;
    e.hovered = HoverChain(hit);
    UIObject* press = UIObject::FindById(p.pressId);
    e.pointerPress = press;
    if (press) ExecuteHierarchy<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    press = UIObject::FindById(p.pressId);
    UIObject* clickHandler = FindHandler<PointerClickHandler>(hit);
    // The click needs the same object at both ends: pressing a button's label and releasing on its
    // icon both resolve to the button.
    if (press && press == clickHandler && e.eligibleForClick) {
        e.clickCount = 1;
        ExecuteHierarchy<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    }
    UIObject* drag = UIObject::FindById(p.dragId);
    if (e.dragging && drag)
        ExecuteHierarchy<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(e); });
    // Pointers with negative ids keep their hover chain after the release, until the next press or
    // move updates it.
    if (pointerId >= 0) {
        // A finger lifted leaves everything it was over.
        PointerEvent exitEvent = e;
        // An empty new chain makes UpdateHover send exits to everything still entered.
        UpdateHover(EnteredChains()[pointerId], {}, exitEvent);
        EnteredChains().erase(pointerId);
    }
}

void EventSystem::Wheel(Vec2 position, Vec2 delta) {
    PointerEvent e;
    e.pointerId = -1;
    e.position = position;
    e.scrollDelta = delta;
    UIObject* hit = Raycast(position);
    e.pointerEnter = hit;
    e.hovered = HoverChain(hit);
    ExecuteHierarchy<ScrollHandler>(hit, [&](ScrollHandler& h) { h.OnScroll(e); });
}

void EventSystem::CancelAll() {
    // Ids are copied first because PointerUp erases from the map being walked.
    std::vector<int> ids;
    for (auto& [id, p] : pointers_) ids.push_back(id);
    for (int id : ids) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) continue;
        // The press still ends with OnPointerUp, and OnEndDrag if dragging, so widgets can reset,
        // but no click follows.
        it->second.data.eligibleForClick = false;
        PointerUp(id, it->second.data.position);
    }
}

}  // namespace steplog
