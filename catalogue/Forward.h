#pragma once
// Forward declarations of the catalogue records and of the profile records they link to.

namespace steplog {

class Tracklist;
class Mix;
class Track;
struct TrackHeader;
class SharedChart;
class Chart;
class TracklistResources;
class TracklistPicture;
struct MixSelection;
struct TracklistLoadReport;

// The current profile's records; a catalogue record points at them while that profile is linked.
class TrackProfile;
class SharedChartProfile;
class ChartProfile;

}  // namespace steplog
