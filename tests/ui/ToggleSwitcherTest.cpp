/*
 * Tests a row of tagged toggles run by a ToggleSwitcherGroup, both as an exclusive choice and as
 * independent switches. MakeRow() builds the row, hooks its on and off events into one list and
 * keeps the group pointer, so it has to run before a test uses group or TapItem(). Taps go through
 * real input and raise events, while SwitchTo() changes the state silently. In an exclusive row
 * the group's value follows the taps; in an independent one it does not.
 */
#include <string>
#include <vector>

#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

// A row of four tagged toggles side by side, with a recorder of its events.
class SwitcherRowTest : public UiTest {
protected:
    // The row is laid out by running a frame before it is returned, so that taps find the items in
    // place. The item callback is empty because these tests need only the standard face and mark.
    ToggleSwitcherGroupGen MakeRow(bool exclusive) {
        ObjGen node = Root()("row", 10, 10, Unset, 100, Unset, 40);
        node.MakeHorizontalGroup().Spacing(2);
        ToggleSwitcherGroupGen row = node.MakeToggleSwitcherGroup(exclusive);
        for (const char* tag : {"Short", "Standard", "Remix", "Full"}) row.Add(tag, [](ToggleItemGen&) {});
        row.onToggleOn().Do([this](const std::string& tag) { events.push_back("on " + tag); });
        row.onToggleOff().Do([this](const std::string& tag) { events.push_back("off " + tag); });
        group = row.toggleSwitcherGroupC;
        h.Frames(1);
        return row;
    }
    // The lookup result is dereferenced directly, so the tag must be one that MakeRow() added.
    Toggle& ToggleOf(const char* tag) {
        return *h.Root().Find(std::string("row/") + tag)->GetComponent<Toggle>();
    }
    void TapItem(const char* tag) { h.Tap(*h.Root().Find(std::string("row/") + tag)); }

    ToggleSwitcherGroup* group = nullptr;
    std::vector<std::string> events;
};

TEST_F(SwitcherRowTest, ItemsAreTaggedTogglesWithFaceAndMark) {
    ToggleSwitcherGroupGen row = MakeRow(true);
    ASSERT_EQ(group->Switchers().size(), 4u);
    EXPECT_EQ(group->Switchers()[2]->tagValue, "Remix");
    UIObject* item = h.Root().Find("row/Remix");
    Toggle& toggle = ToggleOf("Remix");
    EXPECT_EQ(toggle.Group(), row.toggleGroupC);
    // The face reacts to presses, and the mark, a child of it, shows the state. Tests and styling
    // reach them by these paths, so renaming either object breaks the lookups.
    EXPECT_EQ(toggle.TargetGraphic(), item->Find("background")->GetComponent<RoundedImage>());
    RoundedImage* mark = item->Find("background/checkmark")->GetComponent<RoundedImage>();
    EXPECT_EQ(toggle.CheckMark(), mark);
    EXPECT_EQ(ToColor32(mark->GetColor()), Color32(0xC3, 0xE9, 0xFF, 255));
    EXPECT_EQ(mark->Radii(), (CornerRadii{4, 4, 4, 4}));
    EXPECT_FALSE(row.toggleGroupC->AllowSwitchOff());
}

TEST_F(SwitcherRowTest, SwitchToSetsTheValueQuietly) {
    MakeRow(true);
    // SwitchTo turns on the item with that tag and turns off the one that was on before.
    group->SwitchTo("Remix");
    EXPECT_EQ(group->value(), "Remix");
    EXPECT_TRUE(ToggleOf("Remix").IsOn());
    EXPECT_FALSE(ToggleOf("Short").IsOn());
    group->SwitchTo("Full");
    EXPECT_TRUE(ToggleOf("Full").IsOn());
    EXPECT_FALSE(ToggleOf("Remix").IsOn());
    group->SwitchTo("Nothing");  // no such tag: everything off, the value is kept anyway
    EXPECT_EQ(group->value(), "Nothing");
    // The group forbids switching off by tap, yet setting an unknown value from code may still
    // leave no toggle on.
    for (const char* tag : {"Short", "Standard", "Remix", "Full"}) EXPECT_FALSE(ToggleOf(tag).IsOn()) << tag;
    EXPECT_TRUE(events.empty());
}

TEST_F(SwitcherRowTest, ExclusiveRowReportsTheNewValueOnce) {
    ToggleSwitcherGroupGen row = MakeRow(true);
    TapItem("Standard");
    EXPECT_EQ(events, std::vector<std::string>{"on Standard"});
    EXPECT_EQ(group->value(), "Standard");
    events.clear();
    TapItem("Full");  // the toggle going off finds another one on and stays silent
    EXPECT_EQ(events, std::vector<std::string>{"on Full"});
    EXPECT_EQ(group->value(), "Full");
    events.clear();
    TapItem("Full");  // switch-off not allowed: stays on
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ToggleOf("Full").IsOn());

    // Once switching off is allowed, tapping the active item leaves none selected. The group then
    // reports noSelectionTagValue through the on event, so listeners get a value here too and no
    // off event.
    row.SwitchOff(true);
    group->noSelectionTagValue = "any";
    TapItem("Full");
    EXPECT_EQ(events, std::vector<std::string>{"on any"});
    EXPECT_EQ(group->value(), "any");
}

TEST_F(SwitcherRowTest, IndependentTogglesReportTheirOwnTag) {
    MakeRow(false);
    // The value set here is still Short after three taps: in an independent row taps raise events
    // with the item's own tag but never write the value. Remix is tapped twice, which gives its on
    // and then its off event.
    group->SwitchTo("Short");
    TapItem("Remix");
    TapItem("Standard");
    EXPECT_TRUE(ToggleOf("Short").IsOn());  // checking one leaves the others as they are
    TapItem("Remix");
    EXPECT_EQ(events, (std::vector<std::string>{"on Remix", "on Standard", "off Remix"}));
    EXPECT_EQ(group->value(), "Short");
    EXPECT_TRUE(ToggleOf("Standard").IsOn());
}

TEST_F(SwitcherRowTest, InteractableReachesEveryToggle) {
    MakeRow(true);
    group->SetInteractable(false);
    // Turning the group off must reach the toggles themselves, because they are what receives the
    // tap.
    TapItem("Remix");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ToggleOf("Remix").Interactable());
}

TEST_F(SwitcherRowTest, ClonedRowWorksOnItsOwn) {
    MakeRow(true);
    // The clone needs a name of its own, since the helpers find items by paths that begin with
    // row. The frame then lets the copy start before it is tapped.
    UIObject& copy = h.Root().FindChild("row")->Clone(&h.Root());
    copy.SetName("copy");
    h.Frames(1);
    auto* copyGroup = copy.GetComponent<ToggleSwitcherGroup>();
    // The copied group must hold its own four items. Had they joined the original group, the count
    // of 4 checked at the end would have grown.
    ASSERT_EQ(copyGroup->Switchers().size(), 4u);
    std::vector<std::string> copied;
    copyGroup->onToggleOn.AddListener([&](const std::string& tag) { copied.push_back(tag); });
    h.Tap(*copy.FindChild("Remix"));
    EXPECT_EQ(copied, std::vector<std::string>{"Remix"});
    // The recorder attached to the original row hears nothing from the copy.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(group->Switchers().size(), 4u);
}

}  // namespace
}  // namespace steplog
