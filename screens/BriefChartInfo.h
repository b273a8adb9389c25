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
    Ref<Text> track = nullptr;
    Ref<Text> trackAndLevel = nullptr;
    Ref<Text> artist = nullptr;
    Ref<Text> levelLabel = nullptr;
    Ref<Text> BPM = nullptr;
    Ref<Text> mix = nullptr;
    Ref<Text> channel = nullptr;
    Ref<Text> briefNotes = nullptr;
    Ref<Text> levelEstimationLabel = nullptr;
    Ref<Text> levelSuggestionLabel = nullptr;
    Ref<Image> levelIcon = nullptr;
    Ref<Image> banner = nullptr;
    Ref<UIObject> levelEstimationItem = nullptr;
    Ref<UIObject> levelSuggestionItem = nullptr;
    Color estimationLowerColor{0.18f, 0.45f, 0.75f, 1};
    Color estimationHigherColor{0.82f, 0.33f, 0.23f, 1};
    std::vector<Ref<TrackLocationOnArcade>> trackLocations;

    void Setup(Chart& chart);

    // The block of the chart details (148 units high): banner and texts, then the arcade
    // locations in `locationSlots` chips.
    static BriefChartInfo& Build(ObjGen node, int locationSlots);
    static constexpr float kHeight = 148;
};

}  // namespace steplog
