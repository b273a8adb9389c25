// steplog-cli profile create | list | export | restore-generation, and result add.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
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

// {"name", "lastSaveStamp", "lastSave"}: the stamp as the generation files name it, the date in
// ISO 8601.
Json ProfileJson(const Profile& profile) {
    Json o = Json::MakeObject();
    o.Add("name", JsonText(profile.name()));
    o.Add("lastSaveStamp", profile.lastSaveStamp);
    // A stamp that does not parse still gives a "lastSave" member, with an empty text, so readers
    // find the same three members for each profile.
    auto stamp = ParseFileStamp(profile.lastSaveStamp);
    o.Add("lastSave", stamp ? IsoDateSeconds(*stamp) : std::string());
    return o;
}

int RunCreate(const ParsedArgs& args) {
    const std::string& name = args.positional[0];
    // The name rule comes first because the name becomes part of a file path. CheckProfileName
    // prints its own reason, hence the bare 1; NewProfileNameProblem only returns its reason,
    // which Fail prints.
    if (!CheckProfileName(name)) return 1;
    Profiles& profiles = Profiles::Instance();
    if (std::string problem = profiles.NewProfileNameProblem(name); !problem.empty()) return Fail(problem);
    Profile* profile = profiles.CreateNewProfile(name);
    // A null profile is reported as a failed save, with the reason of that save added when there
    // is one.
    if (!profile) return Fail("cannot save the new profile \"" + name + "\"" + SaveProblemText());
    if (args.Has("--json"))
        PrintJson(ProfileJson(*profile));
    else
        std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunList(const ParsedArgs& args) {
    // Listing only reads: a data folder without profiles (or a mistyped one) is not created.
    std::vector<Profile*> list;
    // Without the folder the list stays empty and the command still succeeds: it prints an empty
    // array with --json and nothing otherwise.
    if (ProfilesFolderExists()) list = Profiles::Instance().GetSortedList();
    if (args.Has("--json")) {
        Json out = Json::MakeArray();
        for (const Profile* profile : list) out.Push(ProfileJson(*profile));
        PrintJson(out);
        return 0;
    }
    for (const Profile* profile : list)
        std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunExport(const ParsedArgs& args) {
    // Exporting only reads: no merged full file is written and no generation is rotated away.
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    // The profile's own format is the text a full file holds, written once; the strict form is
    // that text read back and written as standard JSON.
    std::string problem;
    // `problem` receives the text that cannot be written. Output starts only after this and the
    // strict conversion have succeeded, so a failed export leaves stdout empty and not with half a
    // document.
    std::string text = profile->SavedText(true, &problem);
    if (!problem.empty())
        return Fail("profile \"" + profile->name() + "\" holds a text that cannot be written ('" + problem +
                    "'); nothing written");
    // --json is accepted as another name for --strict; both take this path.
    if (args.Has("--strict") || args.Has("--json")) {
        JsonReadResult read = ReadJson(text);
        if (!read) return Fail("profile \"" + profile->name() + "\" cannot be written as a document");
        text = WriteStrictJson(*read.value);
    }
    text += '\n';
    // Written by length, so percent signs or zero bytes in the text have no special effect.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// The values from --from-json: one object of "recognize --json", and the names of the values
// that the recognition doubted or did not read. Nothing after a reason.
std::optional<ResultValues> ValuesFromJsonInput(const std::string& file, std::vector<std::string>& unsure) {
    // One object of recognize is a few lines: 1 MiB bounds what a wrong file can cost.
    std::string error;
    // The limit is 1,048,576 bytes; a larger input comes back as nothing, with the reason in
    // `error`.
    auto text = ReadInputFile(file, 1 << 20, "an object of recognize --json", error);
    // The comma runs Fail for its message and drops the exit code it returns; the caller sees the
    // empty result and returns 1 itself.
    if (!text) return Fail(error), std::nullopt;
    std::string source = file == "-" ? "standard input" : "\"" + file + "\"";
    auto parsed = ReadJson(*text);
    if (!parsed) {
        // Counts the line breaks that have something after them. In "{}\n{}\n" the first break
        // counts and the last, at the very end, does not, so `lines` is 1; a single object on one
        // line gives 0.
        size_t lines = 0;
        for (size_t at = 0; (at = text->find('\n', at)) != std::string::npos && at + 1 < text->size(); ++at)
            ++lines;
        // An opening brace after the first closing one hints at a second object. With no closing
        // brace at all, the inner find gives npos and the outer one finds nothing. This only
        // selects the message: the input is refused either way.
        if (lines > 0 && text->find('{', text->find('}')) != std::string::npos)
            return Fail(source + " holds more than one object; give recognize --json one photo at a time"),
                   std::nullopt;
        return Fail(source + " is not JSON: " + parsed.error), std::nullopt;
    }
    auto values = ValuesFromRecognition(*parsed.value, error);
    if (!values) return Fail(source + ": " + error), std::nullopt;
    // Filled only on success, from the same parsed object, so the doubts belong to the values
    // returned.
    unsure = UnsureValues(*parsed.value);
    return values;
}

// The years that the profile's two-digit years stand for now: "1947 to 2046".
std::string KeptYears() {
    // The starting values lie outside what is expected, so the first parsed year replaces both.
    // The range is found by asking ParseDateMinutes about all hundred two-digit years, and so
    // follows its rule without repeating it. If 47 is read as 1947 and 46 as 2046, the answer is
    // "1947 to 2046".
    int first = 9999, last = 0;
    for (int yy = 0; yy < 100; ++yy) {
        char text[32];
        // %02d keeps the leading zero: year 7 becomes "01.01.07 00:00".
        std::snprintf(text, sizeof text, "01.01.%02d 00:00", yy);
        if (auto date = ParseDateMinutes(text)) {
            first = std::min(first, date->year);
            last = std::max(last, date->year);
        }
    }
    return std::to_string(first) + " to " + std::to_string(last);
}

int RunResultAdd(const ParsedArgs& args) {
    // The two sources exclude each other, but values given by name may go with either.
    if (args.Has("--values") && args.Has("--from-json"))
        return UsageError("give --values or --from-json, not both", args);
    if (args.Has("--accept-doubtful") && !args.Has("--from-json"))
        return UsageError("--accept-doubtful goes with --from-json", args);
    const std::string& name = args.positional[0];
    // Empty when the option is absent; the current time is put in only when the result is built.
    // If the kept years are 1947 to 2046, a date in 1946 would be stored as 46 and come back as
    // 2046, which the comparison below catches.
    std::optional<DateTime> date = args.Date("--date");
    // The profile keeps two-digit years: a date it would read back as another is refused.
    if (date && ParseDateMinutes(FormatDateMinutes(*date)) != date->TruncatedToMinute())
        return UsageError(
            "--date " + IsoDate(*date) + " is outside the years a profile keeps (" + KeptYears() + ")", args);
    if (!CheckProfileName(name)) return 1;

    // The values: the text or the recognized photo, then the values given by name over them.
    ResultValues values;
    if (const std::string* text = args.Get("--values")) {
        std::string error;
        // Dereferenced without a test because CheckValuesText is the check of --values and has
        // already accepted this text. Taking that check off the option would make this line unsafe
        // for a malformed text.
        values = *ParseValuesText(*text, error);  // the parser checked it
    }
    // The place in the array comes from v.index, not from the entry's position in kValueNames, so
    // the table may be ordered freely. Values not given by name keep what --values set.
    for (const ValueName& v : kValueNames)
        if (auto count = args.Number(v.option))
            values.array[static_cast<size_t>(v.index)] = static_cast<int>(*count);

    // Everything the catalogue can check is checked before the profile is loaded.
    if (!CatalogueReadable()) return 1;
    // --mix, --track, --chart and --mark are declared as required, so Get does not return null for
    // them here.
    int mixT = MatchMix(*args.Get("--mix"));
    if (mixT < 0) return 1;
    // The chart is looked up within the mix just matched, so the mix has to be settled first.
    Chart* chart = MatchChart(*args.Get("--track"), mixT, *args.Get("--chart"));
    if (!chart) return 1;
    // The choice is a position in "Bad", "Avg", "Good", counted from 0, so "Good" gives Bad + 2.
    // The choices must keep the order of the enum's consecutive values.
    ResultMark mark = static_cast<ResultMark>(args.Choice("--mark") + static_cast<int>(ResultMark::Bad));
    // The photo's values are read last of the checks: stdin can be read only once.
    if (const std::string* file = args.Get("--from-json")) {
        std::vector<std::string> unsure;
        auto read = ValuesFromJsonInput(*file, unsure);
        if (!read) return 1;
        std::vector<std::string> refused;
        for (const ValueName& v : kValueNames) {
            // Skipping before the doubt is looked at is what lets a value given by name settle a
            // doubtful one: it is neither overwritten nor refused.
            if (args.Has(v.option)) continue;  // given by name: the player's own value
            values.array[static_cast<size_t>(v.index)] = read->array[static_cast<size_t>(v.index)];
            // Values the recognition was sure of need nothing more. The others are collected
            // first, so that one message can name all of them.
            if (std::find(unsure.begin(), unsure.end(), v.key) == unsure.end()) continue;
            // A negative number means not read, which here only selects the wording.
            bool notRead = read->array[static_cast<size_t>(v.index)] < 0;
            refused.push_back(std::string(v.key) + (notRead ? " (not read)" : " (doubtful)"));
        }
        // With --accept-doubtful the list is ignored and the values copied above stand, the unread
        // ones still negative. Without it the command ends before the profile is opened, so
        // nothing has changed.
        if (!refused.empty() && !args.Has("--accept-doubtful"))
            return Fail("the photo's " + JoinNames(refused, " and ") +
                        " may be wrong; give them by name (--bads N ...) after a look at the photo, or add "
                        "--accept-doubtful; nothing added");
        values.gradeText = read->gradeText;
    }
    // Comes last so that it replaces the grade from the text as well as the one from the photo.
    if (const std::string* grade = args.Get("--grade")) values.gradeText = *grade;

    // Only this chart's track changes, so its ID is passed on and the records of other tracks are
    // read only when the save needs them.
    Profile* profile =
        OpenProfile(name, ProfileAccess::Write, chart->track() ? chart->track()->ID : std::string());
    if (!profile) return 1;

    // As the result dialog saves a new result: a result of the chart's per-mix record, conditions
    // copied from the previous result when the profile wants that, appended to both result lists;
    // a chart still locked on the arcade counts as unlocked from now on.
    ChartProfile& chartProfile = profile->GetOrCreateProfile(*chart);
    // Made before the record is touched: a snapshot taken after AddResult would be built from a
    // record that already holds the new result. Its SaveIfNeeded does the saving at the end.
    ChartRecordSnapshot snapshot(chartProfile);
    auto result = std::make_unique<Result>(chartProfile);
    // Fetched before the new result is added, so it cannot be the new one. It comes from the
    // shared record, while the new result is built on the chart's own record; null when there is
    // no earlier result.
    const Result* previous = chartProfile.sharedChartProfile()->lastResult();
    // An option that is present wins even with an empty text: --conditions "" stores no
    // conditions, where leaving it out may copy the previous ones.
    if (const std::string* conditions = args.Get("--conditions"))
        result->SetConditions(*conditions);
    else if (previous && profile->copyConditionsToNewResult)
        result->SetConditions(previous->conditions());
    if (const std::string* notes = args.Get("--notes")) result->SetNotes(*notes);
    result->SetValues(values);
    result->SetMark(mark);
    // The profile keeps dates to the minute, so seconds are dropped from the current time too:
    // 14:09:37 becomes 14:09.
    result->SetDate((date ? *date : DateTime::Now()).TruncatedToMinute());
    // Ownership moves into the record and `result` is empty from here on; the returned reference
    // serves for the output below.
    Result& added = chartProfile.AddResult(std::move(result));
    // Whether a chart is locked is asked for a mix selection. If the profile has another mix
    // selected, one is built for the chart's mix at its newest version: with three versions that
    // is index 2, and 0 when the catalogue does not find the mix. The offline setting is carried
    // over.
    MixSelection selection = profile->CurrentMixSelection();
    if (chart->mixT != selection.mixT) {
        const Mix* mix = Tracklist::Instance().FindMix(chart->mixT);
        selection = {chart->mixT, mix ? static_cast<int>(mix->versions.size()) - 1 : 0, selection.isOffline};
    }
    // Done before the save, so that the unlocking and the new result are written together.
    if (chart->IsLocked(selection)) chartProfile.SetUnlockedQuietly(true);
    // A failed save returns before any output, so "Added ..." is printed only for a result that
    // was saved.
    if (!snapshot.SaveIfNeeded()) return Fail("cannot save profile \"" + name + "\"" + SaveProblemText());
    if (args.Has("--json"))
        PrintJson(ResultJson(added));
    else
        std::printf("%s\n", AddedLine(added).c_str());
    return 0;
}

// Copies an earlier generation (a full file and its patch) forward as the newest one, for a
// profile whose newest files are damaged; the newer files stay on disk.
int RunRestoreGeneration(const ParsedArgs& args) {
    const std::string& name = args.positional[0];
    const std::string& stamp = args.positional[1];
    // A malformed name ends with 1, a malformed stamp counts as a mistake in the command line.
    // Both are settled before the profile is looked up.
    if (!CheckProfileName(name)) return 1;
    if (!ParseFileStamp(stamp))
        return UsageError("\"" + stamp + "\" is not a generation stamp (yyMMdd-HHmmss)", args);
    // Looked up with Find and not opened through OpenProfile, which gives null when it cannot
    // load: the profile to restore may be just one whose newest files do not load. Without a
    // profiles folder nothing is created and the name counts as unknown.
    Profile* profile = ProfilesFolderExists() ? Profiles::Instance().Find(name) : nullptr;
    if (!profile) return Fail("no profile named \"" + name + "\"");
    if (!profile->RestoreGeneration(stamp))
        return Fail("generation " + stamp + " of profile \"" + name +
                    "\" was not restored: " + profile->loadProblem());
    // The stamp is read from the profile after the restore, so it is the one the profile holds now
    // and need not equal the argument.
    if (args.Has("--json"))
        PrintJson(ProfileJson(*profile));
    else
        std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

// Must stand above the registrations that copy it: objects at this level are initialized from top
// to bottom.
const OptionSpec kJson = {.name = "--json", .kind = Value::Flag, .help = "the answer as one JSON object"};

// The parsed values are thrown away; only the verdict counts. RunResultAdd calls the same parser
// again, so this check and that use cannot drift apart.
std::string CheckValuesText(std::string_view text) {
    std::string error;
    return ParseValuesText(text, error) ? std::string() : error;
}

// A blank cannot be part of a grade because in VALUES_TEXT, where the grade is one of the fields,
// a single space separates them.
std::string CheckGrade(std::string_view grade) {
    return ResultValues::IsValidGrade(grade)
               ? std::string()
               : "--grade wants the grade as the arcade shows it (no blanks), got \"" + std::string(grade) +
                     "\"";
}

// Built by a function because the number options come from kValueNames, the table RunResultAdd
// also loops over: an entry added there becomes an option and a stored value without a change
// here. The order is the fixed options, the numbers, then the rest.
std::vector<OptionSpec> ResultAddOptions() {
    std::vector<OptionSpec> options = {
        {.name = "--mix", .kind = Value::Mix, .help = "the mix the chart was played in", .required = true},
        {.name = "--track",
         .help = "the track's ID (catalogue find TITLE gives it)",
         .valueName = "TRACK_ID",
         .required = true,
         .complete = Complete::Track},
        {.name = "--chart",
         .help = "the chart as the mix names it (\"S-18\")",
         .valueName = "CHART_TEXT",
         .required = true},
        {.name = "--mark",
         .kind = Value::Choice,
         .help = "how it went",
         .choices = {"Bad", "Avg", "Good"},
         .required = true},
        {.name = "--values",
         .help = "score, max combo, misses, bads, goods, greats, perfects, grade",
         .valueName = "\"VALUES_TEXT\"",
         .check = CheckValuesText},
        {.name = "--from-json",
         .kind = Value::File,
         .help = "the values from one object of recognize --json (- = standard input)"},
        {.name = "--accept-doubtful",
         .kind = Value::Flag,
         .help = "store the photo's doubtful and unread values (unread ones as not known)"},
    };
    for (const ValueName& v : kValueNames)
        options.push_back({.name = v.option, .kind = Value::Integer, .help = v.help});
    std::vector<OptionSpec> rest = {
        {.name = "--grade",
         .help = "the grade as the arcade shows it, no blanks",
         .valueName = "G",
         .check = CheckGrade},
        {.name = "--date", .kind = Value::Date, .help = "when it was played (default: now)"},
        {.name = "--conditions",
         .help = "the play conditions; default: those of the chart's last result (\"\" clears them)"},
        {.name = "--notes"},
        kJson,
    };
    // Index 3 is --notes, counted from 0 after --grade, --date and --conditions. An option
    // inserted before it shifts the index, and this text would land on the wrong one.
    rest[3].help = "notes on the result";
    options.insert(options.end(), rest.begin(), rest.end());
    return options;
}

// STAMP is read as yyMMdd-HHmmss, so 261224-203000 in the example means 24 December, 20:30:00.
const Registration kRestore({
    .words = {"profile", "restore-generation"},
    .args = {{"NAME", Complete::Profile}, {"STAMP"}},
    .options = {kJson},
    .run = &RunRestoreGeneration,
    .summary = "copies an earlier generation of a profile forward as the newest one",
    .help = "  For a profile whose newest files are damaged: generation STAMP (its full file and\n"
            "  patch, as \"profile list\" and the damage message name them) becomes the newest; the\n"
            "  newer files stay on disk.",
    .examples = {"steplog-cli profile restore-generation \"Player 1\" 261224-203000"},
    .effect = Effect::Writes,
});
// NAME is not declared as Complete::Profile, unlike in the commands that open a profile:
// completion would offer the existing names, which are refused here.
const Registration kCreate({
    .words = {"profile", "create"},
    .args = {{"NAME"}},
    .options = {kJson},
    .run = &RunCreate,
    .summary = "creates an empty profile and prints NAME<TAB>stamp",
    .help = "  A name is ASCII letters, digits, spaces and underscores, and not one in use in\n"
            "  another letter case. --json: {\"name\", \"lastSaveStamp\", \"lastSave\"}.",
    .examples = {"steplog-cli profile create \"Player 1\""},
    .effect = Effect::Writes,
});
const Registration kList({
    .words = {"profile", "list"},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "an array of {\"name\", \"lastSaveStamp\", \"lastSave\"}"}},
    .run = &RunList,
    .summary = "NAME<TAB>lastSaveStamp per profile, most recently saved first",
    .examples = {"steplog-cli profile list --json"},
});
// No effect is declared, in line with RunExport opening the profile read-only.
const Registration kExport({
    .words = {"profile", "export"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--strict",
                 .kind = Value::Flag,
                 .help = "standard JSON for other programs (control characters and other bytes escaped)"},
                {.name = "--json", .kind = Value::Flag, .help = "the same as --strict"}},
    .run = &RunExport,
    .summary = "the profile (full file plus patch) as one full document on stdout",
    .help = "  Nothing is written. Without --strict the document is in the profile's own format;\n"
            "  with it, results of the same minute stay separate members.",
    .examples = {"steplog-cli profile export \"Player 1\" --strict | jq .results"},
});
// ResultAddOptions runs while this object is initialized and copies kJson, which therefore has to
// be defined earlier in the file.
const Registration kResultAdd({
    .words = {"result", "add"},
    .args = {{"NAME", Complete::Profile}},
    .options = ResultAddOptions(),
    .run = &RunResultAdd,
    .summary = "appends a result as the result dialog would and saves a patch",
    .help = "  Prints what it added (\"Added Good: TITLE S-18 (XX) 05.03.19 14:09\"), or with --json\n"
            "  the result as stored. VALUES_TEXT: the values separated by single spaces, an empty\n"
            "  field a value not known (\"1000 50 0 0 1 2 47 A\"). --from-json reads one object of\n"
            "  recognize --json; values the recognition doubted or did not read are refused, by\n"
            "  name, unless given by name or --accept-doubtful is there. Values given by name\n"
            "  replace those of the text or the photo. Without --conditions the chart's last\n"
            "  conditions are copied when the profile's preference says so (on by default);\n"
            "  --conditions \"\" leaves them empty.",
    .examples =
        {"steplog-cli result add P1 --mix XX --track T1 --chart S-18 --mark Good --perfects 512 --misses 3",
         "steplog-cli recognize --json photo.jpg | steplog-cli result add P1 --mix XX --track T1 "
         "--chart S-18 --mark Avg --from-json -"},
    .effect = Effect::Writes,
});

}  // namespace
}  // namespace steplog::cli
