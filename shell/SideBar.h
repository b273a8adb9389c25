#pragma once
// The side bar: the sliding main menu over a dimmed screen. It switches the main screens, shows the
// current profile, the played mix and the excluded mixes, and opens the mix, excluded mixes,
// preferences and backup dialogs. It is a popup panel that the app root opens and closes; the frame
// slides in from the left in 0.2 s (ease-in sine) and out again before the panel hides.
//
// Entries come from the app's layout (shell/AppPanels.cpp). An entry whose screen or dialog the app
// does not have is not shown.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/UIObject.h"
#include "screens/PanelComponent.h"

namespace steplog {

class Text;
class SideBar;

// One entry of the menu.
class SideBarMenuItem : public Component {
    STEPLOG_COMPONENT(SideBarMenuItem)
public:
    Ref<SideBar> parent = nullptr;
    Ref<Text> label = nullptr;
    Ref<UIObject> selection = nullptr;  // highlight shown while the entry is active
    std::string itemTag;                // the screen the entry switches to; "" = only its own action
    UIEvent<> onSelected;               // raised on every tap

    bool Active() const { return active_; }
    void SetActive(bool active);
    // A tap: raises onSelected, then switches to itemTag when it has one.
    void OnTap();

private:
    bool active_ = false;
};

// What the layout gives for one entry.
struct SideBarEntry {
    std::string caption;
    std::string itemTag;              // screen name, or "" for an entry with only an action
    std::function<bool()> available;  // the entry is shown while this holds (none: always)
    std::function<void()> action;     // bound to onSelected (none: nothing of its own)
};

class SideBar : public PanelComponent {
    STEPLOG_COMPONENT(SideBar)
public:
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kDimAlpha = 0.5f;  // of the dimming layer while the bar is open

    Ref<UIObject> frame = nullptr;
    Ref<Text> mixLabel = nullptr;
    Ref<Text> excludedMixesLabel = nullptr;
    Ref<Text> profileLabel = nullptr;
    std::vector<Ref<SideBarMenuItem>> items;

    // Builds the side bar as the last child of `root`, with one item per entry.
    static SideBar& Build(UIObject& root, const std::vector<SideBarEntry>& entries);

    void OnProfileSwitch();
    void OnOpen();
    void OnClose();
    void OnItemSelected(const std::string& itemTag);
    void ShowMixSelection();
    void ShowExcludedMixesSelection();
    void ShowPreferences();

    void Awake() override;
    void OnDestroy() override;

private:
    void Slide(float fromX, float toX, bool hideAtEnd);
    void ShowAvailableEntries();

    std::vector<std::function<bool()>> available_;
    Subscriptions subscriptions_;
};

}  // namespace steplog
