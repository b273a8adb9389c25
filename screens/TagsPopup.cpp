/*
 * Lets the user choose one tag from a list and hands the choice to a callback. SetupItems fills
 * the rows and sets the group's value, and has to come before ShowToSelect, which remembers that
 * value as the starting point. Switching an entry on closes the popup, and the callback given to
 * the navigation compares the group's value with the remembered one, so that only a change is
 * reported.
 */
#include "screens/TagsPopup.h"

#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "platform/engine/ToggleGroup.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

void TagListItem::Setup(const std::string& tagValue, const std::string& labelText, bool isOn) {
    if (label) label->SetText(labelText);
    // Set without notifying, so that filling a row is not taken for a tap.
    if (toggle) toggle->SetIsOn(isOn, Notify::No);
    if (toggleSwitcher) toggleSwitcher->tagValue = tagValue;
    // Named by its value, so that scripts and tests reach an entry by path.
    Object().SetName(tagValue.empty() ? std::string("none") : tagValue);
}

TagsPopup& TagsPopup::Build(UIObject& root, std::string title) {
    using namespace AppStyle;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Tags popup", title, 560);
    TagsPopup& popup = dialog.AddComponent<TagsPopup>();
    // Found by its path inside the dialog, so titleLabel stays null if a node on that path is
    // renamed.
    if (UIObject* t = dialog.obj->Find("frame/header frame/header/title"))
        popup.titleLabel = t->GetComponent<Text>();

    ObjGen view = dialog.content("list", Pos::Full());
    ScreenLayout::ScrollList scroll = ScreenLayout::MakeScrollList(view, 4);
    ObjGen content = scroll.content;

    ToggleSwitcherGroupGen switchers = content.MakeToggleSwitcherGroup(true);
    switchers.SwitchOff(true);
    popup.toggleGroup = switchers.toggleGroupC;
    popup.toggleSwitcherGroup = switchers.toggleSwitcherGroupC;

    ObjGen row = content("item").ItemHeight(48);
    ToggleItemGen toggle = row.MakeToggleItem("", popup.toggleGroup, popup.toggleSwitcherGroup);
    toggle.background.Color("#F2F6FA");
    TagListItem& item = row.AddComponent<TagListItem>();
    item.toggle = toggle.toggleC;
    item.toggleSwitcher = toggle.toggleSwitcherC;
    row("label", 16, 16, Unset, 0, 0).MakeLabel("normal.18").MiddleLeft().Get(item.label);

    popup.itemsList = &ScreenLayout::MakeItemsList(view, scroll, *row.obj);

    TagsPopup* self = &popup;
    popup.toggleSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) { self->ToggleTagOn(v); });
    popup.toggleSwitcherGroup->onToggleOff.AddListener(
        [self](const std::string& v) { self->ToggleTagOff(v); });
    return popup;
}

void TagsPopup::SetupItems(const std::vector<Item>& items, const std::string& noSelectionValue) {
    if (!itemsList || !toggleSwitcherGroup) return;
    toggleSwitcherGroup->noSelectionTagValue = noSelectionValue;
    // With no entry on, the group gets the no-selection value; with several on, the last one wins.
    // For a (on), b and c (on) it is switched to c.
    std::string value = noSelectionValue;
    itemsList->SetupItems<TagListItem, Item>(items, true, [&value](TagListItem& item, const Item& data) {
        item.Setup(data.value, data.label, data.isOn);
        if (data.isOn) value = data.value;
    });
    toggleSwitcherGroup->SwitchTo(value);
}

const std::string& TagsPopup::Value() const {
    // Static because a reference is returned, which must stay valid when there is no group.
    static const std::string none;
    return toggleSwitcherGroup ? toggleSwitcherGroup->value() : none;
}

void TagsPopup::ShowToSelect(std::function<void(const std::string&)> onSelect, bool canBeDeselected) {
    // The entry shown as chosen can always be tapped: where nothing may stay chosen, that tap
    // keeps it and closes the popup, as choosing any entry does.
    canBeDeselected_ = canBeDeselected;
    if (toggleGroup) toggleGroup->SetAllowSwitchOff(true);
    initialValue = Value();
    TagsPopup* self = this;
    AppNavigation::OpenInFront(panel(), [self, onSelect = std::move(onSelect)] {
        // Read when the callback runs, not when the popup opens, so it is the value after the
        // user's taps.
        const std::string& value = self->Value();
        if (!self->canBeDeselected_ && value == self->toggleSwitcherGroup->noSelectionTagValue) return;
        // Starting from "a", a tap on "b" reports "b", while ending on "a" again reports nothing.
        if (value != self->initialValue && onSelect) onSelect(value);
    });
}

void TagsPopup::ToggleTagOn(const std::string&) {
    // The open check lets the group be switched while the popup is closed, without a needless
    // Close.
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

void TagsPopup::ToggleTagOff(const std::string& value) {
    // Where nothing may stay chosen, the chosen entry tapped again keeps the choice and closes.
    if (canBeDeselected_ || value != initialValue) return;
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

}  // namespace steplog
