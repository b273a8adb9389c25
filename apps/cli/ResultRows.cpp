/*
 * Converts the values of a score result between the command line's forms and ResultValues, and
 * finds the catalogue chart a typed text means. Values come in as one line of space-separated
 * fields or as an object of recognize --json, and go out as a result's JSON object or a one-line
 * confirmation. The JSON side goes through one table pairing keys with array indexes, so reading,
 * the unsure list and writing use the same keys. The parsers hand their reason back through
 * `error`; the chart search that starts from a track ID reports through Fail and returns null.
 */
#include "apps/cli/ResultRows.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "profile/ChartProfile.h"
#include "profile/Enums.h"
#include "profile/Result.h"

namespace steplog::cli {

// Each row carries its own array index, so rows may stand in another order than the array. The row
// order is the order of the values in ResultJson and of the names UnsureValues returns.
const std::array<ValueName, ResultValues::VALUES_COUNT> kValueNames = {{
    {ResultValues::PERFECTS, "perfects", "--perfects", "the perfects"},
    {ResultValues::GREATS, "greats", "--greats", "the greats"},
    {ResultValues::GOODS, "goods", "--goods", "the goods"},
    {ResultValues::BADS, "bads", "--bads", "the bads"},
    {ResultValues::MISSES, "misses", "--misses", "the misses"},
    {ResultValues::MAX_COMBO, "maxCombo", "--max-combo", "the max combo"},
    {ResultValues::SCORE, "score", "--score", "the score"},
}};

namespace {

// The field names of the values text, in its order (score first).
constexpr std::array<std::string_view, ResultValues::VALUES_COUNT> kTextOrder = {
    "score", "max combo", "misses", "bads", "goods", "greats", "perfects"};

}  // namespace

// Takes plain decimal digits only. The sign test is needed because from_chars would accept "-5".
// Blanks are refused too, since from_chars skips none.
std::optional<int> ParseCount(std::string_view text) {
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests matter: "12a" parses as 12 but stops before the "a", and 2147483648 sets an
    // out-of-range error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits at every single space, so two spaces in a row leave an empty field that keeps its place:
// "950000  3" sets the score to 950000, leaves the max combo at its default and sets the misses to
// 3. Fields missing at the end are left at their defaults as well, and an empty text is one empty
// field, which is accepted.
std::optional<ResultValues> ParseValuesText(std::string_view text, std::string& error) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        fields.push_back(
            text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    // The one field beyond the counts is the grade. This bound also means a grade can't contain a
    // space.
    if (fields.size() > ResultValues::VALUES_COUNT + 1) {
        error = "the values text has " + std::to_string(fields.size()) +
                " fields; it holds at most 8: score, max combo, misses, bads, goods, greats, perfects, grade";
        return std::nullopt;
    }
    ResultValues values;
    for (size_t i = 0; i < fields.size() && i < ResultValues::VALUES_COUNT; ++i) {
        if (fields[i].empty()) continue;  // not known
        auto count = ParseCount(fields[i]);
        if (!count) {
            error = "field " + std::to_string(i + 1) + " of the values text (" + std::string(kTextOrder[i]) +
                    ") is not a count: \"" + std::string(fields[i]) + "\"";
            return std::nullopt;
        }
        // The field position is used directly as the array index, so the text's order has to stay
        // the index order of ResultValues, score at 0 to perfects at 6.
        values.array[i] = *count;
    }
    // The grade is known by its position alone: seven spaces followed by "A" give a grade and no
    // counts.
    if (fields.size() > ResultValues::VALUES_COUNT) {
        std::string_view grade = fields[ResultValues::VALUES_COUNT];
        if (!ResultValues::IsValidGrade(grade)) {
            error = "the grade of the values text has a control character";
            return std::nullopt;
        }
        values.gradeText = std::string(grade);
    }
    return values;
}

std::optional<ResultValues> ValuesFromRecognition(const Json& object, std::string& error) {
    if (!object.IsObject()) {
        error = "not an object of recognize --json";
        return std::nullopt;
    }
    // Tested before the values, because recognize writes only "file" and "error" for a photo it
    // could not read; the reason then reaches the user instead of "no values in it".
    if (const Json* failed = object.Find("error")) {
        const Json* file = object.Find("file");
        error = "the photo " + (file && file->IsString() ? "\"" + file->AsString() + "\" " : std::string()) +
                "was not read: " + (failed->IsString() ? failed->AsString() : std::string("error"));
        return std::nullopt;
    }
    ResultValues values;
    bool any = false;
    for (const ValueName& v : kValueNames) {
        const Json* member = object.Find(v.key);
        if (!member) continue;
        // Set for a member that is present, even at -1, so an object whose seven values were all
        // not read is still accepted.
        any = true;
        double number = member->AsDouble(-2);
        // The range is checked before the cast to int, which is undefined for a double that
        // doesn't fit. 12.5 fails the trunc comparison, and so does NaN, as it equals nothing.
        if (!member->IsNumber() || number != std::trunc(number) || number < -1 || number > 2147483647) {
            error = "\"" + std::string(v.key) + "\" is not a count";
            return std::nullopt;
        }
        values.array[static_cast<size_t>(v.index)] = static_cast<int>(number);  // -1: not read
    }
    // The grade is optional: recognize writes none, and one that is not a string is passed over.
    if (const Json* grade = object.Find("grade"); grade && grade->IsString()) {
        if (!ResultValues::IsValidGrade(grade->AsString())) {
            error = "\"grade\" has blanks or control characters";
            return std::nullopt;
        }
        values.gradeText = grade->AsString();
    }
    if (!any) {
        error = "no values in it (\"perfects\" ... \"score\")";
        return std::nullopt;
    }
    return values;
}

// Joins two signs of doubt: a name listed in "doubtful" and a negative value, which counts even
// when it is not listed. Walking the table instead of the list drops unknown names and repeats. A
// key missing from the object is unsure only if it is listed.
std::vector<std::string> UnsureValues(const Json& object) {
    std::vector<std::string> listed;
    if (const Json* doubtful = object.Find("doubtful"); doubtful && doubtful->IsArray())
        for (const Json& name : doubtful->Items())
            if (name.IsString()) listed.push_back(name.AsString());
    std::vector<std::string> unsure;
    for (const ValueName& v : kValueNames) {
        const Json* member = object.Find(v.key);
        bool notRead = member && member->IsNumber() && member->AsDouble(0) < 0;
        if (notRead || std::find(listed.begin(), listed.end(), v.key) != listed.end())
            unsure.emplace_back(v.key);
    }
    return unsure;
}

// The keys are the same for every result: without a chart or track the texts are empty instead of
// left out.
Json ResultJson(const Result& result) {
    Json o = Json::MakeObject();
    const Chart* chart = result.chart();
    const Track* track = chart ? chart->track() : nullptr;
    o.Add("date", IsoDate(result.date()));
    o.Add("mix", chart ? std::string(chart->mixID()) : std::string());
    o.Add("track", track ? track->ID : std::string());
    o.Add("title", track ? track->title : std::string());
    o.Add("chart", chart ? chart->text : std::string());
    o.Add("mark", EnumName(result.mark()));
    for (const ValueName& v : kValueNames)
        o.Add(std::string(v.key), result.values().array[static_cast<size_t>(v.index)]);
    o.Add("grade", JsonText(result.values().gradeText));
    o.Add("conditions", JsonText(result.conditions()));
    o.Add("notes", JsonText(result.notes()));
    return o;
}

std::string AddedLine(const Result& result) {
    const Chart* chart = result.chart();
    const Track* track = chart ? chart->track() : nullptr;
    std::string line = "Added " + std::string(EnumName(result.mark())) + ": ";
    if (track) line += OneLine(track->title) + " ";
    if (chart) line += OneLine(chart->text) + " (" + std::string(chart->mixID()) + ") ";
    return line + FormatDateMinutes(result.date());
}

// An exact match wins; otherwise ASCII letter case is ignored, so "s10" finds "S10" if no other
// chart matches that way. The pointer returned refers to the track's own chart, not a copy. `mixT`
// indexes MixIDs unchecked, so it must be a valid mix.
Chart* FindChartByText(Track& track, int mixT, std::string_view text) {
    auto* charts = track.ChartsInMix(mixT);
    if (!charts) return nullptr;
    if (Chart* exact = track.FindChart(Tracklist::MixIDs[static_cast<size_t>(mixT)], text)) return exact;
    Chart* found = nullptr;
    for (Chart& chart : *charts) {
        if (chart.text.size() != text.size()) continue;
        bool same = true;
        // tolower is undefined for negative values other than EOF, which a plain char above 0x7f
        // can be, hence the casts.
        for (size_t i = 0; i < text.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(chart.text[i])) ==
                   std::tolower(static_cast<unsigned char>(text[i]));
        if (!same) continue;
        if (found) return nullptr;  // two charts differ only in letter case: the case decides
        found = &chart;
    }
    return found;
}

Chart* MatchChart(std::string_view trackID, int mixT, std::string_view text) {
    Track* track = MatchTrack(trackID);
    // No message is added here for a track that was not found.
    if (!track) return nullptr;
    std::string_view mixID = Tracklist::MixIDs[static_cast<size_t>(mixT)];
    auto* charts = track->ChartsInMix(mixT);
    if (!charts || charts->empty()) {
        Fail("track \"" + track->ID + "\" has no charts in " + std::string(mixID) + "; catalogue charts " +
             track->ID + " lists them");
        return nullptr;
    }
    // Null also covers a text that fits two charts but for letter case; the list printed below
    // then shows the exact spellings to choose from.
    if (Chart* found = FindChartByText(*track, mixT, text)) return found;
    std::vector<std::string> texts;
    for (const Chart& chart : *charts) texts.push_back(chart.text);
    std::string reason =
        "track \"" + track->ID + "\" has no chart \"" + std::string(text) + "\" in " + std::string(mixID);
    Fail(reason + "; it has " + JoinNames(texts, ", "));
    return nullptr;
}

}  // namespace steplog::cli
