#pragma once
// Forward declarations of the selection types and of the records they read.

namespace steplog {

class Tracklist;
class Track;
class SharedChart;
class Chart;
class Profile;
class SharedChartProfile;
class ChartProfile;
class Result;
struct Tag;

class MixFilter;
class TrackFilter;
class ChartFilter;
class WorkoutFilter;
class AttitudeFilter;
class GoalFilter;
class SearchByNameTrackFilter;

}  // namespace steplog
