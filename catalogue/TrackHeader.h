#pragma once
// Values of a track that may change from one mix or version to the next. A track's first header
// (the base) applies from the first mix on; each later one from its mix and version on.

#include <string>

#include "catalogue/MixSelection.h"

namespace steplog {

struct TrackHeader {
    int mixT = 0;             // first mix this header applies to
    int mixVersionIndex = 0;  // first version of that mix it applies to
    std::string region;       // region label in that mix; "" = none
    int channelT = -1;        // index into Tracklist::TrackChannels; -1 = unknown
    std::string bannerName;   // file name stem of the banner picture

    // The header's mix is before the selected one, or is it and the version is not after the
    // selected version.
    bool MatchesMixFilter(const MixSelection& selection) const {
        return mixT < selection.mixT ||
               (mixT == selection.mixT && mixVersionIndex <= selection.mixVersionIndex);
    }
    bool matchesMixFilter() const { return MatchesMixFilter(CurrentMixSelection()); }
};

}  // namespace steplog
