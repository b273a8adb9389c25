// steplog-cli results export | import | undo-import: every result of a profile as a table a
// spreadsheet reads, and the same table read back.
//
//   results export NAME [--csv|--json]   one row per result, oldest first
//   results import NAME FILE.csv         adds the rows not there yet; reports the counts
//   results undo-import NAME             takes back what the last import added
//
// Columns: date, mix, track, title, chart, mark, perfects, greats, goods, bads, misses, maxCombo,
// score, grade, conditions, notes. The date is "yyyy-MM-dd HH:mm" (every spreadsheet reads it as a
// date; import also takes "dd.MM.yy HH:mm"); a value not known is an empty cell. A text cell that
// a spreadsheet would run as a formula (beginning with = + - @ or a tab) gets a leading
// apostrophe, which import takes off again.
//
// An import is remembered in the data folder's "Imports" folder until it is taken back or the next
// import replaces it.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "apps/cli/ResultRows.h"
#include "catalogue/Chart.h"
#include "catalogue/Mix.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "profile/ChartProfile.h"
#include "profile/JSU.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"

namespace steplog::cli {
namespace {
namespace fs = std::filesystem;

// 64 MiB, the limit both for the CSV file and for the import record read back by undo-import. The
// message in RunImport repeats the number, so the two change together.
constexpr size_t kMaxImportBytes = 64u << 20;

// --- The table

std::vector<std::string> Columns() {
    // The one definition of the column order. RunExport must write its cells in this order, and
    // the position vector of RunImport and ReadRow is indexed by it.
    std::vector<std::string> columns = {"date", "mix", "track", "title", "chart", "mark"};
    for (const ValueName& v : kValueNames) columns.emplace_back(v.key);
    for (const char* c : {"grade", "conditions", "notes"}) columns.emplace_back(c);
    return columns;
}

std::string CsvDate(const DateTime& d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute);
    return buffer;
}

std::optional<DateTime> ParseIsoDate(std::string_view text) {
    // Also with "T" and seconds, as spreadsheets may write it back; results keep the minute.
    auto date = ParseIsoDateTime(text);
    if (date) date->second = 0;
    return date;
}

// Leading apostrophes are skipped so that the guard can be undone exactly. A stored text "'=x"
// also counts as a formula, goes out as "''=x" and comes back as "'=x"; without the skip it would
// go out unchanged and lose its own apostrophe on import.
bool StartsLikeAFormula(std::string_view text) {
    while (!text.empty() && text.front() == '\'') text.remove_prefix(1);
    return !text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                             text.front() == '@' || text.front() == '\t' || text.front() == '\r');
}

// A text cell as a spreadsheet should show it: no formula, quoted when it holds a separator, a
// quote, a line break or blanks at its ends.
std::string TextCell(std::string_view text) {
    // The guard is added before the quoting, so the apostrophe ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1" with the quotes around it. Inner quotes are doubled below, so a"b is
    // written as "a""b".
    std::string cell = StartsLikeAFormula(text) ? "'" + std::string(text) : std::string(text);
    bool quote = cell.find_first_of(",\"\r\n") != std::string::npos ||
                 (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) return cell;
    std::string out = "\"";
    for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// TextCell(text) added to `out`; the plain cell, most of them, without a text of its own.
void AppendTextCell(std::string& out, std::string_view text) {
    bool formula = StartsLikeAFormula(text);
    bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                 (!formula && !text.empty() && text.front() == ' ') || (!text.empty() && text.back() == ' ');
    if (!quote) {
        if (formula) out += '\'';
        out += text;
        return;
    }
    out += TextCell(text);
}

// Takes off one apostrophe at most, and only where TextCell would have put it. A text such as
// "'tis" is not followed by a formula character and keeps its apostrophe.
std::string FromTextCell(std::string text) {
    if (!text.empty() && text.front() == '\'' && StartsLikeAFormula(text)) text.erase(0, 1);
    return text;
}

// Rows of CSV (RFC 4180): quoted cells may hold separators, quotes and line breaks. Each row
// keeps the line it starts on. False with the reason on a quote left open.
struct CsvRow {
    // Where the row starts in the file. With line breaks inside quoted cells this differs from the
    // row's number, and error messages need the line an editor shows.
    size_t line;
    std::vector<std::string> cells;
};
bool ParseCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& error) {
    // Spreadsheets may put a UTF-8 byte order mark in front of the text; left in, it would become
    // part of the first column's name and that column would not be recognized.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        CsvRow row{line, {}};
        std::string cell;
        bool rowDone = false;
        // One round per cell. A comma goes round again even at the end of the text, so "a," gives
        // two cells, the second one empty; a line end or the end of the text closes the row.
        while (!rowDone) {
            cell.clear();
            // A quote opens a quoted cell only as the first character; later in an unquoted cell
            // it is ordinary text. Whatever follows the closing quote up to the next separator is
            // appended to the cell, so "ab"c reads as abc.
            if (i < text.size() && text[i] == '"') {
                size_t startLine = line;
                ++i;
                while (true) {
                    if (i >= text.size()) {
                        error = "line " + std::to_string(startLine) + ": a quoted cell is not closed";
                        return false;
                    }
                    // Two quotes in a row stand for one quote in the cell, and a single one ends
                    // the quoted part. The length test keeps the look-ahead inside the text when
                    // the quote is its last character.
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    cell += text[i++];
                }
            }
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
            row.cells.push_back(cell);
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            // Taking an optional CR and then an optional LF makes CRLF, LF and a lone CR each end
            // one row. Taken together, CRLF does not produce a blank row in between.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            rowDone = true;
        }
        // An empty line has one empty cell. It is left out but still counted in line, so later
        // rows keep their true line numbers. A row of commas only has several cells and is kept.
        bool blank = row.cells.size() == 1 && row.cells[0].empty();
        if (!blank) rows.push_back(std::move(row));
    }
    return true;
}

// Every result of the profile with its chart, oldest first (results of one minute in entry order).
std::vector<const Result*> AllResults(const Profile& profile) {
    // Each result's minute is worked out once and sorted beside it: a comparison that reads the
    // records and converts their dates grew worse than linearly with the profile.
    struct Keyed {
        int64_t minute;
        const Result* result;
    };
    std::vector<Keyed> keyed;
    for (const auto& track : profile.tracks())
        for (const auto& [id, shared] : track->sharedCharts)
            for (const auto& [mixT, chart] : shared->charts)
                for (const auto& result : chart->mixResults())
                    keyed.push_back({result->date().TotalMinutes(), result.get()});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.minute < b.minute; });
    std::vector<const Result*> results;
    results.reserve(keyed.size());
    for (const Keyed& k : keyed) results.push_back(k.result);
    return results;
}

int RunExport(const ParsedArgs& args) {
    if (args.Has("--csv") && args.Has("--json")) return UsageError("give --csv or --json, not both", args);
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    std::vector<const Result*> results = AllResults(*profile);
    if (args.Has("--json")) {
        Json list = Json::MakeArray();
        for (const Result* result : results) list.Push(ResultJson(*result));
        PrintJson(list);
        return 0;
    }
    std::string out;
    std::vector<std::string> columns = Columns();
    for (size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i];
    out += '\n';
    // Each row is added to the one text in place, without a text per cell.
    out.reserve(out.size() + results.size() * 96);
    for (const Result* result : results) {
        const Chart* chart = result->chart();
        const Track* track = chart ? chart->track() : nullptr;
        out += CsvDate(result->date());
        out += ',';
        if (chart) out += chart->mixID();
        out += ',';
        AppendTextCell(out, track ? std::string_view(track->ID) : std::string_view());
        out += ',';
        AppendTextCell(out, track ? std::string_view(track->title) : std::string_view());
        out += ',';
        AppendTextCell(out, chart ? std::string_view(chart->text) : std::string_view());
        out += ',';
        out += EnumName(result->mark());
        for (const ValueName& v : kValueNames) {
            out += ',';
            int value = result->values().array[static_cast<size_t>(v.index)];
            if (value >= 0) {
                char digits[16];
                out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
            }
        }
        out += ',';
        AppendTextCell(out, result->values().gradeText);
        out += ',';
        AppendTextCell(out, result->conditions());
        out += ',';
        AppendTextCell(out, result->notes());
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// --- Import

struct Row {
    size_t line;
    // Points into the catalogue and is not owned by the row. It is set in every row that ReadRow
    // returns.
    Chart* chart;
    DateTime date;
    ResultMark mark;
    ResultValues values;
    std::string conditions;
    std::string notes;
};

// One row read against the catalogue; the reason when it cannot be.
std::optional<Row> ReadRow(const CsvRow& csv, const std::vector<int>& at, size_t headerCells,
                           std::string& error) {
    if (csv.cells.size() > headerCells)
        return error =
                   std::to_string(csv.cells.size()) + " cells, the header has " + std::to_string(headerCells),
               std::nullopt;
    auto cell = [&](std::string_view column) -> std::string {
        std::vector<std::string> columns = Columns();
        size_t index =
            static_cast<size_t>(std::find(columns.begin(), columns.end(), column) - columns.begin());
        int position = at[index];
        return position >= 0 && static_cast<size_t>(position) < csv.cells.size()
                   ? csv.cells[static_cast<size_t>(position)]
                   : std::string();
    };
    Row row{csv.line,
            nullptr,
            {},
            ResultMark::Avg,
            {},
            FromTextCell(cell("conditions")),
            FromTextCell(cell("notes"))};
    std::string date = cell("date");
    auto parsed = ParseIsoDate(date);
    if (!parsed) parsed = ParseDateMinutes(date);
    if (!parsed)
        return error = "date \"" + date + "\" is neither yyyy-MM-dd HH:mm nor dd.MM.yy HH:mm", std::nullopt;
    // The profile keeps two-digit years: a year outside their window would come back as another.
    if (!FitsDateMinutes(*parsed))
        return error = "date \"" + date + "\" is outside the years a profile holds (" +
                       std::to_string(FirstDateMinutesYear()) + " to " +
                       std::to_string(LastDateMinutesYear()) + ")",
               std::nullopt;
    row.date = *parsed;
    std::string mix = cell("mix");
    int mixIndex = FindName(mix, ChartMixNames());
    if (mixIndex < 0) return error = "unknown mix \"" + mix + "\"", std::nullopt;
    int mixT = Tracklist::MixByID(ChartMixNames()[static_cast<size_t>(mixIndex)]);
    std::string trackID = FromTextCell(cell("track"));
    Tracklist& tracklist = Tracklist::Instance();
    Track* track = tracklist.FindTrack(trackID);
    if (!track) track = tracklist.FindTrackByAltID(trackID);
    if (!track) return error = "no track with ID \"" + trackID + "\"", std::nullopt;
    std::string chartText = FromTextCell(cell("chart"));
    row.chart = FindChartByText(*track, mixT, chartText);
    if (!row.chart)
        return error = "track \"" + track->ID + "\" has no chart \"" + chartText + "\" in " + mix,
               std::nullopt;
    std::string mark = cell("mark");
    if (!mark.empty()) {
        int markIndex = FindName(mark, {"Bad", "Avg", "Good"});
        if (markIndex < 0) return error = "mark \"" + mark + "\" is not Bad, Avg or Good", std::nullopt;
        row.mark = static_cast<ResultMark>(markIndex + static_cast<int>(ResultMark::Bad));
    }
    for (const ValueName& v : kValueNames) {
        std::string text = cell(v.key);
        if (text.empty()) continue;
        auto count = ParseCount(text);
        if (!count) return error = std::string(v.key) + " \"" + text + "\" is not a count", std::nullopt;
        row.values.array[static_cast<size_t>(v.index)] = *count;
    }
    row.values.gradeText = FromTextCell(cell("grade"));
    if (!ResultValues::IsValidGrade(row.values.gradeText))
        return error = "grade \"" + row.values.gradeText + "\" has blanks or control characters",
               std::nullopt;
    return row;
}

bool SameResult(const Result& result, const DateTime& date, const ResultValues& values) {
    return result.date().TotalMinutes() == date.TotalMinutes() && result.values().array == values.array &&
           result.values().gradeText == values.gradeText;
}

// There is one record per profile, named after it: for P1 it is P1.last-import.json in "Imports".
// The next import with new results overwrites it, which is why only the last one can be taken
// back.
fs::path ImportRecordPath(const Profile& profile) {
    return DataDirectory() / "Imports" / (profile.name() + ".last-import.json");
}

// What an import added, so that undo-import can take exactly that back.
Json ImportRecordEntry(const Result& result) {
    const Chart& chart = *result.chart();
    Json o = Json::MakeObject();
    o.Add("track", chart.track()->ID);
    o.Add("chart", result.chartProfile->SaveKey());
    o.Add("date", FormatDateMinutes(result.date()));
    o.Add("mark", EnumName(result.mark()));
    o.Add("values", result.values().JSaved());
    o.Add("conditions", JSU::Encode(result.conditions()));
    o.Add("notes", JSU::Encode(result.notes()));
    return o;
}

// Temporaries of this profile's import record that a killed import left; only imports write
// them, under the profile's lock, so none is being written now.
void RemoveLeftoverRecords(const fs::path& recordPath) {
    std::string prefix = recordPath.filename().string() + std::string(kTempFileMarker);
    std::error_code ec;
    for (fs::directory_iterator it(recordPath.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            RemoveFile(it->path());
    }
}

// Takes the lock of the profile of that name (in any letter case) when there is one; OpenProfile
// says why there is none. False (said) when another program holds it too long.
bool LockProfile(const std::string& name, std::optional<Profile::WriterLock>& lock) {
    if (!ProfilesFolderExists() || !CatalogueReadable()) return true;
    Profile* profile = Profiles::Instance().Find(name);
    if (!profile) profile = Profiles::Instance().FindAnyCase(name);
    if (!profile) return true;
    lock.emplace(*profile);
    if (lock->held()) return true;
    Fail("profile \"" + profile->name() + "\" is being written by another program; nothing written");
    return false;
}

int RunImport(const ParsedArgs& args) {
    const std::string& file = args.positional[1];
    if (!CheckProfileName(args.positional[0])) return 1;
    std::error_code ec;
    std::string readError;
    auto text = ReadInputFile(file, kMaxImportBytes, "a CSV file", readError);
    if (!text) return Fail(readError);

    // What the reasons below call the file: standard input by that name, not as "-".
    const std::string shown = file == "-" ? std::string("standard input") : "\"" + file + "\"";
    std::vector<CsvRow> csv;
    if (!CatalogueReadable()) return 1;
    std::string error;
    if (!ParseCsv(*text, csv, error)) return Fail(shown + " " + error + "; nothing imported");
    if (csv.empty()) return Fail(shown + " is empty; nothing imported");
    // Columns by their names in the first row, in any order; date, mix, track and chart needed.
    std::vector<std::string> columns = Columns();
    std::vector<int> at(columns.size(), -1);
    for (size_t i = 0; i < csv[0].cells.size(); ++i) {
        std::string name = csv[0].cells[i];
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        int index = FindName(name, columns);
        if (index < 0) {
            std::vector<std::string> nearest = NearestNames(name, columns);
            return Fail(shown + " line 1: unknown column \"" + name + "\"" +
                        (nearest.empty() ? "; the columns are " + JoinNames(columns, ", ")
                                         : "; did you mean " + JoinNames(nearest) + "?") +
                        "; nothing imported");
        }
        if (at[static_cast<size_t>(index)] >= 0)
            return Fail(shown + " line 1: column \"" + name + "\" twice; nothing imported");
        at[static_cast<size_t>(index)] = static_cast<int>(i);
    }
    for (const char* required : {"date", "mix", "track", "chart"})
        if (at[static_cast<size_t>(std::find(columns.begin(), columns.end(), required) - columns.begin())] <
            0)
            return Fail(shown + " has no column \"" + required + "\"; nothing imported");

    // Every row is checked before anything is added: an import is all or nothing.
    std::vector<Row> rows;
    std::string firstProblem;
    size_t problems = 0;
    for (size_t r = 1; r < csv.size(); ++r) {
        auto row = ReadRow(csv[r], at, csv[0].cells.size(), error);
        if (row) {
            rows.push_back(std::move(*row));
        } else if (problems++ == 0) {
            firstProblem = "line " + std::to_string(csv[r].line) + ": " + error;
        }
    }
    if (problems)
        return Fail(
            shown + " " + firstProblem +
            (problems > 1 ? " (and " + std::to_string(problems - 1) + " more rows with problems)" : "") +
            "; nothing imported");

    // The check for the rows already there and the adding happen under the profile's lock, from
    // the reading of its files to the save: imports of one file at once add its rows once.
    std::optional<Profile::WriterLock> lock;
    if (!LockProfile(args.positional[0], lock)) return 1;
    // Only the records of the rows' tracks are read: the check for the rows already there and
    // the patch need no others.
    std::vector<std::string> tracks;
    bool allTracks = false;
    for (const Row& row : rows) {
        if (row.chart->track())
            tracks.push_back(row.chart->track()->ID);
        else
            allTracks = true;
    }
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::Write, allTracks ? nullptr : &tracks);
    if (!profile) return 1;
    size_t there = 0;
    Json added = Json::MakeArray();
    std::vector<ChartProfile*> changed;
    for (Row& row : rows) {
        ChartProfile& record = profile->GetOrCreateProfile(*row.chart);
        bool present = std::any_of(record.mixResults().begin(), record.mixResults().end(),
                                   [&](const auto& r) { return SameResult(*r, row.date, row.values); });
        if (present) {
            ++there;
            continue;
        }
        auto result = std::make_unique<Result>(record);
        result->SetDate(row.date);
        result->SetMark(row.mark);
        result->SetValues(row.values);
        result->SetConditions(row.conditions);
        result->SetNotes(row.notes);
        added.Push(ImportRecordEntry(record.AddResult(std::move(result))));
        record.SetChangedResults(true);
    }
    std::string source = file == "-" ? "standard input" : fs::path(file).filename().string();
    auto report = [&](size_t imported) {
        Json o = Json::MakeObject();
        o.Add("profile", JsonText(profile->name()));
        o.Add("file", JsonText(file == "-" ? "-" : fs::absolute(file, ec).string()));
        o.Add("imported", static_cast<long long>(imported));
        o.Add("alreadyThere", static_cast<long long>(there));
        PrintJson(o);
    };
    if (added.empty()) {
        if (args.Has("--json"))
            report(0);
        else
            std::printf("Imported 0 results from %s (%zu already there); nothing saved\n",
                        OneLine(source).c_str(), there);
        return 0;
    }
    // The record of the import is written first: a save that fails then takes it back again.
    Json record = Json::MakeObject();
    record.Add("profile", profile->name());
    record.Add("file", JSU::Encode(file == "-" ? std::string("-") : fs::absolute(file, ec).string()));
    record.Add("date", FormatDateMinutes(DateTime::Now()));
    record.Add("results", added);
    fs::path recordPath = ImportRecordPath(*profile);
    RemoveLeftoverRecords(recordPath);
    if (!EnsureDirectory(recordPath.parent_path()) || !WriteFileAtomic(recordPath, WriteJson(record) + "\n"))
        return Fail("cannot write " + recordPath.string() + "; nothing imported");
    if (!profile->SaveChanges()) {
        RemoveFile(recordPath);
        return Fail("cannot save profile \"" + profile->name() + "\"" + SaveProblemText() +
                    "; nothing imported");
    }
    if (args.Has("--json"))
        report(added.size());
    else
        std::printf("Imported %s from %s (%zu already there); results undo-import %s takes them back\n",
                    Plural(static_cast<long long>(added.size()), "result").c_str(), OneLine(source).c_str(),
                    there, profile->name().c_str());
    return 0;
}

int RunUndoImport(const ParsedArgs& args) {
    const std::string& name = args.positional[0];
    if (!CheckProfileName(name)) return 1;
    if (!ProfilesFolderExists()) return Fail("no profile named \"" + name + "\"");
    const Profile* known = Profiles::Instance().FindAnyCase(name);
    if (!known) return Fail("no profile named \"" + name + "\"");
    fs::path recordPath = ImportRecordPath(*known);
    if (!FileExists(recordPath)) return Fail("no import into \"" + known->name() + "\" to take back");
    // What the import added is taken back under the lock that it was added under.
    std::optional<Profile::WriterLock> lock;
    if (!LockProfile(name, lock)) return 1;
    auto text = ReadFile(recordPath, kMaxImportBytes);
    if (!text && !FileExists(recordPath))
        return Fail("no import into \"" + known->name() + "\" to take back");
    auto record = text ? ReadJson(*text) : JsonReadResult{};
    if (!record || !(*record.value)["results"].IsArray())
        return Fail(recordPath.string() + " cannot be read");

    std::vector<std::string> tracks;
    for (const Json& entry : (*record.value)["results"].Items()) tracks.push_back(entry["track"].AsString());
    Profile* profile = OpenProfile(name, ProfileAccess::Write, &tracks);
    if (!profile) return 1;
    size_t removed = 0, gone = 0;
    for (const Json& entry : (*record.value)["results"].Items()) {
        TrackProfile* track = profile->FindTrackProfile(entry["track"].AsString());
        Chart* chart = track ? track->FindChartByKey(entry["chart"].AsString()) : nullptr;
        ChartProfile* chartProfile = chart ? chart->mixProfile : nullptr;
        auto date = ParseDateMinutes(entry["date"].AsString());
        const Result* match = nullptr;
        if (chartProfile && date) {
            ResultValues values(entry["values"].AsString());
            std::string conditions = JSU::Decode(entry["conditions"].AsString());
            std::string notes = JSU::Decode(entry["notes"].AsString());
            for (const auto& r : chartProfile->mixResults())
                if (SameResult(*r, *date, values) && EnumName(r->mark()) == entry["mark"].AsString() &&
                    r->conditions() == conditions && r->notes() == notes) {
                    match = r.get();
                    break;
                }
        }
        if (!match) {
            ++gone;
            continue;
        }
        chartProfile->RemoveResult(*match);
        chartProfile->SetChangedResults(true);
        ++removed;
    }
    if (removed > 0 && !profile->SaveChanges())
        return Fail("cannot save profile \"" + profile->name() + "\"" + SaveProblemText() +
                    "; nothing taken back");
    RemoveFile(recordPath);
    const std::string importDate = (*record.value)["date"].AsString();
    if (args.Has("--json")) {
        auto date = ParseDateMinutes(importDate);
        Json o = Json::MakeObject();
        o.Add("profile", JsonText(profile->name()));
        o.Add("importDate", date ? IsoDate(*date) : std::string());
        o.Add("removed", static_cast<long long>(removed));
        o.Add("gone", static_cast<long long>(gone));
        PrintJson(o);
        return 0;
    }
    std::printf("Took back %s of the import of %s", Plural(static_cast<long long>(removed), "result").c_str(),
                importDate.c_str());
    if (gone) std::printf(" (%zu no longer there)", gone);
    std::printf("\n");
    return 0;
}

const Registration kExport({
    .words = {"results", "export"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--csv", .kind = Value::Flag, .help = "CSV, the default"},
                {.name = "--json", .kind = Value::Flag, .help = "an array of objects with the same members"}},
    .run = &RunExport,
    .summary = "every result of a profile, oldest first, as CSV or JSON",
    .help = "  The columns: date, mix, track, title, chart, mark, perfects, greats, goods, bads,\n"
            "  misses, maxCombo, score, grade, conditions, notes; dates as yyyy-MM-dd HH:mm, a\n"
            "  value not known empty. In JSON dates are ISO 8601 (2019-03-05T14:09) and a value\n"
            "  not known is -1.",
    .examples = {"steplog-cli results export P1 > results.csv"},
});
const Registration kImport({
    .words = {"results", "import"},
    .args = {{"NAME", Complete::Profile}, {"FILE", Complete::File}},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "the counts as {\"profile\", \"file\", \"imported\", \"alreadyThere\"}"}},
    .run = &RunImport,
    .summary = "adds the rows of a CSV file (- = standard input) that are not there yet",
    .help = "  The columns of results export, in any order; date, mix, track and chart needed. A\n"
            "  result of the same chart, minute and values counts as there. Any row that cannot\n"
            "  be read refuses the whole file.",
    .examples = {"steplog-cli results import P1 results.csv"},
    .effect = Effect::Writes,
});
const Registration kUndo({
    .words = {"results", "undo-import"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "the counts as {\"profile\", \"importDate\", \"removed\", \"gone\"}"}},
    .run = &RunUndoImport,
    .summary = "takes back the results the last import added (those still there)",
    .examples = {"steplog-cli results undo-import P1"},
    .effect = Effect::Writes,
});

}  // namespace
}  // namespace steplog::cli
