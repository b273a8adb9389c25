#pragma once
// The mix and version the current profile plays, as the catalogue's derived values read it
// (current track header, arcade lock state, the charts that FindCharts lists).
//
// The catalogue does not know profiles: whoever owns the current profile installs a source that
// reports its mix filter. Without a source (or without a current profile) nothing is selected:
// mixT -1, version 0, online.

#include <functional>

namespace steplog {

struct MixSelection {
    int mixT = -1;            // index into Tracklist::MixIDs; -1 = no mix selected
    int mixVersionIndex = 0;  // position in that mix's versions
    bool isOffline = false;   // the player plays without the arcade's unlock state
};

using MixSelectionSource = std::function<MixSelection()>;

// Replaces the source (an empty function removes it); returns the previous one.
MixSelectionSource SetMixSelectionSource(MixSelectionSource source);
// The current profile's selection, or the empty selection when no source is installed.
MixSelection CurrentMixSelection();

}  // namespace steplog
