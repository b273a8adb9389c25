#pragma once
// ItemsList: shows one item object per data element inside a content container, cloning a
// template item (sampleItem) as needed and reusing item objects from one filling to the next.
// Nothing is ever destroyed: surplus items are hidden for later reuse.
//
// Two ways of filling; a list uses one of them:
//  - SetupItems: immediate. Every child of `content` is an item; makes exactly `count` visible
//    (cloning what is missing), renames the rest "-" and returns the items' components.
//  - StartFill: incremental, a frame-stepped task over the `items` pool. A fast setup for every
//    item at once (the list has its final size at once), then the long setup only for items that
//    are visible on screen, stepwise (one frame per unfinished step), repeating passes every frame
//    until every item was set up (items scrolled into view get theirs then), then optional
//    per-item tasks one after another. A new StartFill stops the running one; a stopped fill
//    calls none of its callbacks again, also when it was stopped from inside one of them.
//
// Long lists: an incremental fill of more than kVirtualRowsAbove rows of one height (the
// template's), in a vertical group scrolled by `contentScrollRect` and without per-item tasks,
// keeps item objects only for the rows in view and a margin of one view above and below. The
// content keeps the full height (a spacer under the group), rows are placed by the list itself and
// recycled as the view scrolls: a row that comes into the margin gets the fast setup for its index,
// and the long setup (its first step at once) when it comes on screen, before it is drawn.

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Task.h"
#include "platform/engine/Component.h"
#include "platform/engine/LayoutGroup.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/UIObject.h"

namespace steplog {

class ItemsList : public Component {
    STEPLOG_COMPONENT(ItemsList)
public:
    template <class T>
    using ItemSetupIndexDelegate = std::function<void(T& item, int index)>;
    template <class T, class D>
    using ItemSetupObjectDelegate = std::function<void(T& item, const D& data)>;
    using ObjectSetupDelegate = std::function<void(UIObject& item, int index)>;
    // Returns true when the item's long setup is complete; called again next frame with step + 1.
    using ObjectLongSetupDelegate = std::function<bool(UIObject& item, int index, int step)>;
    using ObjectCoroutineSetupDelegate = std::function<Task(UIObject& item, int index)>;

    ItemsList() = default;
    ItemsList(const ItemsList& other);

    Ref<UIObject> content = nullptr;
    Ref<ScrollView> contentScrollRect = nullptr;  // optional
    Ref<UIObject> sampleItem = nullptr;
    ObjectSetupDelegate fastSetupDelegate;
    ObjectLongSetupDelegate longSetupDelegate;
    ObjectCoroutineSetupDelegate coroutineSetupDelegate;
    int objectsToSpawn = 0;
    std::optional<std::vector<UIObject*>> items;  // the incremental fill's pool

    // --- Immediate filling
    // The first `count` children of `content` (cloned as needed), shown; the others hidden.
    std::vector<UIObject*> SetupObjects(int count, bool resetPosition);
    template <class T>
    std::vector<T*> SetupItems(int count, bool resetPosition) {
        std::vector<T*> result;
        result.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (UIObject* item : SetupObjects(count, resetPosition)) {
            if (T* c = item->GetComponent<T>())
                result.push_back(c);
            else
                LogError("Can't find component {0}", KindName<T>());
        }
        return result;
    }
    template <class T>
    std::vector<T*> SetupItems(int count, bool resetPosition, const ItemSetupIndexDelegate<T>& setup) {
        std::vector<T*> result = SetupItems<T>(count, resetPosition);
        for (size_t i = 0; i < result.size(); ++i) setup(*result[i], static_cast<int>(i));
        return result;
    }
    // One item per data element; `setup` gets the item at each index and the element at that index.
    template <class T, class D>
    std::vector<T*> SetupItems(const std::vector<D>& data, bool resetPosition,
                               const ItemSetupObjectDelegate<T, D>& setup) {
        std::vector<T*> result;
        std::vector<UIObject*> objects = SetupObjects(static_cast<int>(data.size()), resetPosition);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (T* c = objects[i]->GetComponent<T>()) {
                result.push_back(c);
                setup(*c, data[i]);
            } else {
                LogError("Can't find component {0}", KindName<T>());
            }
        }
        return result;
    }

    // --- Incremental filling
    void StartFill(ObjectSetupDelegate fastSetup, ObjectLongSetupDelegate longSetup,
                   ObjectCoroutineSetupDelegate coroutineSetup, int count, bool resetPosition);
    void StopFill();
    bool IsFilling() const;

    void Update() override;
    void LateUpdate() override;

    // Whether the current fill keeps objects only for the rows near the view; the index a pool
    // item shows (-1 = none).
    bool IsVirtual() const { return virtual_.on; }
    int IndexOf(const UIObject& item) const;

    static constexpr const char* kFillTaskName = "ItemsList.Fill";
    static constexpr int kVirtualRowsAbove = 100;

private:
    template <class T>
    static std::string KindName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        size_t colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
    void ScrollToTop();
    Task Fill(uint64_t generation);
    bool Stopped(uint64_t generation) const { return generation != fillGeneration_; }
    bool CanVirtualize(int count) const;
    void BeginVirtual(int count);
    void EndVirtual();
    // Binds the rows near the view to pool items (fast setup for newly bound rows) and starts the
    // long setup of bound rows that are on screen. False when the fill was stopped meanwhile.
    bool Rebind(uint64_t generation);
    bool StartVisibleLongSetups(uint64_t generation);
    void Place(UIObject& item, int index) const;

    uint64_t fillGeneration_ = 0;
    // Long setup progress of the current fill, per row: the next step to run (0 = not started)
    // and whether it is complete.
    std::vector<int> nextStep_;
    std::vector<char> loaded_;
    bool inLongSetup_ = false;
    float lastContentY_ = 0;
    ObjectSetupDelegate runningFast_;
    ObjectLongSetupDelegate runningLong_;

    struct Virtual {
        bool on = false;
        int count = 0;
        float rowHeight = 0, pitch = 0;
        Padding padding;
        UIObject* spacer = nullptr;
        std::vector<int> slotIndex;  // per pool item: the row it shows, -1 = free
        std::vector<int> rowSlot;    // per row: its pool item, -1 = none
        std::vector<char> ignoring;  // per pool item: layout-ignore hint added
        int first = 0, last = -1;    // bound rows
    } virtual_;
};

}  // namespace steplog
