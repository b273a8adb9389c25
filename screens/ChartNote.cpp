#include "screens/ChartNote.h"

#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "ui/Builders.h"

namespace steplog {

// Any kind other than Critical gets the warning colours. Border and icon share one colour, and
// both kinds set every part, so a reused row keeps nothing of its former note.
void ChartNote::Setup(const SharedChart::Note& note) {
    bool critical = note.kind == SharedChart::Note::Kind::Critical;
    if (background) background->SetColor(critical ? criticalFillColor : warningFillColor);
    if (border) border->SetColor(critical ? criticalBorderColor : warningBorderColor);
    if (icon) icon->SetColor(critical ? criticalBorderColor : warningBorderColor);
    if (description) description->SetText(note.text);
}

ChartNote& ChartNote::Build(ObjGen node) {
    ChartNote& note = node.AddComponent<ChartNote>();
    node.ItemHeight(32);
    // Background first and texts last, so that the fill doesn't cover them.
    node("background", Pos::Full()).MakeRoundedRectR(6).Get(note.background);
    node("border", Pos::Full()).MakeRoundedRectR(6).Border(1.5f).Get(note.border);
    node("icon", 4, Unset, 24, 0, 0).MakeLabel("bold.18").MiddleCenter().Text("!").Get(note.icon);
    node("description", 30, 8, Unset, 0, 0)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(AppStyle::kTextOnLight)
        .Get(note.description);
    return note;
}

}  // namespace steplog
