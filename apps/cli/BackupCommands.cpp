// steplog-cli backup settings | backup NAME | restore NAME | backups [--json] | backups delete NAME.
// The same settings file and the same backup operation as the app's backup dialog; the service
// answers on its own thread and this command runs the answers while it waits.

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/BackupSettings.h"
#include "platform/devices/savedgames/MainThreadCallbacks.h"
#include "platform/devices/savedgames/SavedGames.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SavedGamesOperation.h"

namespace steplog::cli {
namespace {

// Runs the service's answers until `done` holds.
template <class Done>
void WaitFor(Done done) {
    while (!done()) MainThreadCallbacks::WaitAndRunPending(std::chrono::milliseconds(200));
}

// The active service from the settings, or a one-line reason.
SavedGamesService* ActiveService(std::string& error) {
    // An empty string from the activation means success. Anything else is the reason, handed back
    // through `error` for the caller to print; callers test the returned pointer for null.
    error = ActivateSavedGamesFromSettings();
    if (!error.empty()) {
        error = "backup settings: " + error;
        // The hint hangs on this exact phrase in the activation's reason, so rewording that
        // message means changing the search here too.
        if (error.find("no backup server") != std::string::npos)
            error += " (run: steplog-cli backup settings --webdav URL --user USER, or --folder DIR)";
        return nullptr;
    }
    return SavedGamesService::Active();
}

// Both callers pass the line after the service has answered, so LastError() belongs to the request
// that just failed. With no such text the line goes out unchanged, without a dangling colon.
std::string WithReason(const std::string& line, const SavedGamesService& service) {
    return service.LastError().empty() ? line : line + ": " + service.LastError();
}

// Signs in; false (printed) when that failed.
bool SignIn(SavedGamesService& service) {
    // The empty optional doubles as the "not answered yet" flag. The callback writes to this local
    // by reference, so the function must not return before WaitFor has seen a value.
    std::optional<SavedGameRequestStatus> status;
    service.SignIn([&](SavedGameRequestStatus s) { status = s; });
    WaitFor([&] { return status.has_value(); });
    if (*status == SavedGameRequestStatus::Success) return true;
    Fail(WithReason("cannot sign in to " + service.Describe() + ", error " + ToString(*status), service));
    return false;
}

// The password for the settings: $STEPLOG_WEBDAV_PASSWORD, else asked on the terminal without
// echo, else one line of standard input (a pipe from a password manager).
std::optional<std::string> ReadPassword(const std::string& prompt) {
    // A variable that is set but empty still wins here and yields an empty password, which
    // RunSettings then refuses; the terminal and standard input are not touched.
    if (const char* env = std::getenv(BackupSettings::kPasswordVariable)) return std::string(env);
    std::string line;
    bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        // The prompt goes to the standard error, so the standard output holds only the answer,
        // which matters with --json.
        std::fprintf(stderr, "%s", prompt.c_str());
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Only the copy loses ECHO; `saved` keeps the terminal's state for the restore below.
        // TCSAFLUSH also drops input typed before the prompt.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // An int, since fgetc returns EOF outside the range of byte values; a char could confuse the
    // two.
    int c;
    // Tells an empty line from no input at all: a lone line break returns an empty string,
    // immediate end of input returns nullopt. Text that ends without a line break is still
    // accepted.
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        any = true;
        line += static_cast<char>(c);
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the cursor is still on the prompt's line.
        std::fprintf(stderr, "\n");
    }
    // A line piped with CR LF ends would otherwise keep the CR as part of the password: "abc\r"
    // becomes "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!any && c == EOF) return std::nullopt;
    return line;
}

// Without any of the four setting options it only reads and prints. Otherwise it builds new
// settings, checks them, obtains a password for a server and saves, in that order, so a refusal at
// any step leaves before Save.
int RunSettings(const ParsedArgs& args) {
    SetLogLevel(LogLevel::Warning);
    const std::string* url = args.Get("--webdav");
    const std::string* user = args.Get("--user");
    const std::string* folder = args.Get("--folder");
    std::optional<int64_t> timeout = args.Number("--timeout");
    bool json = args.Has("--json");
    // `password` is a word about where the password stands, not the password itself; null leaves
    // the entry out of both output forms.
    auto print = [&](const BackupSettings& settings, const char* password) {
        if (json) {
            Json o = Json::MakeObject();
            o.Add("kind", settings.kind == BackupSettings::Kind::WebDav   ? "webdav"
                          : settings.kind == BackupSettings::Kind::Folder ? "folder"
                                                                          : "none");
            o.Add("backupsGoTo", JsonText(settings.Describe()));
            if (password) o.Add("password", password);
            o.Add("settingsFile", JsonText(BackupSettings::File().string()));
            PrintJson(o);
        } else {
            std::printf("%s\n", settings.Describe().c_str());
            if (password) std::printf("password: %s\n", password);
            std::printf("settings file: %s\n", BackupSettings::File().c_str());
        }
    };
    // --json is not part of this test, so "backup settings --json" still shows the settings and
    // changes nothing.
    if (!url && !user && !folder && !timeout) {
        BackupSettings::LoadResult loaded = BackupSettings::Load();
        if (!loaded.error.empty()) return Fail(loaded.error);
        // Stays null for a folder or for no backup place, where a password has no meaning. The
        // environment is named before the stored password is looked at.
        const char* password = nullptr;
        if (loaded.settings.kind == BackupSettings::Kind::WebDav)
            password = loaded.passwordFromEnvironment     ? "from $STEPLOG_WEBDAV_PASSWORD"
                       : loaded.settings.password.empty() ? "not set"
                                                          : "stored";
        print(loaded.settings, password);
        return 0;
    }
    // Starts from defaults and not from the saved settings, so options do not merge with earlier
    // ones: a new --user needs its --webdav again, and a timeout left out goes back to its
    // default.
    BackupSettings settings;
    if (folder) {
        if (url || user || timeout)
            return UsageError("--folder goes alone; --webdav, --user and --timeout are for a server", args);
        settings.kind = BackupSettings::Kind::Folder;
        settings.folder = *folder;
    } else {
        // This also catches --timeout alone, which got past the "show" branch but names no server.
        if (!url || !user) return UsageError("a server needs both --webdav URL and --user USER", args);
        settings.kind = BackupSettings::Kind::WebDav;
        settings.url = *url;
        settings.user = *user;
        // ParseCommandLine has already held the number to the option's range of 1 to 600, so the
        // narrowing to int loses nothing.
        if (timeout) settings.timeoutSeconds = static_cast<int>(*timeout);
    }
    // Comes before the password is asked for, so that nobody types one for settings that are
    // refused anyway.
    if (std::string problem = settings.Check(); !problem.empty()) return Fail(problem);
    if (settings.kind == BackupSettings::Kind::WebDav) {
        auto password = ReadPassword("Password for " + settings.user + " at " + settings.url + ": ");
        if (!password || password->empty())
            return Fail("no password given (set $STEPLOG_WEBDAV_PASSWORD or type it when asked)");
        settings.password = *password;
    }
    std::string error;
    if (!settings.Save(&error)) return Fail(error);
    if (json)
        print(settings, settings.kind == BackupSettings::Kind::WebDav ? "given" : nullptr);
    else
        std::printf("Backups go to %s (settings in %s)\n", settings.Describe().c_str(),
                    BackupSettings::File().c_str());
    return 0;
}

// Runs one backup or restore operation; the one-line reason of its first error on failure.
int RunOperation(bool upload, const std::string& name, SavedGamesService& service) {
    // Each report of the operation in order of arrival: whether it went well, and its text. The
    // callbacks refer to these locals, so the wait below must finish before the function returns.
    std::vector<std::pair<bool, std::string>> lines;
    bool finished = false;
    // The operation is not told `name`, which serves only the messages here. The caller must have
    // settled what is meant first: RunBackup by switching to the profile, RunRestore by installing
    // a selector.
    auto operation = SavedGamesOperation::Start(
        upload, [&] { finished = true; },
        [&](bool ok, const std::string& text) { lines.emplace_back(ok, text); });
    WaitFor([&] { return finished; });
    if (operation->succeeded()) {
        // A restore whose selection was closed counts as succeeded, so a missing backup shows only
        // in the text of the last report. The comparison must match the operation's wording
        // exactly.
        if (!upload && !lines.empty() && lines.back().second == "User decided not to restore")
            return Fail("no backup named \"" + name + "\" on " + service.Describe());
        return 0;
    }
    std::string reason;
    // Failed reports are joined in order, so "no answer" followed by "timed out" reads "no answer:
    // timed out"; good reports are skipped.
    for (const auto& [ok, text] : lines) {
        if (ok) continue;
        reason += reason.empty() ? text : ": " + text;
    }
    return Fail((upload ? "backup of \"" : "restore of \"") + name + "\" failed: " + reason);
}

// {"profile", "service"} after a backup or restore.
void PrintDoneJson(const std::string& name, const SavedGamesService& service, const char* verb) {
    // `verb` is the key under which the place is given, so each command keeps its own: backedUpTo,
    // restoredFrom or deletedFrom.
    Json o = Json::MakeObject();
    o.Add("profile", JsonText(name));
    o.Add(verb, JsonText(service.Describe()));
    PrintJson(o);
}

int RunBackup(const ParsedArgs& args) {
    SetLogLevel(LogLevel::Warning);
    // Indexing is allowed because ParseCommandLine refuses the line when the required NAME is
    // missing.
    const std::string& name = args.positional[0];
    if (!Profiles::IsValidProfileName(name))
        return Fail("profile name \"" + name +
                    "\" is not valid: use ASCII letters, digits, spaces and underscores");
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    Profile* profile = Profiles::Instance().Find(name);
    if (!profile) {
        // "backup setings" is more likely the settings mistyped than a profile of that name.
        bool settings = !NearestNames(name, {"settings"}).empty();
        return Fail("no profile named \"" + name + "\"" +
                    (settings ? "; did you mean \"steplog-cli backup settings\"?" : ""));
    }
    // Must come before RunOperation, which passes no profile on. The load check follows the switch
    // and stops an unreadable profile from being uploaded.
    Profiles::Instance().SwitchTo(*profile);
    if (!profile->isLoaded()) return Fail("profile \"" + name + "\" cannot be read; nothing was backed up");
    int code = RunOperation(true, name, *service);
    // On failure RunOperation has already printed the reason, so only the exit code is passed on.
    if (code == 0 && args.Has("--json"))
        PrintDoneJson(name, *service, "backedUpTo");
    else if (code == 0)
        std::printf("%s backed up to %s (verified)\n", name.c_str(), service->Describe().c_str());
    return code;
}

int RunRestore(const ParsedArgs& args) {
    SetLogLevel(LogLevel::Warning);
    // Unlike a backup, a restore does not look for an existing profile of this name, so one that
    // is no longer on this machine can be brought back.
    const std::string& name = args.positional[0];
    if (!Profiles::IsValidProfileName(name))
        return Fail("profile name \"" + name +
                    "\" is not valid: use ASCII letters, digits, spaces and underscores");
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    // The command line's selection screen picks the backup named on it.
    service->SetSelector([name](SavedGamesService&, const SelectSavedGameRequest&,
                                std::vector<SavedGameMetadata> games, SelectCallback answer) {
        // Names are compared exactly. `answer` is called once on either path: the return after a
        // match keeps the closing answer below from following it.
        for (const SavedGameMetadata& game : games) {
            if (game.filename == name) {
                answer(SelectUIStatus::SavedGameSelected, game);
                return;
            }
        }
        // Reporting a closed selection ends the operation without a restore; RunOperation turns
        // that outcome into "no backup named".
        answer(SelectUIStatus::UserClosedUI, {});
    });
    Profiles::Instance();  // the scan, before the restore replaces anything
    int code = RunOperation(false, name, *service);
    if (code == 0 && args.Has("--json"))
        PrintDoneJson(name, *service, "restoredFrom");
    else if (code == 0)
        std::printf("%s restored from %s\n", name.c_str(), service->Describe().c_str());
    return code;
}

// Every saved game, newest first; nothing (printed) when the service failed.
std::optional<std::vector<SavedGameMetadata>> FetchAll(SavedGamesService& service, const char* what) {
    // SignIn has printed its own reason, so callers that get nothing return 1 without another
    // message.
    if (!SignIn(service)) return std::nullopt;
    std::optional<SavedGameRequestStatus> status;
    std::vector<SavedGameMetadata> games;
    service.FetchAllSavedGames(DataSource::ReadNetworkOnly,
                               [&](SavedGameRequestStatus s, const std::vector<SavedGameMetadata>& all) {
                                   // The list is copied because the callback receives only a
                                   // reference, while the caller uses the games after the callback
                                   // has ended.
                                   status = s;
                                   games = all;
                               });
    WaitFor([&] { return status.has_value(); });
    if (*status != SavedGameRequestStatus::Success) {
        Fail(WithReason(
            std::string("cannot ") + what + " on " + service.Describe() + ", error " + ToString(*status),
            service));
        return std::nullopt;
    }
    return games;
}

int RunList(const ParsedArgs& args) {
    bool json = args.Has("--json");
    SetLogLevel(LogLevel::Warning);
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    auto games = FetchAll(*service, "list the backups");
    if (!games) return 1;
    if (json) {
        Json list = Json::MakeArray();
        for (const SavedGameMetadata& g : *games) {
            Json o = Json::MakeObject();
            o.Add("name", JsonText(g.filename));
            o.Add("description", JsonText(g.description));
            o.Add("size", static_cast<long long>(g.size));
            // The key is present even without a known date, then with an empty string, so a reader
            // of the JSON finds the same keys in each object.
            o.Add("date", g.lastModified ? IsoDate(*g.lastModified) : std::string());
            list.Push(std::move(o));
        }
        PrintJson(list);
        return 0;
    }
    std::string out;
    for (const SavedGameMetadata& g : *games) {
        // A missing date leaves the last column empty but keeps its tab, so every line has four
        // columns for tools that split on tabs.
        std::string date = g.lastModified ? FormatDateMinutes(*g.lastModified) : "";
        out += OneLine(g.filename) + "\t" + OneLine(g.description) + "\t" + std::to_string(g.size) + "\t" +
               date + "\n";
    }
    // Written by length and not through a format string, so a percent sign in a description is
    // plain text. With no backups nothing is printed and the exit code is still 0.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int RunDelete(const ParsedArgs& args) {
    SetLogLevel(LogLevel::Warning);
    // The name is not held to the rules for profile names, so a backup stored under some other
    // name can still be deleted.
    const std::string& name = args.positional[0];
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    auto games = FetchAll(*service, "list the backups");
    if (!games) return 1;
    // Points into `games`, which must stay alive and unchanged until Delete has been given the
    // entry.
    const SavedGameMetadata* found = nullptr;
    for (const SavedGameMetadata& g : *games)
        if (g.filename == name) found = &g;
    if (!found) return Fail("no backup named \"" + name + "\" on " + service->Describe());
    std::optional<SavedGameRequestStatus> status;
    // The answer comes through the callback, so success must not be printed before the wait has
    // ended and the status has been checked.
    service->Delete(*found, [&](SavedGameRequestStatus s) { status = s; });
    WaitFor([&] { return status.has_value(); });
    if (*status != SavedGameRequestStatus::Success)
        return Fail(
            WithReason("cannot delete backup \"" + name + "\", error " + ToString(*status), *service));
    if (args.Has("--json"))
        PrintDoneJson(name, *service, "deletedFrom");
    else
        std::printf("Deleted backup %s from %s\n", name.c_str(), service->Describe().c_str());
    return 0;
}

// Must stay above regSettings, which copies it: objects at namespace scope in one file are
// initialised from top to bottom.
const OptionSpec kJson = {.name = "--json", .kind = Value::Flag, .help = "the answer as one JSON object"};

// No option is marked required, because which ones belong together depends on the kind of place;
// RunSettings checks the combinations. The timeout's limits are enforced during parsing, so
// "--timeout 0" never reaches it.
const Registration regSettings({
    .words = {"backup", "settings"},
    .options = {{.name = "--webdav",
                 .help = "the WebDAV server's folder URL (https, or http to this machine)",
                 .valueName = "URL"},
                {.name = "--user", .help = "the user name on the server", .valueName = "USER"},
                {.name = "--timeout",
                 .kind = Value::Integer,
                 .help = "seconds to wait for the server (default 30)",
                 .valueName = "SECONDS",
                 .min = 1,
                 .max = 600},
                {.name = "--folder", .kind = Value::Folder, .help = "back up into a folder instead"},
                kJson},
    .run = &RunSettings,
    .summary = "shows or sets where backups go",
    .help = "  Without options it shows the settings. The password is taken from\n"
            "  $STEPLOG_WEBDAV_PASSWORD (then it is not stored), else asked on the terminal, else\n"
            "  read as one line of standard input; the settings file is written with mode 0600.",
    .examples = {"steplog-cli backup settings --webdav https://dav.example.org/steplog/ --user me",
                 "steplog-cli backup settings --folder ~/Backups"},
    .effect = Effect::Writes,
});
// As this command takes an argument, the parser reads a mistyped "settings" as NAME and offers no
// longer command. That is why RunBackup makes the suggestion itself.
const Registration regBackup({
    .words = {"backup"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--json", .kind = Value::Flag, .help = "{\"profile\", \"backedUpTo\"}"}},
    .run = &RunBackup,
    .summary = "backs a profile up where the backup settings say, and verifies it",
    .examples = {"steplog-cli backup \"Player 1\""},
    .effect = Effect::Writes,
});
// NAME has no profile completion, since it names a backup that need not exist as a local profile.
const Registration regRestore({
    .words = {"restore"},
    .args = {{"NAME"}},
    .options = {{.name = "--json", .kind = Value::Flag, .help = "{\"profile\", \"restoredFrom\"}"}},
    .run = &RunRestore,
    .summary = "restores the backup NAME as a profile, as the app's backup dialog does",
    .examples = {"steplog-cli restore \"Player 1\""},
    .effect = Effect::Writes,
});
// Takes no arguments, so a stray word after it is compared with the longer commands that start
// with "backups", such as the one registered below.
const Registration regList({
    .words = {"backups"},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "an array of {\"name\", \"description\", \"size\", \"date\"}"}},
    .run = &RunList,
    .summary = "the backups there are: NAME<TAB>description<TAB>bytes<TAB>date, newest first",
    .examples = {"steplog-cli backups --json"},
});
const Registration regDelete({
    .words = {"backups", "delete"},
    .args = {{"NAME"}},
    .options = {{.name = "--json", .kind = Value::Flag, .help = "{\"profile\", \"deletedFrom\"}"}},
    .run = &RunDelete,
    .summary = "deletes the backup NAME",
    .examples = {"steplog-cli backups delete \"Old player\""},
    .effect = Effect::Writes,
});

}  // namespace
}  // namespace steplog::cli
