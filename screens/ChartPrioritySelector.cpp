#include "screens/ChartPrioritySelector.h"

#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "ui/Builders.h"

namespace steplog {

ChartPriority ChartPrioritySelector::PriorityOf(const std::string& value) {
    return EnumFromName<ChartPriority>(value).value_or(ChartPriority::Default);
}

void ChartPrioritySelector::SwitchTo(ChartPriority priority) {
    if (toggle) toggle->SwitchTo(std::string(EnumName(priority)));
    // Repaints directly as well, so the glyphs are right even without a switcher or when the
    // switch raises no toggle-on event.
    OnPriorityChanged(priority);
}

void ChartPrioritySelector::OnPriorityChanged(ChartPriority priority) {
    int p = static_cast<int>(priority);
    for (size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i]) continue;
        Color c = stars[i]->GetColor();
        // Star i is lit up to the priority's number: Default (0) lights star 0 alone, P2 (2)
        // lights stars 0 to 2.
        c.a = static_cast<int>(i) <= p ? 1.0f : 0.25f;
        stars[i]->SetColor(c);
    }
    if (banIcon) {
        Color c = banIcon->GetColor();
        c.a = priority == ChartPriority::Ban ? 1.0f : 0.25f;
        banIcon->SetColor(c);
    }
}

ChartPrioritySelector& ChartPrioritySelector::Build(ObjGen node) {
    ChartPrioritySelector& selector = node.AddComponent<ChartPrioritySelector>();
    node.MakeHorizontalGroup(true, true, true, true).Spacing(AppStyle::kGap);
    ToggleSwitcherGroupGen group = node.MakeToggleSwitcherGroup(true);
    selector.toggle = group.toggleSwitcherGroupC;
    const char* captions[] = {"ban", "default", "P1", "P2", "P3", "P4"};
    for (int i = 0; i < 6; ++i) {
        // The enum's names must run in the order of the captions, because the index also picks the
        // glyph: 0 is the ban icon, 1 to 5 go to stars[0] to stars[4].
        std::string tag(EnumNames<ChartPriority>::names[static_cast<size_t>(i)]);
        group.Add(tag, [&](ToggleItemGen& item) {
            item.background.Free(i == 0 ? 6 : 2, i == 5 ? 6 : 2, i == 0 ? 6 : 2, i == 5 ? 6 : 2);
            item.checkmark.Free(i == 0 ? 6 : 2, i == 5 ? 6 : 2, i == 0 ? 6 : 2, i == 5 ? 6 : 2);
            item.background.Color("#EEF1F5");
            Text* glyph = nullptr;
            item("glyph", 0, 0, Unset, 1, Unset, 28)
                .MakeLabel("normal.22")
                .MiddleCenter()
                .Text(i == 0 ? "\u2298" : "\u2605")
                .Color(i == 0 ? "#C0390E" : "#B07A00")
                .Get(glyph);
            item("caption", 0, 0, Unset, Unset, 1, 14)
                .MakeLabel("normal.12")
                .MiddleCenter()
                .Text(captions[i])
                .Color(AppStyle::kSecondaryOnLight);
            if (i == 0)
                selector.banIcon = glyph;
            else
                selector.stars[static_cast<size_t>(i - 1)] = glyph;
        });
    }
    ChartPrioritySelector* self = &selector;
    selector.toggle->onToggleOn.AddListener(
        [self](const std::string& v) { self->OnPriorityChanged(PriorityOf(v)); });
    return selector;
}

}  // namespace steplog
