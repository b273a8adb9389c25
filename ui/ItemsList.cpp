/*
 * Fills a container with item objects, either at once from the container's children or over
 * several frames through the Fill task. Fill keeps one pool object per element, or, for long
 * lists, lets Rebind move a small pool along with the scroll position. Update and LateUpdate
 * repeat that binding between the task's steps, so task and frame callbacks share the pool, the
 * row maps and the long setup progress. User callbacks may stop or restart the fill, so code that
 * calls one compares its generation number with the current one before going on.
 */
#include "ui/ItemsList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/ContentSizeFitter.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/Scheduler.h"

namespace steplog {

// Copies the references and the count only. Delegates, pool, progress and virtual state start
// empty, so the copy's first fill builds its own pool instead of driving the original's items.
ItemsList::ItemsList(const ItemsList& other)
    : Component(other),
      content(other.content),
      contentScrollRect(other.contentScrollRect),
      sampleItem(other.sampleItem),
      objectsToSpawn(other.objectsToSpawn) {}

void ItemsList::ScrollToTop() {
    if (contentScrollRect) {
        // Movement stops first, so that remaining scroll motion does not carry the view away from
        // the top just set.
        contentScrollRect->StopMovement();
        contentScrollRect->SetVerticalNormalizedPosition(1);
    }
}

// Works on the children of content, not on the items pool. With 3 children, a count of 5 clones
// two more and returns five; a count of 2 returns the first two and hides the third. Without a
// sampleItem the result can be shorter than count.
std::vector<UIObject*> ItemsList::SetupObjects(int count, bool resetPosition) {
    std::vector<UIObject*> shown;
    if (!content) return shown;
    // A negative count cast to size_t would be huge, and the loop below would go on cloning.
    if (count < 0) count = 0;
    while (content->ChildCount() < static_cast<size_t>(count) && sampleItem) sampleItem->Clone(content);
    shown.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        UIObject* child = content->Child(i);
        bool visible = i < static_cast<size_t>(count);
        child->SetActive(visible);
        if (visible)
            shown.push_back(child);
        else
            child->SetName("-");
    }
    if (resetPosition) ScrollToTop();
    return shown;
}

void ItemsList::StartFill(ObjectSetupDelegate fastSetup, ObjectLongSetupDelegate longSetup,
                          ObjectCoroutineSetupDelegate coroutineSetup, int count, bool resetPosition) {
    // Must come before Fill receives fillGeneration_: StopFill raises the number, which makes the
    // previous task outdated and the new one current.
    StopFill();
    if (resetPosition) ScrollToTop();
    fastSetupDelegate = std::move(fastSetup);
    longSetupDelegate = std::move(longSetup);
    coroutineSetupDelegate = std::move(coroutineSetup);
    objectsToSpawn = count < 0 ? 0 : count;
    Scheduler::Instance().StartTask(Fill(fillGeneration_), kFillTaskName, &Object());
}

void ItemsList::StopFill() {
    // The running fill sees the new generation after each callback and calls nothing more, even
    // when this is called from inside one of its callbacks.
    ++fillGeneration_;
    // virtual_.on stays set after a stop, so Update still places rows but has no setup to call. A
    // fill that ends by itself keeps these delegates, and scrolling goes on setting up rows.
    runningFast_ = nullptr;
    runningLong_ = nullptr;
    inLongSetup_ = false;
    Scheduler::Instance().StopTask(&Object(), kFillTaskName);
}

bool ItemsList::IsFilling() const {
    return Scheduler::Instance().IsRunning(&Object(), kFillTaskName);
}

// Searches the incremental pool only, so objects cloned by SetupObjects give -1. Without virtual
// rows the slot is the index: with objectsToSpawn 4, slot 3 gives 3 and the surplus slot 4 gives
// -1.
int ItemsList::IndexOf(const UIObject& item) const {
    if (!items) return -1;
    for (size_t slot = 0; slot < items->size(); ++slot) {
        if ((*items)[slot] != &item) continue;
        if (virtual_.on) return slot < virtual_.slotIndex.size() ? virtual_.slotIndex[slot] : -1;
        return slot < static_cast<size_t>(objectsToSpawn) ? static_cast<int>(slot) : -1;
    }
    return -1;
}

// --- Rows near the view only

bool ItemsList::CanVirtualize(int count) const {
    // 101 rows is the smallest count that qualifies. Per-item tasks rule it out because Fill hands
    // them pool[i] for element i, which needs an object for every element.
    if (count <= kVirtualRowsAbove || !contentScrollRect || !content || !sampleItem || coroutineSetupDelegate)
        return false;
    if (!content->GetComponent<VerticalLayoutGroup>()) return false;
    // The spacer's height reaches the content only through the group and this fitter; without them
    // the scroll range would not match the row count.
    auto* fitter = content->GetComponent<ContentSizeFitter>();
    if (!fitter || fitter->VerticalFit() != ContentSizeFitter::FitMode::PreferredSize) return false;
    // Rebind divides by a pitch derived from this height.
    return LayoutUtility::GetPreferredSize(*sampleItem, Axis::Vertical) > 0;
}

// Needs an existing pool and a true result from CanVirtualize; group, content and sampleItem are
// used here without checks.
void ItemsList::BeginVirtual(int count) {
    Virtual& v = virtual_;
    auto* group = content->GetComponent<VerticalLayoutGroup>();
    v.on = true;
    v.count = count;
    v.rowHeight = LayoutUtility::GetPreferredSize(*sampleItem, Axis::Vertical);
    v.pitch = v.rowHeight + group->Spacing();
    v.padding = group->GetPadding();
    // The content keeps the height of every row: one spacer that the group and its fitter measure.
    if (!v.spacer) {
        v.spacer = &content->AddChild("-rows");
        v.spacer->AddComponent<LayoutElement>();
    }
    // 101 rows of height 40 with spacing 5 give 4040 + 500 = 4540; the gap count is one less than
    // the row count.
    float total = count * v.rowHeight + std::max(0, count - 1) * group->Spacing();
    auto* e = v.spacer->GetComponent<LayoutElement>();
    e->SetMinHeight(total);
    e->SetPreferredHeight(total);
    e->SetFlexibleHeight(0);
    v.spacer->SetActive(true);
    std::vector<UIObject*>& pool = *items;
    v.slotIndex.assign(pool.size(), -1);
    // Keeps the marks of earlier fills, so an item gets its ignoring LayoutElement once and
    // repeated fills do not pile them up. The loop below switches on again what EndVirtual
    // disabled.
    v.ignoring.resize(pool.size(), 0);
    for (size_t slot = 0; slot < pool.size(); ++slot) {
        if (!v.ignoring[slot]) {
            pool[slot]->AddComponent<LayoutElement>().SetIgnoreLayout(true);
            v.ignoring[slot] = 1;
        }
        for (auto& c : pool[slot]->Components())
            if (auto* le = dynamic_cast<LayoutElement*>(c.get()); le && le->IgnoreLayout())
                le->SetEnabled(true);
    }
    v.rowSlot.assign(static_cast<size_t>(count), -1);
    // An empty range that Rebind can never compute, since it clamps last to at least first. The
    // first call therefore always binds rows instead of returning early.
    v.first = 0;
    v.last = -1;
    // The rows' places need the content's new height and the scroll position.
    if (App* app = App::Current()) app->UpdateLayout();
}

// Disables the ignoring elements rather than removing them, so that the next BeginVirtual can
// reuse them.
void ItemsList::EndVirtual() {
    Virtual& v = virtual_;
    if (!v.on) return;
    v.on = false;
    if (v.spacer) v.spacer->SetActive(false);
    // The pool's items go back under the group's layout.
    std::vector<UIObject*>& pool = *items;
    for (size_t slot = 0; slot < pool.size() && slot < v.ignoring.size(); ++slot) {
        if (!v.ignoring[slot]) continue;
        for (auto& c : pool[slot]->Components())
            if (auto* le = dynamic_cast<LayoutElement*>(c.get()); le && le->IgnoreLayout())
                le->SetEnabled(false);
    }
    v.slotIndex.clear();
    v.rowSlot.clear();
}

// Stretches the item between the left and right padding and hangs it from the content's top edge,
// where downward offsets are negative. With top padding 10, height 40 and pitch 45, index 2 has
// top 100 and spans from -100 to -140.
void ItemsList::Place(UIObject& item, int index) const {
    const Virtual& v = virtual_;
    float top = v.padding.top + index * v.pitch;
    RectTransform& t = item.Transform();
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({1, 1});
    t.SetOffsetMin({static_cast<float>(v.padding.left), -(top + v.rowHeight)});
    t.SetOffsetMax({-static_cast<float>(v.padding.right), -top});
}

// Releases the rows that left the range, binds missing rows to freed objects or new clones, then
// hides the objects left over. Rows that stay in range keep their object and their setup.
bool ItemsList::Rebind(uint64_t generation) {
    Virtual& v = virtual_;
    if (!v.on || !items || !content || v.count <= 0) return true;
    // The view in the content's space: distances from the content's top edge, down.
    UIObject* viewport =
        contentScrollRect->Viewport() ? contentScrollRect->Viewport() : &contentScrollRect->Object();
    Rect view = viewport->Transform().WorldRect();
    Rect rows = content->Transform().WorldRect();
    float y0 = rows.YMax() - view.YMax(), y1 = rows.YMax() - view.YMin();
    float margin = view.height;
    // With the content's top at 900, a view from 0 to 600, top padding 10 and pitch 45, y0 is 300
    // and y1 is 900. First becomes floor(-310 / 45) = -7, clamped to 0, and last becomes
    // floor(1490 / 45) = 33.
    int first = static_cast<int>(std::floor((y0 - margin - v.padding.top) / v.pitch));
    int last = static_cast<int>(std::floor((y1 + margin - v.padding.top) / v.pitch));
    first = std::clamp(first, 0, v.count - 1);
    last = std::clamp(last, first, v.count - 1);
    // This runs up to twice a frame; an unchanged range ends it before any object is touched.
    if (first == v.first && last == v.last) return true;
    std::vector<UIObject*>& pool = *items;
    std::vector<size_t> free;
    for (size_t slot = 0; slot < pool.size(); ++slot) {
        int row = v.slotIndex[slot];
        // Unbound slots hold -1, which lies below any clamped first, so they also count as free.
        if (row >= first && row <= last) continue;
        if (row >= 0) {
            v.rowSlot[static_cast<size_t>(row)] = -1;
            // A recycled row's long setup went with its object: it runs again when it comes back.
            loaded_[static_cast<size_t>(row)] = 0;
            nextStep_[static_cast<size_t>(row)] = 0;
            v.slotIndex[slot] = -1;
        }
        free.push_back(slot);
    }
    v.first = first;
    v.last = last;
    size_t nextFree = 0;
    for (int row = first; row <= last; ++row) {
        if (v.rowSlot[static_cast<size_t>(row)] >= 0) continue;
        size_t slot;
        if (nextFree < free.size()) {
            slot = free[nextFree++];
        } else {
            UIObject& clone = sampleItem->Clone(content);
            pool.push_back(&clone);
            slot = pool.size() - 1;
            v.slotIndex.push_back(-1);
            v.ignoring.push_back(1);
            // The template is normally pool item 0 and may already carry an ignoring element from
            // BeginVirtual, which its clones bring along; a second one is not needed.
            bool hasIgnore = false;
            for (auto& c : clone.Components())
                if (auto* le = dynamic_cast<LayoutElement*>(c.get()); le && le->IgnoreLayout())
                    hasIgnore = true;
            if (!hasIgnore) clone.AddComponent<LayoutElement>().SetIgnoreLayout(true);
        }
        UIObject& item = *pool[slot];
        // slotIndex and rowSlot mirror each other and must change together, here as in the release
        // loop above.
        v.slotIndex[slot] = row;
        v.rowSlot[static_cast<size_t>(row)] = static_cast<int>(slot);
        Place(item, row);
        item.SetActive(true);
        if (runningFast_) {
            ObjectSetupDelegate fast = runningFast_;  // the callback may start another fill
            fast(item, row);
            // The callback may have started another fill that rebuilds the pool's maps, so nothing
            // below may run and the caller must quit as well.
            if (Stopped(generation)) return false;
        }
    }
    for (size_t k = nextFree; k < free.size(); ++k) pool[free[k]]->SetActive(false);
    return true;
}

// Runs only step 0, without waiting for the task's next pass. An unfinished row is left at step 1,
// where Fill picks it up.
bool ItemsList::StartVisibleLongSetups(uint64_t generation) {
    if (!inLongSetup_ || !runningLong_ || !items) return true;
    ObjectLongSetupDelegate longSetup = runningLong_;
    int from = virtual_.on ? virtual_.first : 0;
    int to = virtual_.on ? virtual_.last : std::min<int>(objectsToSpawn, static_cast<int>(items->size())) - 1;
    for (int row = from; row <= to && row < static_cast<int>(loaded_.size()); ++row) {
        size_t i = static_cast<size_t>(row);
        // A non-zero step means the row's setup is already under way; starting it here would run
        // step 0 twice.
        if (loaded_[i] || nextStep_[i] != 0) continue;
        UIObject* item =
            virtual_.on
                ? (virtual_.rowSlot[i] >= 0 ? (*items)[static_cast<size_t>(virtual_.rowSlot[i])] : nullptr)
                : (*items)[i];
        if (!item || !IsVisibleOnScreen(*item)) continue;
        bool done = longSetup(*item, row, 0);
        if (Stopped(generation)) return false;
        if (done)
            loaded_[i] = 1;
        else
            nextStep_[i] = 1;
    }
    return true;
}

void ItemsList::Update() {
    if (virtual_.on) Rebind(fillGeneration_);
}

void ItemsList::LateUpdate() {
    // The scroll view may have moved the content since Update: rows that came near the view are
    // bound, and rows that came on screen get the first step of their long setup before the frame
    // is drawn.
    if (virtual_.on && !Rebind(fillGeneration_)) return;
    if (!inLongSetup_ || !content) return;
    float y = content->Transform().AnchoredPosition().y;
    // Visibility tests are skipped while the content stands still; the Fill passes cover rows that
    // became visible in other ways.
    if (y == lastContentY_) return;
    lastContentY_ = y;
    StartVisibleLongSetups(fillGeneration_);
}

// --- The fill task

Task ItemsList::Fill(uint64_t generation) {
    // The first fill makes the template itself item 0. Clones are taken after it was set up, and
    // pool items return with earlier data, so the fast setup should assign everything that varies
    // between rows.
    if (!items) {
        items.emplace();
        if (sampleItem) items->push_back(sampleItem);
    }
    std::vector<UIObject*>& pool = *items;
    const size_t n = static_cast<size_t>(objectsToSpawn);
    // The callbacks of this fill; a later StartFill replaces the members, never these.
    ObjectSetupDelegate fast = fastSetupDelegate;
    ObjectLongSetupDelegate longSetup = longSetupDelegate;
    ObjectCoroutineSetupDelegate coroutineSetup = coroutineSetupDelegate;
    runningFast_ = fast;
    runningLong_ = longSetup;
    // Sized for every row before Rebind can run, as Rebind clears the entries of rows it releases.
    nextStep_.assign(n, 0);
    loaded_.assign(n, 0);
    inLongSetup_ = false;

    size_t count = 0;
    if (CanVirtualize(static_cast<int>(n))) {
        BeginVirtual(static_cast<int>(n));
        if (!Rebind(generation)) co_return;
        count = n;
    } else {
        // Returns earlier virtual items to the group's layout before they are shown as ordinary
        // rows.
        EndVirtual();
        for (size_t i = n; i < pool.size(); ++i) pool[i]->SetActive(false);
        for (size_t i = 0; i < n && i < pool.size(); ++i) {
            if (fast) {
                fast(*pool[i], static_cast<int>(i));
                if (Stopped(generation)) co_return;
            }
            pool[i]->SetActive(true);
        }
        while (pool.size() < n && sampleItem && content) {
            UIObject& clone = sampleItem->Clone(content);
            pool.push_back(&clone);
            if (fast) {
                fast(clone, static_cast<int>(pool.size() - 1));
                if (Stopped(generation)) co_return;
            }
        }
        // Without a template or content the pool can stay smaller than n; the loops below must not
        // index past it.
        count = std::min(n, pool.size());
    }

    if (longSetup && count > 0) {
        // Visibility needs the items' final places: lay the list out before the first pass.
        if (App* app = App::Current()) app->UpdateLayout();
        inLongSetup_ = true;
        // Starting from the current position keeps the next LateUpdate from treating an unmoved
        // view as scrolled.
        lastContentY_ = content ? content->Transform().AnchoredPosition().y : 0;
        // Looked up afresh each time because Rebind can give a row another object between frames;
        // an unbound row yields null.
        auto itemAt = [&](size_t i) -> UIObject* {
            if (!virtual_.on) return pool[i];
            int slot = i < virtual_.rowSlot.size() ? virtual_.rowSlot[i] : -1;
            return slot >= 0 ? pool[static_cast<size_t>(slot)] : nullptr;
        };
        while (true) {
            bool hadWork = false, didWork = false;
            for (size_t i = 0; i < count; ++i) {
                if (loaded_[i]) continue;
                hadWork = true;
                UIObject* item = itemAt(i);
                if (!item || !IsVisibleOnScreen(*item)) continue;
                didWork = true;
                int step = nextStep_[i];
                // Finishes one item before the pass moves on. A setup that returns false, false,
                // true runs steps 0, 1 and 2 with two frame waits between them.
                while (true) {
                    bool done = longSetup(*item, static_cast<int>(i), step);
                    if (Stopped(generation)) co_return;
                    if (done) {
                        loaded_[i] = 1;
                        break;
                    }
                    nextStep_[i] = ++step;
                    co_await NextFrame{};
                    if (Stopped(generation)) co_return;
                    // A row recycled meanwhile starts over when it is bound again.
                    if (itemAt(i) != item) break;
                }
            }
            // In a virtual fill, rows outside the bound range count as unfinished, so the task
            // stays alive and serves rows that scroll back in.
            if (!hadWork) break;
            // Rows off screen wait for the view to move; the waiting does not keep a still window
            // awake.
            if (!didWork) Scheduler::Instance().MarkCurrentTaskWaiting();
            co_await NextFrame{};
            if (Stopped(generation)) co_return;
        }
        inLongSetup_ = false;
    }

    if (coroutineSetup) {
        // Reached only without virtual rows, so pool[i] is the object of element i.
        for (size_t i = 0; i < count; ++i) {
            // Started on its own, so that a later StartFill that stops this fill lets it finish.
            Task task = coroutineSetup(*pool[i], static_cast<int>(i));
            if (Stopped(generation)) co_return;
            TaskId id = Scheduler::Instance().StartTask(std::move(task), "ItemsList.ItemTask", pool[i]);
            co_await WaitForTask(id);
            if (Stopped(generation)) co_return;
        }
    }
}

}  // namespace steplog
