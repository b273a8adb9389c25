#pragma once
// TagsPopup: a single-choice popup list (the tag choice of the tracklist, the goal choice of the
// goal workout). Each entry is a toggle with a label and carries a text value; choosing an entry
// closes the list, and the caller hears of the choice when it differs from the value shown at
// opening. When the list may be deselected, tapping the chosen entry again clears the choice.
//
//   popup.SetupItems({{"", "<none>", true}, {"fast", "fast  (12)", false}}, "");
//   popup.ShowToSelect([](const std::string& value) { ... }, true);

#include <functional>
#include <string>
#include <vector>

#include "screens/PanelComponent.h"

namespace steplog {

class ItemsList;
class Text;
class Toggle;
class ToggleGroup;
class ToggleSwitcher;
class ToggleSwitcherGroup;
class UIObject;

class TagListItem : public Component {
    STEPLOG_COMPONENT(TagListItem)
public:
    Ref<Toggle> toggle = nullptr;
    Ref<ToggleSwitcher> toggleSwitcher = nullptr;
    Ref<Text> label = nullptr;

    void Setup(const std::string& tagValue, const std::string& labelText, bool isOn);
};

class TagsPopup : public PanelComponent {
    STEPLOG_COMPONENT(TagsPopup)
public:
    struct Item {
        std::string value;  // the entry's value ("" may stand for "nothing chosen")
        std::string label;
        bool isOn = false;
    };

    Ref<ItemsList> itemsList = nullptr;
    Ref<ToggleGroup> toggleGroup = nullptr;
    Ref<ToggleSwitcherGroup> toggleSwitcherGroup = nullptr;
    Ref<Text> titleLabel = nullptr;
    std::string initialValue;

    // The popup as the last child of `root`, hidden.
    static TagsPopup& Build(UIObject& root, std::string title);

    void SetupItems(const std::vector<Item>& items, const std::string& noSelectionValue);
    void ShowToSelect(std::function<void(const std::string&)> onSelect, bool canBeDeselected);
    void ToggleTagOn(const std::string& name);
    void ToggleTagOff(const std::string& name);
    // The chosen value now.
    const std::string& Value() const;

private:
    bool canBeDeselected_ = true;
};

}  // namespace steplog
