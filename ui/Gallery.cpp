/*
 * Builds the demo pages of the widget gallery, each by one function that fills the object it is
 * given. Four of them stack captioned examples through Column, Caption and Row inside a scrolling
 * page; the items list page sets up its own scroll view, and the dialog page places its parts
 * directly. ToolkitGalleryPages pairs the functions with their names, and BuildToolkitGalleryPages
 * makes a child object per pair, runs the function on it and leaves just the first one active. The
 * list rows are filled later by GalleryListFiller, which finds the parts of a row by the names
 * ItemsListPage gave them.
 */
#include "ui/Gallery.h"

#include <string>

#include "platform/engine/RectMask.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ScrollView.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

constexpr const char* kBackground = "#2B2F36";

// A row of the page's column: exactly `height` tall (its own layout group would make it flexible).
ObjGen Row(ObjGen column, std::string name, float height) {
    return column(std::move(name)).ItemHeight(height).ItemFlexHeight(0);
}

// The "caption " prefix keeps the object name apart from that of the example row below, which may
// use the same words.
TextGen Caption(ObjGen column, const std::string& text) {
    return Row(column, "caption " + text, 24).MakeLabel(".14").Text(text).MiddleLeft().Color("#B0B0B0");
}

// A column with 8-unit margins that stacks the page's examples from the top. It is as tall as its
// rows and scrolls inside the page when the window is shorter.
VerticalGroupGen Column(ObjGen page) {
    page.MakeImage().Color(kBackground);
    // Positions read left, right, width, top, bottom, height. The column starts with height 0, and
    // Fit below gives it its real height.
    ObjGen column = page("column", 0, 0, Unset, 0, Unset, 0);
    // With the pivot on the top edge, a change of height extends the column downwards and the
    // first row stays at the top.
    column.Pivot(0.5f, 1);
    // Children get the full width, but spare height is not shared out among them, so the heights
    // set by Row hold.
    VerticalGroupGen group = column.MakeVerticalGroup(true, true, true, false);
    // Fit makes the height the sum of rows, gaps and margins: a 24 caption and a 44 row give 8 +
    // 24 + 8 + 44 + 8 = 92.
    group.Spacing(8).Padding(8, 8, 8, 8).UpperCenter().Fit();
    page.AddComp<RectMask>();
    ScrollView* scroll = nullptr;
    // AddComp stores the new component in `scroll`, which the two calls below rely on.
    page.AddComp<ScrollView>(scroll);
    scroll->SetContent(column.obj);
    scroll->SetViewport(page.obj);
    return group;
}

void SwitchBarPage(ObjGen page) {
    VerticalGroupGen column = Column(page);
    Caption(column, "Duration and mode");
    ToggleSwitcherGroup* durations = nullptr;
    ToggleSwitcherGroup* modes = nullptr;
    // Both pointers are filled in by this call, so the initial selections have to come after it.
    Create::CreateDurationAndModeSwitchBar(column, durations, modes);
    durations->SwitchTo("Standard");
    modes->SwitchTo("Single");

    Caption(column, "Level range");
    ObjGen rangeNode = Row(column, "Level range selector", 44);
    LevelRangeSelectorGen range = rangeNode.MakeLevelRangeSelector();
    // Levels 10 to 12 are selected, with 9 and 13 as the next levels on either side.
    range.c->UpdateChartsSlider(10, 12, 9, 13);
    LevelRangeSelector* selector = range.c;
    // Captures the component pointer by value because `range` is a local that is gone when the
    // page is built. A choice of 10 to 12 passes on (10, 12, 9, 13); one that ends at 28 passes
    // kNoHigherLevel as its upper neighbour.
    range.onLevelSelected().Do([selector](LevelPair p) {
        selector->UpdateChartsSlider(p.Item1, p.Item2, p.Item1 - 1,
                                     p.Item2 < 28 ? p.Item2 + 1 : kNoHigherLevel);
    });

    Caption(column, "Level range at the lowest level");
    Row(column, "Level range low", 44).MakeLevelRangeSelector().c->UpdateChartsSlider(1, 1, kNoLowerLevel, 2);
}

void ButtonsPage(ObjGen page) {
    VerticalGroupGen column = Column(page);
    Caption(column, "Text buttons");
    HorizontalGroupGen row = Row(column, "text buttons", 44).MakeHorizontalGroup().Spacing(8);
    row("OK").MakeTextButton();
    row("Cancel").MakeTextButton("Cancel", "normal.18");
    row("Disabled").MakeTextButton().c->SetInteractable(false);

    Caption(column, "Shadowed pill");
    ObjGen pillRow = Row(column, "pill row", 48);
    // The row has no layout group, so the insets place the pill: 48 less 2 above and 4 below
    // leaves it 42 tall.
    RoundedShadowedTextButton(pillRow("Add result", 60, 60, Unset, 2, 4), "Add result");

    Caption(column, "Icon buttons");
    HorizontalGroupGen icons = Row(column, "icon buttons", 64).MakeHorizontalGroup().Spacing(8);
    for (const char* name : {"camera", "gallery", "notes"}) {
        ImageSmallTextButtonGen button = Create::MakeImageSmallTextButton(icons(name), name, "normal.14");
        // A corner radius of 12, half the 24-unit side, turns the square into a disc.
        button.main("icon", Unset, Unset, 24, Unset, Unset, 24).MakeRoundedRectR(12).Color("#606060");
    }

    Caption(column, "Independent toggles");
    ObjGen independentNode = Row(column, "independent", 64);
    independentNode.MakeHorizontalGroup().Spacing(2);
    // False lets several toggles be on at once; the priority row below passes true to allow one
    // choice.
    ToggleSwitcherGroupGen independent = independentNode.MakeToggleSwitcherGroup(false);
    const char* marks[] = {"Bad", "Avg", "Good"};
    for (int i = 0; i < 3; ++i) {
        // The lambda refers to the loop variable `i`, so it must run within Add and not be kept
        // for later.
        independent.Add(marks[i], [&](ToggleItemGen& item) {
            // Only the outer ends of the row get the large corners: the left and right radii are 6
            // and 1 for "Bad", 1 and 1 for "Avg", 1 and 6 for "Good".
            Create::MakeImageSmallTextToggle(item, marks[i], "normal.14", i == 0 ? 6 : 1, i == 2 ? 6 : 1)
                .main("dot", Unset, Unset, 16, Unset, Unset, 16)
                .MakeRoundedRectR(8)
                .Color(i == 0   ? "#D2553A"
                       : i == 1 ? "#9D8848"
                                : "#2E9E4A");
        });
    }
    // Picks "Good" by position, which relies on Switchers() keeping the order of the Add calls.
    independent.toggleSwitcherGroupC->Switchers()[2]->Switch(true);

    Caption(column, "Exclusive row");
    ObjGen exclusiveNode = Row(column, "priority", 44);
    exclusiveNode.MakeHorizontalGroup().Spacing(2);
    ToggleSwitcherGroupGen exclusive = exclusiveNode.MakeToggleSwitcherGroup(true);
    const char* priorities[] = {"Ban", "Default", "P1", "P2", "P3", "P4"};
    for (int i = 0; i < 6; ++i) {
        exclusive.Add(priorities[i], [&](ToggleItemGen& item) {
            item("label", Pos::Full()).MakeLabel("normal.16").Text(priorities[i]);
        });
    }
    // The name must be one of those passed to Add, so the selection follows the loop.
    exclusive.toggleSwitcherGroupC->SwitchTo("P2");
}

void InputsPage(ObjGen page) {
    VerticalGroupGen column = Column(page);
    Caption(column, "Input fields");
    Row(column, "name", 40).MakeInputField("normal.22", true).Hint("Profile name");
    Row(column, "notes", 40).MakeInputField("normal.18").Value("Watch the 16ths at the end");
    InputFieldGen locked = Row(column, "locked", 40).MakeInputField("normal.22");
    locked.Value("Level 17").Interactable(false);

    Caption(column, "Boxed texts");
    HorizontalGroupGen boxes = Row(column, "boxes", 36).MakeHorizontalGroup().Spacing(8);
    const char* colors[] = {"#E2F6E4", "#F4F0E2", "#FFE3DC"};
    const char* texts[] = {"S 987,654", "A 912,000", "B 801,345"};
    // Color applies to the box; `.text` then steps to the label inside it.
    for (int i = 0; i < 3; ++i) boxes(texts[i]).MakeBoxedText("bold.16").Color(colors[i]).text.Text(texts[i]);

    Caption(column, "Titles of any script");
    Row(column, "titles", 30)
        .MakeLabel("bold.18")
        .Text("상남자 恋愛 ♪ ★ ひらがな カタカナ")
        .MiddleLeft()
        .Color("#F2F2F2");

    Caption(column, "Text styles");
    // Five lines of 30 plus the 8-unit insets of "lines" above and below make 166. Another entry
    // in `styles` needs another 30 here.
    ObjGen card = Row(column, "styles", 5 * 30 + 16);
    card.MakeRoundedRectR(4).Color("#FFFFFF");
    VerticalGroupGen lines = card("lines", 12, 12, Unset, 8, 8).MakeVerticalGroup(true, true, true, false);
    const char* styles[] = {"normal.24", "bold.18", "blackBold.18", ".16.i", "normal.14.#2E9E4A"};
    for (const char* style : styles) Row(lines, style, 30).MakeLabel(style).Text(style).MiddleLeft();
}

void MixListPage(ObjGen page) {
    VerticalGroupGen column = Column(page);
    Caption(column, "Mix selection");
    // The 340 units include the gaps: four of 2 take 8, which leaves 332 for the five toggles.
    ObjGen listNode = Row(column, "mixes", 5 * 68);
    listNode.MakeVerticalGroup().Spacing(2);
    ToggleSwitcherGroupGen mixes = listNode.MakeToggleSwitcherGroup(true);
    const char* names[] = {"XX", "Prime 2", "Prime", "Fiesta 2", "NX2"};
    for (int i = 0; i < 5; ++i) {
        mixes.Add(names[i], [&](ToggleItemGen& item) {
            // The first and last flags follow from the index, so the 4 here has to change with the
            // length of `names`.
            Create::MakeMixSelectionToggle(item, "Banners/00_placeholder", names[i], i == 0, i == 4);
        });
    }
    mixes.toggleSwitcherGroupC->SwitchTo("XX");
}

// Fills the gallery's list each time its page is shown (a hidden page stops its tasks).
class GalleryListFiller : public Component {
    STEPLOG_COMPONENT(GalleryListFiller)
public:
    // Starts the fill afresh on each activation. `spans` is static because the callbacks use it
    // without a capture and may run after this method has returned.
    void OnEnable() override {
        static const char* spans[] = {"#CFEFD6", "#F3E7B5", "#F6C6B8", "#B8B8B8"};
        ItemsList* list = Object().GetComponent<ItemsList>();
        if (!list) return;
        list->StartFill(
            [](UIObject& item, int i) {
                // "title", "details", "banner" and "level" must match the children of the sample
                // row, as the results of Find are used without a check. Item 0 shows as "Track 1".
                item.Find("title")->GetComponent<Text>()->SetText("Track " + std::to_string(i + 1));
                item.Find("details")->GetComponent<Text>()->SetText("...");
                item.GetComponent<RoundedImage>()->SetColor(ObjGen::ParseColor(spans[i % 4]));
            },
            [](UIObject& item, int i, int) {
                // Figures are derived from the index: item 20 gets level 10 + 20 % 14 = 16 and
                // 900000 - 20 * 731 = 885380.
                item.Find("details")->GetComponent<Text>()->SetText(
                    "S" + std::to_string(10 + i % 14) + "  last " + std::to_string(900000 - i * 731));
                // Without a sprite the row keeps its plain grey banner. With one, the grey is
                // replaced by white so that it does not tint the picture.
                if (SpritePtr banner = Resources::LoadSprite("Banners/00_placeholder")) {
                    Image* image = item.Find("banner")->GetComponent<Image>();
                    image->SetSprite(std::move(banner));
                    image->SetColor(Color::White());
                }
                item.Find("level/text")->GetComponent<Text>()->SetText(std::to_string(10 + i % 14));
                return true;
            },
            nullptr, 10000, true);
    }
};

// Chart rows in a scrolling list, filled the way the chart lists fill: quick texts first, the
// banner and figures for the rows on screen.
void ItemsListPage(ObjGen page) {
    page.MakeImage().Color(kBackground);
    ObjGen view = page("list", 8, 8, Unset, 8, 8);
    view.AddComp<RectMask>();
    // Alpha 0 lets the page background show between the rows.
    view.MakeImage().A(0);
    ScrollView* scroll = &view.AddComponent<ScrollView>();
    ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
    content.MakeVerticalGroup(true, true, true, false).Spacing(4).Fit();
    scroll->SetContent(content.obj);
    scroll->SetViewport(view.obj);

    // The sample row that the list works from. The banner ends at 4 + 92 = 96 and the texts start
    // at 104; the level box takes 8 + 48 = 56 at the right and the texts stop at 64, so both gaps
    // are 8.
    ObjGen row = content("row").ItemHeight(72);
    row.MakeRoundedRectR(4).Color("#CFEFD6");
    row("banner", 4, Unset, 92, 4, 4).MakeImage().Color("#8F8F8F");
    row("title", 104, 64, Unset, 6, Unset, 24).MakeLabel("bold.18").MiddleLeft();
    row("details", 104, 64, Unset, Unset, 6, 20).MakeLabel("normal.14").MiddleLeft();
    row("level", Unset, 8, 48, 8, 8).MakeBoxedText("bold.22").Color("#FFFFFF");

    auto* list = &view.AddComponent<ItemsList>();
    list->content = content.obj;
    list->contentScrollRect = scroll;
    list->sampleItem = row.obj;
    // Added last, because its OnEnable starts the fill and needs the list with its content, scroll
    // view and sample already set.
    view.AddComp<GalleryListFiller>();
}

void DialogPage(ObjGen page) {
    page.MakeImage().Color(kBackground);
    page("behind", 8, 8, Unset, 8, Unset, 52).MakeLabel("bold.18").Text("Tracklist").Color("#F2F2F2");
    PopupPanelGen dialog =
        Create::MakeCloseableDialogPanel("Delete result", Pos(16, 16, Unset, 260, 300), "Delete result");
    // The dialog is made under the UI root; moving it under the page makes it show and hide with
    // the page.
    dialog.obj->SetParent(page.obj);
    ObjGen body = dialog.content;
    // The bottom inset of 56 clears the 44-unit button row and leaves a gap of 12.
    body("message", 0, 0, Unset, 0, 56)
        .MakeLabel("normal.18")
        .Text("Delete the result of 12.03.26 18:40?")
        .UpperLeft();
    // Width is not force-expanded, so the buttons keep their 100 units and sit together at the
    // right.
    HorizontalGroupGen actions =
        body("actions", 0, 0, Unset, Unset, 0, 44).MakeHorizontalGroup(true, true, false, true);
    actions.Spacing(8).MidR();
    actions("Cancel").ItemWidth(100).MakeTextButton("Cancel", "normal.18").image.Color("#EEEEEE");
    actions("Delete").ItemWidth(100).MakeTextButton("Delete", "button").image.Color("#FFE3DC");
}

}  // namespace

// The order here is the order of the pages, and the first entry is the one shown at the start.
std::vector<ToolkitGalleryPage> ToolkitGalleryPages() {
    return {
        {"Switch bar", SwitchBarPage}, {"Buttons and toggles", ButtonsPage}, {"Inputs and text", InputsPage},
        {"Mix list", MixListPage},     {"Items list", ItemsListPage},        {"Dialog", DialogPage},
    };
}

// Each page is filled before its active state is set. The UI root must exist by then, since the
// dialog page makes its dialog there.
std::vector<UIObject*> BuildToolkitGalleryPages(UIObject& parent) {
    std::vector<UIObject*> pages;
    bool first = true;
    for (const ToolkitGalleryPage& p : ToolkitGalleryPages()) {
        ObjGen page = ObjGen(parent)(p.name, Pos::Full());
        p.build(page);
        page.Active(first);
        first = false;
        pages.push_back(page.obj);
    }
    return pages;
}

}  // namespace steplog
