#pragma once
// Forward declarations of the profile records and the catalogue types they point at.

namespace steplog {

class Tracklist;
class Track;
class SharedChart;
class Chart;

class Profile;
class Profiles;
class TrackProfile;
class SharedChartProfile;
class ChartProfile;
class Result;
class ResultValues;
struct Tag;
struct SaveEntry;
class JSU;
class GZip;

class MixFilter;
class WorkoutFilter;
class GoalFilter;
class AttitudeFilter;
class SearchByNameTrackFilter;

}  // namespace steplog
