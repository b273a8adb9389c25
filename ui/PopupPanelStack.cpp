/*
 * Tracks panels in two separate ways. RegisterPanel fills a static list, which works before a
 * stack exists; the first instance to awake claims the static pointer and indexes that list in
 * Start, and later lookups resume at a cursor. PushPanel and PopPanel keep the open panels in
 * order, and Update passes the back key to the last one. Raw pointers are held throughout, so a
 * panel must be forgotten when it is destroyed.
 */
#include "ui/PopupPanelStack.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "platform/engine/Input.h"
#include "platform/engine/UIObject.h"
#include "ui/PopupPanel.h"

namespace steplog {

// Copies the component base only: a clone starts with no open panels, no tag index, no hooks and
// its cursor at 0.
PopupPanelStack::PopupPanelStack(const PopupPanelStack& other) : Component(other) {}

void PopupPanelStack::RegisterPanel(PopupPanel& panel) {
    registeredPanels_.push_back(&panel);
}

void PopupPanelStack::ForgetPanel(PopupPanel& panel) {
    auto it = std::find(registeredPanels_.begin(), registeredPanels_.end(), &panel);
    if (it == registeredPanels_.end()) return;
    if (instance_) {
        size_t index = static_cast<size_t>(it - registeredPanels_.begin());
        // The cursor counts entries already looked at. With 5 indexed and entry 2 removed it must
        // drop to 4, or the next panel registered would land at index 4 and be skipped.
        if (index < instance_->indexedUpTo_) --instance_->indexedUpTo_;
        std::erase_if(instance_->taggedPanels_, [&](const auto& entry) { return entry.second == &panel; });
    }
    registeredPanels_.erase(it);
}

void PopupPanelStack::Awake() {
    // A second instance stays idle: Start and Update both compare themselves with the claimed
    // pointer.
    if (instance_ && instance_ != this) {
        LogError("Duplicate PopupPanelStack instance");
        return;
    }
    instance_ = this;
}

void PopupPanelStack::Start() {
    if (instance_ != this) return;
    started_ = true;
    IndexNewPanels();
}

void PopupPanelStack::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void PopupPanelStack::IndexNewPanels() {
    App* app = App::Current();
    const UIObject* templates = app ? &app->Templates() : nullptr;
    for (; indexedUpTo_ < registeredPanels_.size(); ++indexedUpTo_) {
        PopupPanel* panel = registeredPanels_[indexedUpTo_];
        // A panel of a stored block that was never placed in the tree is skipped, and so are the
        // template blocks kept in the hidden container (their copies are the real panels).
        const UIObject& object = panel->Object();
        // The cursor passes skipped panels too, so a panel needs its tag and its place in the tree
        // before the pass that reaches it.
        if (panel->panelTag.empty() || !object.IsInLiveTree()) continue;
        if (templates && object.IsChildOf(*templates)) continue;
        auto [it, added] = taggedPanels_.try_emplace(panel->panelTag, panel);
        if (!added) {
            LogError("There are two panels with tag {0} - {1} and {2}", panel->panelTag,
                     panel->Object().Name(), it->second->Object().Name());
        }
    }
}

PopupPanel* PopupPanelStack::FindPanel(const std::string& panelTag) {
    auto it = taggedPanels_.find(panelTag);
    if (it != taggedPanels_.end()) return it->second;
    if (!started_ || indexedUpTo_ == registeredPanels_.size()) return nullptr;
    IndexNewPanels();
    it = taggedPanels_.find(panelTag);
    return it == taggedPanels_.end() ? nullptr : it->second;
}

PopupPanel* PopupPanelStack::OpenPanel(const std::string& panelTag) {
    PopupPanel* panel = FindPanel(panelTag);
    if (!panel) return nullptr;
    if (!panel->panelGroupTag.empty()) {
        // Collected first and closed afterwards, so the map is not being iterated while Close
        // runs.
        std::vector<PopupPanel*> others;
        for (const auto& [tag, other] : taggedPanels_)
            if (other != panel && other->panelGroupTag == panel->panelGroupTag) others.push_back(other);
        for (PopupPanel* other : others) other->Close();
    }
    panel->Open();
    return panel;
}

void PopupPanelStack::PushPanel(PopupPanel& panel) {
    // Pushing a panel that is already open keeps its position; it does not move to the top.
    if (std::find(panels_.begin(), panels_.end(), &panel) == panels_.end()) panels_.push_back(&panel);
}

void PopupPanelStack::PopPanel(PopupPanel& panel) {
    std::erase(panels_, &panel);
}

void PopupPanelStack::Update() {
    if (instance_ == this && Input::BackKeyDown()) OnBackKey();
}

void PopupPanelStack::OnBackKey() {
    PopupPanel* top = topPanel();
    // Tested before mayBeClosed, so the current screen is not closed here even if it may be.
    if (top && isCurrentScreen && isCurrentScreen(*top)) {
        if (openSideMenu) openSideMenu();
        return;
    }
    if (top && top->mayBeClosed) top->Close();
}

}  // namespace steplog
