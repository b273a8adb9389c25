#pragma once
// Results as the command line reads and writes them: the seven values by name, the values text,
// one result as a JSON object or a table row, and the line that says what was added.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "profile/ResultValues.h"

namespace steplog {
class Result;
class Chart;
class Track;
}  // namespace steplog

namespace steplog::cli {

struct ValueName {
    int index;                // ResultValues::PERFECTS ...
    std::string_view key;     // "perfects": JSON member and table column
    std::string_view option;  // "--perfects"
    std::string_view help;    // "the perfects"
};
// In the order of the arcade's result screen: perfects, greats, goods, bads, misses, max combo,
// score.
extern const std::array<ValueName, ResultValues::VALUES_COUNT> kValueNames;

// A count as typed: a decimal integer from 0 to 2147483647.
std::optional<int> ParseCount(std::string_view text);
// The values text: score, max combo, misses, bads, goods, greats, perfects and grade, separated
// by single spaces, as the profile stores it; an empty field is a value not known, missing fields
// at the end too. Nothing (with the reason) for a field that is not a count or more than eight.
std::optional<ResultValues> ParseValuesText(std::string_view text, std::string& error);
// The values of one object of "recognize --json": the seven members (-1 = not read), "grade"
// when present; other members are not used. Nothing (with the reason) when the object says the
// photo could not be read ("error") or a member is not a count.
std::optional<ResultValues> ValuesFromRecognition(const Json& object, std::string& error);
// The keys of the values that such an object lists as "doubtful" or gives as -1 (not read), in
// the order of kValueNames.
std::vector<std::string> UnsureValues(const Json& object);

// {"date", "mix", "track", "title", "chart", "mark", the seven values (-1 = not known), "grade",
//  "conditions", "notes"}: a result as stored.
Json ResultJson(const Result& result);
// "Added Good: Alpha S-18 (XX) 05.03.19 14:09"
std::string AddedLine(const Result& result);

// The exact chart of the track in the mix, else the only one equal without regard to letter
// case; null after a reason that lists the track's charts there.
Chart* MatchChart(std::string_view trackID, int mixT, std::string_view text);
// The same without a reason; null when the track has no such chart in the mix.
Chart* FindChartByText(Track& track, int mixT, std::string_view text);

}  // namespace steplog::cli
