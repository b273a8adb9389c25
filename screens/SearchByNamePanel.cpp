/*
 * Finds tracks by part of their title while the player types. The typed text goes from the field
 * through UpdateSearch into the current profile's filter, and Refresh runs the search with that
 * filter and hands the tracks to the list. UpdateContent works the other way, bringing the field
 * in line with the filter when the screen opens or when the profile or mix filter changes. The
 * text lives in the profile, so each profile gets its own search back.
 */
#include "screens/SearchByNamePanel.h"

#include "catalogue/Track.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/ScreenLayout.h"
#include "screens/TracksList.h"
#include "selection/SearchByNameTrackFilter.h"
#include "ui/Builders.h"

namespace steplog {

SearchByNamePanel& SearchByNamePanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Search by name screen");
    SearchByNamePanel& screen = panel.AddComponent<SearchByNamePanel>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen searchRow = ScreenLayout::Row(column, "Search", kTouch);
    // The right inset leaves room for the clear button, which is kTouch wide, and a gap of 4.
    InputFieldGen field = searchRow("field", 0, kTouch + 4, Unset, 0, 0).MakeInputField("normal.18", true);
    field.Hint("Part of a title");
    field.Get(screen.searchField);
    screen.searchField->SetCharacterLimit(64);
    // The listeners below keep this pointer, so they may run only while the screen exists.
    SearchByNamePanel* self = &screen;
    field.onValueChanged().Do([self](const std::string&) { self->UpdateSearch(); });
    TextButtonGen clear = searchRow("clear", Unset, 0, kTouch, 0, 0).MakeTextButton("\u00D7", "bold.22");
    clear.label.Color("#606060");
    clear.onClick().Do([self] {
        if (!self->searchField || self->searchField->GetText().empty()) return;
        // Setting the text from code does not raise the change event, so the search has to be
        // started by hand.
        self->searchField->SetText("");
        self->UpdateSearch();
    });

    ObjGen listNode = column("Tracks list").ItemHeight(100, 1);
    screen.tracksList = &TracksList::Build(listNode);
    ObjGen empty = listNode("empty", 8, 8, Unset, 24, Unset, 48);
    empty.MakeLabel("normal.18", false).MiddleCenter().Color(kSecondaryOnDark).Get(screen.emptyLabel);
    screen.emptyBlock = empty.obj;

    panel.c->onOpened.AddListener([self] {
        // Without a profile there is no filter to show or to type into, so the keyboard stays away
        // too.
        if (!Profiles::Current()) return;
        self->UpdateContent();
        // A search screen is for typing: the keyboard goes to the field at once.
        if (self->searchField) self->searchField->ActivateInputField();
    });
    return screen;
}

void SearchByNamePanel::Start() {
    // A second Start would otherwise subscribe again and run each update twice.
    if (subscriptions_.Count() > 0) return;
    subscriptions_.Add(Notifications::onProfileSwitch, [this] {
        // What search_ holds was found for the former profile, so it is dropped before the list is
        // filled again.
        search_.Clear();
        UpdateContent();
    });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] {
        search_.Clear();
        UpdateContent();
    });
}

void SearchByNamePanel::OnDestroy() {
    // The callbacks capture this object and must be gone before it is.
    subscriptions_.Clear();
}

void SearchByNamePanel::UpdateContent() {
    Profile* profile = Profiles::Current();
    // A hidden screen skips the work; onOpened calls this method again when the screen is next
    // shown.
    if (!profile || !Object().ActiveInHierarchy() || !tracksList) return;
    SearchByNameTrackFilter& filter = profile->searchByNameFilter;
    // The list needs its filter before UpdateSearch is called below, because that method stops
    // short of Refresh while the list has none.
    tracksList->Setup(&filter);
    // The field is compared in lower case, since the filter holds lowered text: "Fion" in the
    // field matches "fion" and stays as typed. After a switch to a profile whose filter holds
    // "abc", the field is replaced.
    if (searchField && Track::LowerCase(searchField->GetText()) != filter.text()) {
        // Setting the field raises nothing: the search follows here.
        searchField->SetText(filter.text());
        UpdateSearch();
        // UpdateSearch has already refreshed the list, so going on would search twice.
        return;
    }
    Refresh();
}

void SearchByNamePanel::UpdateSearch() {
    Profile* profile = Profiles::Current();
    if (!profile || !searchField) return;
    // Titles are matched in lower case: the field lowers what the player types, so "Fion" finds
    // what "fion" finds.
    profile->searchByNameFilter.SetText(Track::LowerCase(searchField->GetText()));
    if (!tracksList || !tracksList->filter()) return;
    Refresh();
}

void SearchByNamePanel::Refresh() {
    Profile* profile = Profiles::Current();
    if (!profile || !tracksList) return;
    SearchByNameTrackFilter& filter = profile->searchByNameFilter;
    tracksList->UpdateContent(search_.Find(filter), true);
    if (!emptyBlock) return;
    bool none = tracksList->tracks().empty();
    emptyBlock->SetActive(none);
    // An empty list has two messages: a prompt to type when the processed text is empty, and
    // otherwise the mix and the text that found nothing.
    if (none && emptyLabel)
        emptyLabel->SetText(filter.processedText().empty()
                                ? std::string("Type part of a title")
                                : AppText("No track of {0} matches \u201C{1}\u201D", filter.mixFilter.mixID(),
                                          filter.text()));
}

}  // namespace steplog
