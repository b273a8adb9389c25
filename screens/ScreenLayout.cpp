/*
 * Builds the common frames into which screens and dialogs put their content: main screens,
 * dialogs, sheets, scrolling lists and fixed rows. Each function creates nodes under the parent it
 * is given and returns a handle for building further; nothing is kept between calls. A main screen
 * is made by MainScreen and then MainColumn on its result, and a list by MakeScrollList and then
 * MakeItemsList, which needs the scroll view and content made by the first.
 */
#include "screens/ScreenLayout.h"

#include "platform/engine/RectMask.h"
#include "platform/engine/RoundedImage.h"
#include "platform/engine/ScrollView.h"
#include "screens/AppStyle.h"
#include "screens/FitHeight.h"
#include "screens/MaxWidth.h"
#include "ui/Builders.h"

namespace steplog::ScreenLayout {

ObjGen MainColumn(PopupPanelGen& screen) {
    ObjGen column = screen("column", AppStyle::kMargin, AppStyle::kMargin, Unset, AppStyle::kGap, 0);
    auto& limit = column.AddComponent<MaxWidth>();
    // The column is anchored to both sides, so on narrow screens it follows their width, and this
    // limit matters only on wide ones.
    limit.maxWidth = 640;
    limit.margin = AppStyle::kMargin;
    return column;
}

PopupPanelGen MainScreen(UIObject& root, std::string name) {
    ObjGen node = ObjGen(root)(std::move(name), 0, 0, Unset, AppStyle::kTopBarHeight, 0);
    node.MakeImage().Color(AppStyle::kBackground);
    PopupPanelGen panel = node.MakePopupPanel(false);
    return panel;
}

PopupPanelGen Dialog(UIObject& root, std::string name, std::string title, float height, bool mayBeClosed) {
    // Neither top nor bottom is set, only the height, which leaves the dialog centred vertically.
    PopupPanelGen dialog = Create::MakeCloseableDialogPanel(
        std::move(name), Pos(16, 16, Unset, Unset, Unset, height), std::move(title), mayBeClosed);
    dialog.obj->SetParent(&root);
    // The width limit belongs on the white frame and not on the whole dialog, whose dimmed
    // background has to cover the screen. With 16 units at each side, 480 is reached when the
    // parent is 512 wide.
    if (UIObject* frame = dialog.obj->FindChild("frame")) {
        auto& limit = frame->AddComponent<MaxWidth>();
        limit.maxWidth = 480;
        limit.margin = 16;
        frame->AddComponent<FitHeight>();
    }
    return dialog;
}

PopupPanelGen Sheet(UIObject& root, std::string name, float top) {
    ObjGen node = ObjGen(root)(std::move(name), Pos::Full());
    PopupPanelGen panel = node.MakeDialogPanel(true, true);
    ObjGen frame = node("frame", 0, 0, Unset, top, 0);
    frame.MakeRoundedRectFree(AppStyle::kDialogRadius, AppStyle::kDialogRadius, 0, 0).Color(AppStyle::kSheet);
    frame.AddComponent<MaxWidth>().maxWidth = 640;
    // Callers build into the panel's content, so it is pointed at the area inside the frame;
    // otherwise their nodes would not land on the sheet.
    panel.content = frame("content", 0, 0, Unset, 0, 0);
    return panel;
}

void TintField(InputFieldGen& field) {
    if (auto* face = field.obj->GetComponent<RoundedImage>()) face->SetColor(*ParseHtmlColor("#EEF2F7"));
}

ScrollList MakeScrollList(ObjGen node, float spacing) {
    node.AddComp<RectMask>();
    node.MakeImage().A(0);  // catches the drags over gaps between rows
    ScrollView* scroll = &node.AddComponent<ScrollView>();
    // The content starts with no height and is held at the top; Fit below makes it grow with its
    // rows.
    ObjGen content = node("content", 0, 0, Unset, 0, Unset, 0);
    ScrollList list{scroll, content.MakeVerticalGroup(true, true, true, false)};
    list.content.Spacing(spacing).Fit();
    scroll->SetContent(content.obj);
    scroll->SetViewport(node.obj);
    return list;
}

ItemsList& MakeItemsList(ObjGen node, const ScrollList& list, UIObject& sample) {
    // The sample is only a pattern to copy, so it is hidden and does not show up as a row of its
    // own.
    sample.SetActive(false);
    ItemsList& items = node.AddComponent<ItemsList>();
    items.content = list.content.obj;
    items.contentScrollRect = list.scroll;
    items.sampleItem = &sample;
    return items;
}

ObjGen Row(ObjGen column, std::string name, float height) {
    // A flexible height of 0 keeps the row from taking a share of the column's spare space.
    return column(std::move(name)).ItemHeight(height).ItemFlexHeight(0);
}

}  // namespace steplog::ScreenLayout
