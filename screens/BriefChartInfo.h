#pragma once
// BriefChartInfo: the identity block of a chart in the chart details and the notes editing panel:
// banner, title, artist, level icon and level text (with the player's estimate), tempo, first mix,
// channel, short notes and where the track sits on the arcade machine. Every member is optional;
// a missing one is skipped.

#include <vector>

#include "platform/base/Color.h"
#include "platform/engine/Component.h"

namespace steplog {

class Text;
class Image;
class Chart;
class UIObject;
class ObjGen;
class TrackLocationOnArcade;

class BriefChartInfo : public Component {
    STEPLOG_COMPONENT(BriefChartInfo)
public:
    Text* track = nullptr;
    Text* trackAndLevel = nullptr;
    Text* artist = nullptr;
    Text* levelLabel = nullptr;
    Text* BPM = nullptr;
    Text* mix = nullptr;
    Text* channel = nullptr;
    Text* briefNotes = nullptr;
    Text* levelEstimationLabel = nullptr;
    Text* levelSuggestionLabel = nullptr;
    Image* levelIcon = nullptr;
    Image* banner = nullptr;
    UIObject* levelEstimationItem = nullptr;
    UIObject* levelSuggestionItem = nullptr;
    Color estimationLowerColor{0.18f, 0.45f, 0.75f, 1};
    Color estimationHigherColor{0.82f, 0.33f, 0.23f, 1};
    std::vector<TrackLocationOnArcade*> trackLocations;

    void Setup(Chart& chart);

    // The block of the chart details (148 units high): banner and texts, then the arcade
    // locations in `locationSlots` chips.
    static BriefChartInfo& Build(ObjGen node, int locationSlots);
    static constexpr float kHeight = 148;

    void RemapReferences(const CloneMap& map) override;
};

}  // namespace steplog
