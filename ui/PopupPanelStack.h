#pragma once
// PopupPanelStack: the one stack of open panels (oldest first, the last is the top), the index of
// panels by tag, and the back key: it closes the top panel when that may be closed, or, when the
// top is the app's current main screen, opens the side menu instead (the app root installs the
// two hooks below).
//
// Every PopupPanel registers itself when it is created (also hidden ones). When the stack starts it
// indexes the registered panels that lie in the live UI tree and have a tag; panels registered
// later are indexed when a lookup by tag first misses them.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace steplog {

class PopupPanel;

class PopupPanelStack : public Component {
    STEPLOG_COMPONENT(PopupPanelStack)
public:
    PopupPanelStack() = default;
    PopupPanelStack(const PopupPanelStack&);

    static PopupPanelStack* Instance() { return instance_; }
    static void RegisterPanel(PopupPanel& panel);
    static void ForgetPanel(PopupPanel& panel);  // the panel is being destroyed
    static const std::vector<PopupPanel*>& RegisteredPanels() { return registeredPanels_; }

    PopupPanel* FindPanel(const std::string& panelTag);
    // Closes the other panels of its group, then opens it; none when no panel has the tag.
    PopupPanel* OpenPanel(const std::string& panelTag);
    void PushPanel(PopupPanel& panel);
    void PopPanel(PopupPanel& panel);
    PopupPanel* topPanel() const { return panels_.empty() ? nullptr : panels_.back(); }
    const std::vector<PopupPanel*>& Panels() const { return panels_; }

    // Back key hooks of the app root: whether a panel is the current main screen, and what opens
    // the side menu.
    std::function<bool(const PopupPanel&)> isCurrentScreen;
    std::function<void()> openSideMenu;
    // The back key's action (polled every frame in Update).
    void OnBackKey();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void IndexNewPanels();

    static inline std::vector<PopupPanel*> registeredPanels_;
    static inline PopupPanelStack* instance_ = nullptr;
    std::map<std::string, PopupPanel*> taggedPanels_;
    std::vector<PopupPanel*> panels_;
    size_t indexedUpTo_ = 0;  // registered panels looked at so far
    bool started_ = false;
};

}  // namespace steplog
