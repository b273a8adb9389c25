// steplog-cli profile create | list | export | restore-generation, and result add.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "apps/cli/ResultRows.h"
#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/StrictJson.h"
#include "profile/ChartRecordSnapshot.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

namespace steplog::cli {
namespace {

// Creates, lists, exports and restores profiles, and appends a played result to one. Handlers
// share a pattern: parse the line and return 2 if it is malformed, check names, do the work and
// print to stdout, or return 1 after a reason. Listing and exporting only read. Adding a result is
// the long path: values from a text or a recognized photo are merged with those given by name, the
// catalogue finds the chart, and only then is the profile opened, the result appended and the
// record saved. Its order of checks matters, because stdin can be consumed once and opening for
// writing may write files.
constexpr const char* kCreateUsage = "profile create NAME";
constexpr const char* kListUsage = "profile list [--json]";
constexpr const char* kExportUsage = "profile export NAME [--strict]";
constexpr const char* kResultUsage =
    "result add NAME --mix MIX --track TRACK_ID --chart CHART_TEXT --mark Bad|Avg|Good "
    "[--values \"VALUES_TEXT\" | --from-json FILE|-] [--perfects N] [--greats N] [--goods N] [--bads N] "
    "[--misses N] [--max-combo N] [--score N] [--grade G] [--date \"dd.MM.yy HH:mm\"] [--conditions TEXT] "
    "[--notes TEXT] [--json]";

int RunCreate(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, {}, 1, kCreateUsage);
    if (!parsed) return 2;
    const std::string& name = parsed->positional[0];
    if (!CheckProfileName(name)) return 1;
    Profiles& profiles = Profiles::Instance();
    // NewProfileNameProblem returns the reason as text; an empty text means the name can be used.
    if (std::string problem = profiles.NewProfileNameProblem(name); !problem.empty()) return Fail(problem);
    Profile* profile = profiles.CreateNewProfile(name);
    if (!profile) return Fail("cannot save the new profile \"" + name + "\"");
    // The same NAME<TAB>stamp line as profile list prints, so a script can read both alike.
    std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunList(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, {{"--json", false}}, 0, kListUsage);
    if (!parsed) return 2;
    // Listing only reads: a data folder without profiles (or a mistyped one) is not created.
    std::vector<Profile*> list;
    // Without the folder Profiles::Instance() is not called here and the list stays empty: no
    // lines, or an empty array with --json, and still exit code 0.
    if (ProfilesFolderExists()) list = Profiles::Instance().GetSortedList();
    if (parsed->Has("--json")) {
        Json out = Json::MakeArray();
        for (const Profile* profile : list) {
            Json o = Json::MakeObject();
            o.Add("name", JsonText(profile->name()));
            o.Add("lastSaveStamp", profile->lastSaveStamp);
            out.Push(std::move(o));
        }
        PrintJson(out);
        return 0;
    }
    for (const Profile* profile : list)
        std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunExport(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, {{"--strict", false}}, 1, kExportUsage);
    if (!parsed) return 2;
    // Exporting only reads: no merged full file is written and no generation is rotated away.
    Profile* profile = OpenProfile(parsed->positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    // The profile is written as one full document, its patch already included, so the reader needs
    // no second file.
    Json document = profile->JSaved(true);
    std::string text =
        parsed->Has("--strict") ? WriteStrictJson(document) : WriteJson(document, JsonStyle::Indented);
    text += '\n';
    // fwrite is given the length, so neither a zero byte nor a percent sign in the text can
    // disturb the output.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// The text of FILE, or of stdin for "-"; at most 1 MiB (one object of recognize is a few lines).
std::optional<std::string> ReadInput(const std::string& file, std::string& error) {
    // 1 << 20 is 1,048,576 bytes. An input of exactly that size still passes, as the test below is
    // for more.
    constexpr size_t kLimit = 1 << 20;
    std::string text;
    std::istream* in = &std::cin;
    // Declared outside the if because in may point to it until the reading loop is done.
    std::ifstream stream;
    if (file != "-") {
        // With an error_code the folder test does not throw. If the test itself fails it gives
        // false, and the open below reports the problem.
        std::error_code ec;
        // On some platforms a folder can be opened as a stream and only the reading fails, so it
        // is caught here with a reason of its own.
        if (std::filesystem::is_directory(file, ec)) {
            error = "\"" + file + "\" is a folder, not an object of recognize --json";
            return std::nullopt;
        }
        stream.open(file, std::ios::binary);
        if (!stream) {
            error = "cannot read \"" + file + "\"";
            return std::nullopt;
        }
        in = &stream;
    }
    char buffer[8192];
    // The last block is usually short: read then fails although gcount is above 0, and those bytes
    // must still be kept. For 10000 bytes the rounds bring 8192, then 1808, then 0, which ends the
    // loop.
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in->gcount()));
        // Tested after each block, so an endless stdin is stopped at most one buffer past the
        // limit.
        if (text.size() > kLimit) {
            error = (file == "-" ? std::string("stdin") : "\"" + file + "\"") +
                    " holds more than 1 MiB; give one object of recognize --json";
            return std::nullopt;
        }
    }
    return text;
}

// The values from --from-json: one object of "recognize --json". Nothing after a reason.
std::optional<ResultValues> ValuesFromJsonInput(const std::string& file) {
    std::string error;
    auto text = ReadInput(file, error);
    // The comma prints the reason through Fail, drops its exit code and returns nothing; the
    // caller turns that into 1.
    if (!text) return Fail(error), std::nullopt;
    std::string source = file == "-" ? "stdin" : "\"" + file + "\"";
    auto parsed = ReadJson(*text);
    if (!parsed) {
        size_t lines = 0;
        // Counts line breaks that have text after them, so the one ending the input is not
        // counted: "{}\n" gives 0 and "{}\n{}\n" gives 1.
        for (size_t at = 0; (at = text->find('\n', at)) != std::string::npos && at + 1 < text->size(); ++at)
            ++lines;
        // Looks for an opening brace after the first closing one. In "{}\n{}\n" they are at 3 and
        // 1, so the hint about several photos is given. If there is no closing brace, the inner
        // find returns npos and the outer one finds nothing.
        if (lines > 0 && text->find('{', text->find('}')) != std::string::npos)
            return Fail(source + " holds more than one object; give recognize --json one photo at a time"),
                   std::nullopt;
        return Fail(source + " is not JSON: " + parsed.error), std::nullopt;
    }
    auto values = ValuesFromRecognition(*parsed.value, error);
    if (!values) return Fail(source + ": " + error), std::nullopt;
    return values;
}

int RunResultAdd(const std::vector<std::string>& args) {
    std::vector<OptionSpec> specs = {{"--mix"},       {"--track"}, {"--chart"},      {"--mark"},
                                     {"--values"},    {"--date"},  {"--conditions"}, {"--notes"},
                                     {"--from-json"}, {"--grade"}, {"--json", false}};
    // One option per entry of kValueNames, the same table the loops below read the values with, so
    // a new entry is parsed and stored without further changes here.
    for (const ValueName& v : kValueNames) specs.push_back({v.option});
    auto parsed = ParseArgs(args, specs, 1, kResultUsage);
    if (!parsed) return 2;
    // The catalogue checks below dereference Get for these four without testing for null, so they
    // rely on this loop.
    for (const char* required : {"--mix", "--track", "--chart", "--mark"})
        if (!parsed->Has(required)) return UsageError(std::string(required) + " is required", kResultUsage);
    if (parsed->Has("--values") && parsed->Has("--from-json"))
        return UsageError("give --values or --from-json, not both", kResultUsage);
    const std::string& name = parsed->positional[0];
    if (!CheckProfileName(name)) return 1;

    // The values: the text or the recognized photo, then the values given by name over them.
    ResultValues values;
    if (const std::string* text = parsed->Get("--values")) {
        std::string error;
        auto read = ParseValuesText(*text, error);
        if (!read) return UsageError(error, kResultUsage);
        values = *read;
    }
    // Runs after --values so that a named value replaces the one in the text: "1000 50 0 0 1 2 47
    // A" with --perfects 48 ends up with 48 perfects.
    for (const ValueName& v : kValueNames) {
        const std::string* given = parsed->Get(v.option);
        if (!given) continue;
        auto count = ParseCount(*given);
        // Tests whether a count was read, not its size, so --misses 0 is accepted and stored as a
        // known zero.
        if (!count)
            return UsageError(std::string(v.option) + " wants a count (0 or more), got \"" + *given + "\"",
                              kResultUsage);
        values.array[static_cast<size_t>(v.index)] = *count;
    }
    // Only checked here. It is assigned after the photo has been read, because the photo's grade
    // would overwrite it.
    if (const std::string* grade = parsed->Get("--grade")) {
        if (!IsValidGrade(*grade))
            return Fail("--grade wants the grade as the arcade shows it (no blanks), got \"" + *grade + "\"");
    }

    // Everything the catalogue can check is checked before the profile is loaded.
    if (!CatalogueReadable()) return 1;
    int mixT = MatchMix(*parsed->Get("--mix"));
    if (mixT < 0) return 1;
    Chart* chart = MatchChart(*parsed->Get("--track"), mixT, *parsed->Get("--chart"));
    if (!chart) return 1;
    // The order of this list is part of the calculation below: the index is added to
    // ResultMark::Bad, so "Good" at index 2 becomes Bad + 2. The enum must keep the three in this
    // order without gaps.
    int markIndex = MatchName("mark", *parsed->Get("--mark"), {"Bad", "Avg", "Good"});
    if (markIndex < 0) return 1;
    ResultMark mark = static_cast<ResultMark>(markIndex + static_cast<int>(ResultMark::Bad));
    // Stays empty without --date; the current time is then taken when the result is built.
    std::optional<DateTime> date;
    if (const std::string* text = parsed->Get("--date")) {
        date = ParseDateMinutes(*text);
        if (!date) return Fail("--date wants \"dd.MM.yy HH:mm\", got \"" + *text + "\"");
    }
    // The photo's values are read last of the checks: stdin can be read only once.
    if (const std::string* file = parsed->Get("--from-json")) {
        auto read = ValuesFromJsonInput(*file);
        if (!read) return 1;
        // The photo is read after the named values were stored, so slots whose option was given
        // are skipped. That way the named value wins here as it does over --values.
        for (const ValueName& v : kValueNames)
            if (!parsed->Has(v.option))
                values.array[static_cast<size_t>(v.index)] = read->array[static_cast<size_t>(v.index)];
        values.gradeText = read->gradeText;
    }
    // Comes after both sources of values, so --grade has the last word.
    if (const std::string* grade = parsed->Get("--grade")) values.gradeText = *grade;

    // The profile is opened last because opening for writing may already merge a patch into a new
    // full file; a refused command should not cause that.
    Profile* profile = OpenProfile(name, ProfileAccess::Write);
    if (!profile) return 1;

    // As the result dialog saves a new result: a result of the chart's per-mix record, conditions
    // copied from the previous result when the profile wants that, appended to both result lists;
    // a chart still locked on the arcade counts as unlocked from now on.
    ChartProfile& chartProfile = profile->GetOrCreateProfile(*chart);
    // Built before the result and the unlocked flag change the record, and used at the end to save
    // it. Keep it ahead of AddResult.
    ChartRecordSnapshot snapshot(chartProfile);
    auto result = std::make_unique<Result>(chartProfile);
    // Must be fetched before AddResult, while the last result is still the earlier one. It is null
    // for a chart without results.
    const Result* previous = chartProfile.sharedChartProfile_->lastResult();
    // The pointer is tested, not the text, so a --conditions that was given wins over copying even
    // if it is empty.
    if (const std::string* conditions = parsed->Get("--conditions"))
        result->conditions_ = *conditions;
    else if (previous && profile->copyConditionsToNewResult)
        result->conditions_ = previous->conditions_;
    if (const std::string* notes = parsed->Get("--notes")) result->notes_ = *notes;
    result->values_ = values;
    result->mark_ = mark;
    // Both sources are cut to the minute, the precision --date has: a result added at 14:09:37 is
    // stored as 14:09.
    result->date_ = (date ? *date : DateTime::Now()).TruncatedToMinute();
    // result is empty after the move; the output below uses the reference to the stored one.
    Result& added = chartProfile.AddResult(std::move(result));
    MixSelection selection = profile->CurrentMixSelection();
    // Whether a chart is locked depends on mix and version. If the profile is set to another mix,
    // the chart's own mix is used at its newest version (index 2 of three versions), or version 0
    // if the mix is not found; the offline setting is kept.
    if (chart->mixT != selection.mixT) {
        const Mix* mix = Tracklist::Instance().FindMix(chart->mixT);
        selection = {chart->mixT, mix ? static_cast<int>(mix->versions.size()) - 1 : 0, selection.isOffline};
    }
    // The flag is only ever raised here; a chart that is not locked keeps the value it had.
    if (chart->IsLocked(selection)) chartProfile.unlocked_ = true;
    // Saving comes before printing, so the "Added" line appears only for a result that was saved.
    if (!snapshot.SaveIfNeeded()) return Fail("cannot save profile \"" + name + "\"");
    if (parsed->Has("--json"))
        PrintJson(ResultJson(added));
    else
        std::printf("%s\n", AddedLine(added).c_str());
    return 0;
}

constexpr const char* kRestoreUsage = "profile restore-generation NAME STAMP";

// Copies an earlier generation (a full file and its patch) forward as the newest one, for a
// profile whose newest files are damaged; the newer files stay on disk.
int RunRestoreGeneration(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, {}, 2, kRestoreUsage);
    if (!parsed) return 2;
    const std::string& name = parsed->positional[0];
    const std::string& stamp = parsed->positional[1];
    if (!CheckProfileName(name)) return 1;
    // The parsed value is not kept; the call only checks the form before the text is used to name
    // a generation.
    if (!ParseFileStamp(stamp)) return Fail("\"" + stamp + "\" is not a generation stamp (yyMMdd-HHmmss)");
    // Found without OpenProfile, which gives null for a profile that cannot be loaded, the very
    // case this command is meant for. The folder test comes first so that a mistyped data folder
    // gets the plain "no profile" answer.
    Profile* profile = ProfilesFolderExists() ? Profiles::Instance().Find(name) : nullptr;
    if (!profile) return Fail("no profile named \"" + name + "\"");
    // RestoreGeneration only says whether it worked; the reason is read from the profile's
    // loadProblem afterwards.
    if (!profile->RestoreGeneration(stamp))
        return Fail("generation " + stamp + " of profile \"" + name +
                    "\" was not restored: " + profile->loadProblem());
    std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

const Registration kRestore(
    {"profile", "restore-generation"}, kRestoreUsage, &RunRestoreGeneration,
    "  Copies generation STAMP of a profile (its full file and patch) forward as the\n"
    "  newest one, for a profile whose newest files are damaged; the newer files stay.\n"
    "  Example:\n"
    "    steplog-cli profile restore-generation \"Player 1\" 261224-203000");
const Registration kCreate({"profile", "create"}, kCreateUsage, &RunCreate,
                           "  Creates an empty profile and prints NAME<TAB>stamp. A name is ASCII letters,\n"
                           "  digits, spaces and underscores. Example:\n"
                           "    steplog-cli profile create \"Player 1\"");
// The order promised in this help comes from GetSortedList; RunList prints the profiles as it
// receives them.
const Registration kList(
    {"profile", "list"}, kListUsage, &RunList,
    "  NAME<TAB>lastSaveStamp per profile, most recently saved first; --json: an array of\n"
    "  {\"name\", \"lastSaveStamp\"}. Example:\n"
    "    steplog-cli profile list --json");
const Registration kExport(
    {"profile", "export"}, kExportUsage, &RunExport,
    "  The profile (full file plus patch) as one full document on stdout; nothing is\n"
    "  written. --strict: standard JSON for other programs (control characters and bytes\n"
    "  that are not UTF-8 escaped; results of the same minute stay separate members).\n"
    "  Example:\n"
    "    steplog-cli profile export \"Player 1\" --strict | jq .results");
// Because fields are separated by single spaces, two spaces in a row leave one unknown: "1000  0 0
// 1 2 47 A" has a score but no max combo.
const Registration kResultAdd(
    {"result", "add"}, kResultUsage, &RunResultAdd,
    "  Appends a result as the result dialog would and saves a patch; prints what it added\n"
    "  (\"Added Good: TITLE S-18 (XX) 05.03.19 14:09\"), or with --json the result as stored.\n"
    "  VALUES_TEXT: score, max combo, misses, bads, goods, greats, perfects and grade, separated\n"
    "  by single spaces; an empty field is a value not known (\"1000 50 0 0 1 2 47 A\").\n"
    "  --from-json reads one object of recognize --json (- = stdin); values given by name\n"
    "  replace those of the text or the photo. --date defaults to now. Examples:\n"
    "    steplog-cli result add P1 --mix XX --track T1 --chart S-18 --mark Good --perfects 512 --misses 3\n"
    "    steplog-cli recognize --json photo.jpg | steplog-cli result add P1 --mix XX --track T1 \\\n"
    "        --chart S-18 --mark Avg --from-json -");

}  // namespace
}  // namespace steplog::cli
