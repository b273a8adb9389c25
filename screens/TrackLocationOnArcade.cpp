/*
 * Both ways of setting the chip end in the three-argument Setup, which writes the texts first and
 * then decides whether the chip is active at all.
 */
#include "screens/TrackLocationOnArcade.h"

#include "platform/engine/Text.h"
#include "screens/AppText.h"
#include "selection/ArcadeTrackOrder.h"
#include "ui/Builders.h"

namespace steplog {

// An empty category or a place of 0 or below hides the chip. Place 12 of 40 reads "12 / 40" with
// only the 12 in white.
void TrackLocationOnArcade::Setup(const std::string& category, int place, int total) {
    if (categoryLabel) categoryLabel->SetText(category);
    if (placeLabel) placeLabel->SetText(AppText("<color=white>{0}</color> / {1}", place, total));
    // A track that is not in the folder has no place to show.
    Object().SetActive(!category.empty() && place > 0);
}

void TrackLocationOnArcade::Setup(const ArcadeLocation& location) {
    Setup(location.label, location.position, location.total);
}

TrackLocationOnArcade& TrackLocationOnArcade::Build(ObjGen node) {
    TrackLocationOnArcade& location = node.AddComponent<TrackLocationOnArcade>();
    node.MakeRoundedRectR(6).Color("#3A4250");
    // The category takes units 8 to 78, where the place's box starts.
    node("category", 8, Unset, 70, 0, 0)
        .MakeLabel("bold.14")
        .MiddleLeft()
        .Color("#C8D0DC")
        .Get(location.categoryLabel);
    node("place", 78, 8, Unset, 0, 0)
        .MakeLabel("normal.16")
        .MiddleRight()
        .Color("#B0B8C4")
        .Get(location.placeLabel);
    return location;
}

}  // namespace steplog
