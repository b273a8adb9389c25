#pragma once
// Shapes shared by the screens and dialogs of the app.

#include <string>

#include "ui/GroupGen.h"
#include "ui/InputFieldGen.h"
#include "ui/ObjGen.h"
#include "ui/PopupPanelGen.h"

namespace steplog {

class UIObject;
class ScrollView;
class ItemsList;

namespace ScreenLayout {

// A main screen: the area under the top bar in the app background colour, a popup panel that only
// the app root closes (taps on its background do nothing). Made as the last child of `root`.
PopupPanelGen MainScreen(UIObject& root, std::string name);

// The content column of a main screen: the screen's width less the side margins, at most 640 units
// wide and centred, from 8 units under the top bar to the bottom.
ObjGen MainColumn(PopupPanelGen& screen);

// A dialog from the app's dialog template (dimmed background, white frame with a title, content
// below) of `height` units, centred, 16 units from the sides; made as the last child of `root`.
PopupPanelGen Dialog(UIObject& root, std::string name, std::string title, float height,
                     bool mayBeClosed = true);

// A sheet over the screen: the dimmed background and a white frame from `top` units under the top of
// the screen to its bottom, with rounded upper corners; `content` is its inner area. Taps on the
// dimmed part close it.
PopupPanelGen Sheet(UIObject& root, std::string name, float top);

// Gives a text field on a white dialog its light face, so that it reads as a field.
void TintField(InputFieldGen& field);

// A vertical scrolling area on `node`: the node clips and scrolls, `content` is a column of rows
// `spacing` apart that grows with them.
struct ScrollList {
    ScrollView* scroll = nullptr;
    VerticalGroupGen content;
};
ScrollList MakeScrollList(ObjGen node, float spacing);
// The items list on `node` that fills `list` with copies of `sample` (a hidden first row).
ItemsList& MakeItemsList(ObjGen node, const ScrollList& list, UIObject& sample);

// A row of a vertical group, exactly `height` high.
ObjGen Row(ObjGen column, std::string name, float height);

}  // namespace ScreenLayout
}  // namespace steplog
