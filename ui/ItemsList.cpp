#include "ui/ItemsList.h"

#include "platform/engine/App.h"
#include "platform/engine/Scheduler.h"

namespace steplog {

ItemsList::ItemsList(const ItemsList& other)
    : Component(other),
      content(other.content),
      contentScrollRect(other.contentScrollRect),
      sampleItem(other.sampleItem),
      objectsToSpawn(other.objectsToSpawn) {}

void ItemsList::RemapReferences(const CloneMap& map) {
    map.Remap(content);
    map.Remap(contentScrollRect);
    map.Remap(sampleItem);
}

void ItemsList::ScrollToTop() {
    if (contentScrollRect) {
        contentScrollRect->StopMovement();
        contentScrollRect->SetVerticalNormalizedPosition(1);
    }
}

std::vector<UIObject*> ItemsList::SetupObjects(int count, bool resetPosition) {
    std::vector<UIObject*> shown;
    if (!content) return shown;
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
    StopFill();
    if (resetPosition) ScrollToTop();
    fastSetupDelegate = std::move(fastSetup);
    longSetupDelegate = std::move(longSetup);
    coroutineSetupDelegate = std::move(coroutineSetup);
    objectsToSpawn = count < 0 ? 0 : count;
    Scheduler::Instance().StartTask(Fill(), kFillTaskName, &Object());
}

void ItemsList::StopFill() {
    Scheduler::Instance().StopTask(&Object(), kFillTaskName);
}

bool ItemsList::IsFilling() const {
    return Scheduler::Instance().IsRunning(&Object(), kFillTaskName);
}

Task ItemsList::Fill() {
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

    for (size_t i = n; i < pool.size(); ++i) pool[i]->SetActive(false);
    for (size_t i = 0; i < n && i < pool.size(); ++i) {
        if (fast) fast(*pool[i], static_cast<int>(i));
        pool[i]->SetActive(true);
    }
    while (pool.size() < n && sampleItem && content) {
        UIObject& clone = sampleItem->Clone(content);
        pool.push_back(&clone);
        if (fast) fast(clone, static_cast<int>(pool.size() - 1));
    }
    const size_t count = std::min(n, pool.size());

    if (longSetup && count > 0) {
        // Visibility needs the items' final places: lay the list out before the first pass.
        if (App* app = App::Current()) app->UpdateLayout();
        std::vector<bool> loaded(count, false);
        while (true) {
            bool hadWork = false;
            for (size_t i = 0; i < count; ++i) {
                if (loaded[i]) continue;
                hadWork = true;
                if (!IsVisibleOnScreen(*pool[i])) continue;
                int step = 0;
                while (!longSetup(*pool[i], static_cast<int>(i), step)) {
                    co_await NextFrame{};
                    ++step;
                }
                loaded[i] = true;
            }
            if (!hadWork) break;
            co_await NextFrame{};
        }
    }

    if (coroutineSetup) {
        for (size_t i = 0; i < count; ++i) {
            // Started on its own, so that a later StartFill that stops this fill lets it finish.
            TaskId id = Scheduler::Instance().StartTask(coroutineSetup(*pool[i], static_cast<int>(i)),
                                                        "ItemsList.ItemTask", pool[i]);
            co_await WaitForTask(id);
        }
    }
}

}  // namespace steplog
