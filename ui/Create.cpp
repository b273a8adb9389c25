/*
 * Assembles composite widgets by nesting child objects under a node and giving them images, labels
 * or toggle behaviour. Dialogs take a longer path: a template block is built once in the app's
 * template container, copied under the UI root, then looked up by child names to be placed, titled
 * and handed back with its content area. The child names are therefore a contract between the code
 * that builds a block and the code that fills its copy. Rebuilt objects take over the place of
 * older ones, which are destroyed last, after their state has been read.
 */
#include "ui/Create.h"

#include "platform/engine/App.h"
#include "ui/GroupGen.h"
#include "ui/ImageGen.h"
#include "ui/TextGen.h"

namespace steplog {
namespace {

// Background and checkmark take the same four radii, so the checked and unchecked faces keep one
// outline. The order is top left, top right, bottom left, bottom right.
void SetItemRadii(ToggleItemGen& item, float tl, float tr, float bl, float br) {
    item.background.Free(tl, tr, bl, br);
    item.checkmark.Free(tl, tr, bl, br);
}

// Null when no app is running; callers test for that before touching templates.
UIObject* TemplatesContainer() {
    App* app = App::Current();
    if (!app) return nullptr;
    return &app->Templates();
}

// The standard dialog: a dimming layer carrying the panel, and a white frame with a header
// (title) and a content area below it.
void BuildDialogTemplate(UIObject& templates) {
    ObjGen block = ObjGen(templates).AddObj(Create::kDialogTemplate);
    block.MakeDialogPanel(true, true);
    ObjGen frame = block("frame", 8, 8, Unset, 120, 120);
    frame.MakeRoundedRectR(12, 1).Color("#FFFFFF");
    ObjGen headerFrame = frame("header frame", 0, 0, Unset, 0, Unset, 48);
    ObjGen header = headerFrame("header", 16, 16, Unset, 0, 0);
    header("title", Pos::Full()).MakeLabel("bold.20", true).MiddleLeft().Text("");
    frame("header line", 12, 12, Unset, 48, Unset, 1).MakeImage().Color("#E0E0E0");
    frame("content", 12, 12, Unset, 56, 12);
}

}  // namespace

// --- Switch bar

void Create::CreateDurationCirclesIcon(ObjGen rootNode, int number) {
    // The clamp also keeps the division below away from zero.
    if (number < 1) number = 1;
    if (number > 4) number = 4;
    // The gap shrinks as dots are added: 12, 6, 4 or 3 units, each an exact division. The width is
    // the gaps plus 8 per dot plus 3 units of margin at each end; three dots give 4 * 2 + 24 + 6 =
    // 38.
    int a = 12 / number;
    double width = a * (number - 1) + 8 * number + 6;
    ObjGen bg = rootNode("bg", Unset, Unset, width, Unset, Unset, 10);
    for (int k = number - 1; k >= 0; --k) {
        // Each step is one dot plus one gap. With three dots the left edges are 27, 15 and 3, and
        // the rightmost dot ends at 35, 3 units short of the box's 38.
        bg(".", 3 + k * (a + 8), Unset, 8, 1, Unset, 8).MakeRoundedRectR(4, 0.5f).Color(iconColor).Border(0);
    }
}

// A transparent target around a control of a bar, `dx` and `dy` units beyond its face on each side:
// the bars' controls are drawn 38 units high inside a 44-unit row, and a finger needs all 44.
void AddTouchArea(ObjGen control, double dx, double dy) {
    // Negative insets push the edges outside the control. Ignoring the layout keeps a layout group
    // on the control from arranging this child as one of its items.
    ObjGen area = control("touch area", -dx, -dx, Unset, -dy, -dy);
    area.ItemIgnoreLayout().MakeImage().Color("#00000000");
}

ImageSmallTextToggleGen Create::MakeImageSmallTextToggle(ToggleItemGen& item, std::string smallText,
                                                         std::string_view smallTextStyleDescr, float rL,
                                                         float rR, float labelH) {
    // A toggle has one radius per side, used for both its top and bottom corner, so a row of
    // toggles can be rounded at its outer ends only.
    SetItemRadii(item, rL, rR, rL, rR);
    ImageSmallTextToggleGen toggle(item);
    // The image area stops labelH above the bottom while the caption box is labelH + 4 high, so
    // with 14 the two overlap by 4 units (14 to 18).
    toggle.main = item("image", Unset, Unset, Unset, Unset, labelH);
    // The caption may use the whole face: a switch bar's narrow toggles keep their captions' size.
    toggle.label = item("label", 0, 0, Unset, Unset, 0, labelH + 4).MakeLabel(smallTextStyleDescr, true);
    toggle.label.Text(std::move(smallText));
    return toggle;
}

ImageSmallTextButtonGen Create::MakeImageSmallTextButton(ObjGen node, std::string smallText,
                                                         std::string_view smallTextStyleDescr, float labelH) {
    // Unlike the toggle variant, the radius is fixed at 4 and the caption keeps 2 units free at
    // each side.
    ImageSmallTextButtonGen button(node, 4);
    button.main = button("image", Unset, Unset, Unset, Unset, labelH);
    button.label = button("label", 2, 2, Unset, Unset, 0, labelH + 4).MakeLabel(smallTextStyleDescr, true);
    button.label.Text(std::move(smallText));
    return button;
}

ToggleItemGen& Create::MakeBigSmallTextButton(ToggleItemGen& item, std::string bigText,
                                              std::string_view bigTextStyleDescr, std::string smallText,
                                              std::string_view smallTextStyleDescr, float rL, float rR) {
    // Same split as the image toggle with its default label height: the large text stays above 14,
    // and the small one has a box 18 high at the bottom.
    SetItemRadii(item, rL, rR, rL, rR);
    TextGen big = item("label", Unset, Unset, Unset, Unset, 14).MakeLabel(bigTextStyleDescr, true);
    big.Text(std::move(bigText));
    big.textC->SetAlignByGeometry(true);
    item("details", 2, 2, Unset, Unset, 0, 18)
        .MakeLabel(smallTextStyleDescr, true)
        .Text(std::move(smallText));
    return item;
}

void Create::MakeDurationAndModeSwitchBar(ObjGen node, ToggleSwitcherGroup*& durationSwitcherGroup,
                                          ToggleSwitcherGroup*& modeSwitcherGroup) {
    node("background", 1, 1, Unset, 0.5, 0.5).MakeRoundedRectR(4, 1).Color("#8F8F8F");

    struct DurationItem {
        const char* tag;
        const char* caption;
        int dots;
        float rL, rR;
    };
    // The tag identifies the toggle in its group and the caption is only what is shown, so they
    // may differ: "Standard" reads "arcade". Radii of 6 sit at the outer ends of the row and 1
    // between neighbours.
    static constexpr DurationItem kDurations[] = {
        {"Short", "short", 1, 6, 1},
        {"Standard", "arcade", 2, 1, 1},
        {"Remix", "remix", 3, 1, 1},
        {"Full", "full", 4, 1, 6},
    };
    ObjGen durationNode = node("Duration  switcher group", 3, 3, Unset, 3, 3);
    // The mode group below starts at the same 0.666, so the two values must change together or the
    // groups overlap or drift apart.
    durationNode.Anchor(NAN, 0.666);
    durationNode.MakeHorizontalGroup(true, true, true, true).Spacing(2);
    ToggleSwitcherGroupGen durations = durationNode.MakeToggleSwitcherGroup(true);
    durations.Get(durationSwitcherGroup);
    for (const DurationItem& d : kDurations) {
        durations.Add(d.tag, [&](ToggleItemGen& item) {
            ImageSmallTextToggleGen toggle =
                MakeImageSmallTextToggle(item, d.caption, "normal.14", d.rL, d.rR, 14);
            CreateDurationCirclesIcon(toggle.main, d.dots);
            // A margin of 1 at each side uses up the group's spacing of 2, so neighbouring targets
            // meet without overlapping.
            AddTouchArea(item, 1, 3.5);
        });
    }
    durations.SwitchOff(true);

    ObjGen modeNode = node("Mode  switcher group", 3, 3, Unset, 3, 3);
    modeNode.Anchor(0.666);
    modeNode.MakeHorizontalGroup(true, true, true, true).Spacing(2);
    ToggleSwitcherGroupGen modes = modeNode.MakeToggleSwitcherGroup(true);
    modes.Get(modeSwitcherGroup);
    modes.Add("Single", [](ToggleItemGen& item) {
        MakeBigSmallTextButton(item, "\u25A6", "normal.24", "single", "normal.14", 6, 1);
        AddTouchArea(item, 1, 3.5);
    });
    modes.Add("Double", [](ToggleItemGen& item) {
        MakeBigSmallTextButton(item, "\u25A6\u25A6", "normal.24", "double", "normal.14", 1, 6);
        AddTouchArea(item, 1, 3.5);
    });
    modes.SwitchOff(true);
}

void Create::CreateDurationAndModeSwitchBar(ObjGen parent, ToggleSwitcherGroup*& durationSwitcherGroup,
                                            ToggleSwitcherGroup*& modeSwitcherGroup) {
    ObjGen bar = parent("Duration & Mode  switch bar", Pos::Full());
    // The groups' insets of 3 above and below turn these 44 units into 38-unit faces; a new height
    // must be matched by the touch margins.
    bar.ItemHeight(44);
    MakeDurationAndModeSwitchBar(bar, durationSwitcherGroup, modeSwitcherGroup);
}

ToggleItemGen& Create::MakeMixSelectionToggle(ToggleItemGen& item, std::string_view bannerPath,
                                              std::string text, bool first, bool last) {
    // Outer corners get 6 and inner ones 1, so stacked rows read as one block: a first row has 6
    // at the top and 1 at the bottom.
    float top = first ? 6 : 1;
    float bottom = last && !first ? 6 : 1;
    SetItemRadii(item, top, top, bottom, bottom);
    // The comparison has to come before the label moves `text` away. The inset banner spans 2 to
    // 89 and the others 0 to 92, both clear of the label starting at 100.
    ObjGen banner = text == "XX" ? item("banner", 2, Unset, 87, 2, 3) : item("banner", 0, Unset, 92, 0, 0);
    banner.MakeImage(bannerPath, "#FFFFFFC0");
    item("label", 100, 10).MakeLabel("normal.32", true).MiddleLeft().Text(std::move(text));
    return item;
}

// --- UI root and dialogs

ObjGen Create::PanelCreationTarget() {
    if (App* app = App::Current()) return ObjGen(app->Root());
    LogError("No running app: panels are made on a loose object");
    return ObjGen("Canvas");
}

PopupPanelGen Create::MakeCloseableDialogPanel(std::string objName, const Pos& framePos, std::string title,
                                               bool mayBeClosed) {
    UIObject* templates = TemplatesContainer();
    // Templates are installed on first use, so callers need no setup step. Without an app nothing
    // can be copied, and the fallback below takes over.
    if (templates && !templates->FindChild(kDialogTemplate)) InstallTemplateBlocks();
    UIObject& root = *PanelCreationTarget().obj;
    PopupPanel* panel = CopyTemplateBlock<PopupPanel>(root, kDialogTemplate);
    if (!panel) {
        // Without the template, a plain dialog of the same shape keeps the caller going.
        ObjGen fallback = ObjGen(root).AddObj(kDialogTemplate);
        panel = fallback.MakeDialogPanel(mayBeClosed, true).c;
        // These names repeat the template's paths, so the lookups below find the frame, title and
        // content in either case.
        ObjGen frame = fallback("frame", Pos::Full());
        frame("header frame")("header")("title").MakeLabel(true);
        frame("content");
    }
    PopupPanelGen gen(*panel);
    // The template is built closeable, so the caller's choice has to be set on each copy.
    gen.c->mayBeClosed = mayBeClosed;
    UIObject& object = panel->Object();
    if (UIObject* frame = object.FindChild("frame")) ObjGen(*frame).Place(framePos);
    object.SetName(std::move(objName));
    // A missing child is skipped silently; without "frame/content", `content` keeps its initial
    // value.
    if (UIObject* titleObj = object.Find("frame/header frame/header/title"))
        if (auto* text = titleObj->GetComponent<Text>()) text->SetText(std::move(title));
    if (UIObject* content = object.Find("frame/content")) gen.content = ObjGen(*content);
    return gen;
}

// --- Template blocks

void Create::InstallTemplateBlocks() {
    UIObject* templates = TemplatesContainer();
    if (!templates) {
        LogError("No '_templates' container to install the template blocks in");
        return;
    }
    // The check by name makes repeated calls harmless: an existing block is kept, not rebuilt.
    if (!templates->FindChild(kDialogTemplate)) BuildDialogTemplate(*templates);
}

UIObject* Create::CopyTemplateObject(UIObject& toParent, std::string_view templateName) {
    UIObject* templates = TemplatesContainer();
    if (!templates) {
        LogError("No '_templates' container for template '{0}'", templateName);
        return nullptr;
    }
    UIObject* block = templates->FindChild(templateName);
    if (!block) {
        LogError("No template block '{0}'", templateName);
        return nullptr;
    }
    UIObject& copy = block->Clone(&toParent);
    // The copy carries exactly the template's name, so it can be found by it, and is switched on
    // whatever the block's own active state.
    copy.SetName(block->Name());
    copy.SetActive(true);
    return &copy;
}

// --- Rebuilding in place

void Create::ReplacePanel(UIObject& panel) {
    UIObject* parent = panel.Parent();
    // The lookup yields the first child of that name, so the new panel must come after the older
    // one among its siblings. If it comes first it finds itself, and nothing is replaced.
    UIObject* older = parent ? parent->FindChild(panel.Name()) : nullptr;
    if (!older || older == &panel) {
        LogWarning("No '{0}' panel to replace", panel.Name());
        return;
    }
    panel.SetActive(reuseVisibility ? older->ActiveSelf() : true);
    LogInfo("Replacing '{0}'", panel.Name());
    // The index is read while the older panel still exists. Pointers to that panel are invalid
    // once this method returns.
    panel.SetSiblingIndex(older->SiblingIndex());
    older->Destroy();
}

void Create::ReplaceObj(UIObject* prevObj, UIObject& newObj) {
    // This is the normal case when ReplaceTemplateBlock is called with an empty component: the new
    // copy simply stays where it was made.
    if (!prevObj) return;
    newObj.SetActive(reuseVisibility ? prevObj->ActiveSelf() : true);
    LogWarning("Replacing {0}", prevObj->Name());
    // The parent is settled first, because the offsets, anchors and sibling index copied below are
    // relative to it.
    if (newObj.Parent() != prevObj->Parent()) newObj.SetParent(prevObj->Parent());
    RectTransform& to = newObj.Transform();
    const RectTransform& from = prevObj->Transform();
    to.SetPivot(from.Pivot());
    to.SetOffsetMin(from.OffsetMin());
    to.SetOffsetMax(from.OffsetMax());
    to.SetAnchorMin(from.AnchorMin());
    to.SetAnchorMax(from.AnchorMax());
    to.SetLocalScale(from.LocalScale());
    newObj.SetSiblingIndex(prevObj->SiblingIndex());
    prevObj->Destroy();
}

}  // namespace steplog
