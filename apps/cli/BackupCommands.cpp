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

// The usage strings serve both the handlers' own error messages and the registrations at the end,
// so the two cannot drift apart. They start at the command words because Usage() puts the program
// name in front.
constexpr const char* kSettingsUsage =
    "backup settings [--webdav URL --user USER [--timeout SECONDS] | --folder DIR]";
constexpr const char* kBackupUsage = "backup NAME";
constexpr const char* kRestoreUsage = "restore NAME";
constexpr const char* kListUsage = "backups [--json]";
constexpr const char* kDeleteUsage = "backups delete NAME";

// Returns 2, the exit code for wrong usage, so a handler can end with "return Usage(...)"; Fail()
// gives 1 for a command that was understood but did not work.
int Usage(const char* usage) {
    std::fprintf(stderr, "usage: steplog-cli %s\n", usage);
    return 2;
}

// Runs the service's answers until `done` holds.
template <class Done>
void WaitFor(Done done) {
    while (!done()) MainThreadCallbacks::WaitAndRunPending(std::chrono::milliseconds(200));
}

// The active service from the settings, or a one-line reason.
SavedGamesService* ActiveService(std::string& error) {
    // An empty string means the service was activated. The caller's text is overwritten either
    // way, so it holds a reason only after a null return.
    error = ActivateSavedGamesFromSettings();
    if (!error.empty()) {
        error = "backup settings: " + error;
        // The hint hangs on the wording of the activation message: if that text changes, the match
        // must change with it or the hint is no longer added.
        if (error.find("no backup server") != std::string::npos)
            error += " (run: steplog-cli backup settings --webdav URL --user USER, or --folder DIR)";
        return nullptr;
    }
    return SavedGamesService::Active();
}

// Leaves the line as it is when the service has no last error, so that no message ends in a bare
// colon.
std::string WithReason(const std::string& line, const SavedGamesService& service) {
    return service.LastError().empty() ? line : line + ": " + service.LastError();
}

// Signs in; false (printed) when that failed.
bool SignIn(SavedGamesService& service) {
    // Empty until the service answers, so it serves as both the result and the "answered" flag
    // that WaitFor tests.
    std::optional<SavedGameRequestStatus> status;
    // The callback writes to a local variable by reference, so this function must not return
    // before the answer has run; the WaitFor below ensures that.
    service.SignIn([&](SavedGameRequestStatus s) { status = s; });
    WaitFor([&] { return status.has_value(); });
    if (*status == SavedGameRequestStatus::Success) return true;
    // Fail() is called only for its message here. Callers see false and choose the exit code
    // themselves.
    Fail(WithReason("cannot sign in to " + service.Describe() + ", error " + ToString(*status), service));
    return false;
}

// The password for the settings: $STEPLOG_WEBDAV_PASSWORD, else asked on the terminal without
// echo, else one line of standard input (a pipe from a password manager).
std::optional<std::string> ReadPassword(const std::string& prompt) {
    // A variable that is set but empty still counts: it returns an empty string without a prompt,
    // and RunSettings then refuses it.
    if (const char* env = std::getenv(BackupSettings::kPasswordVariable)) return std::string(env);
    std::string line;
    bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        // The prompt goes to stderr so that stdout carries only results. It is flushed because it
        // has no line break.
        std::fprintf(stderr, "%s", prompt.c_str());
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Works on a copy, since the untouched state in "saved" is needed to put the terminal back
        // after reading.
        termios quiet = saved;
        // Only echo is switched off. Line editing stays as it was, so the terminal still handles
        // backspace before the line arrives here.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // An int rather than a char, so that EOF stays distinct from every byte value, 0xFF included.
    int c;
    // Tells an empty line from input that ended before the first byte; "line" is empty in both
    // cases.
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        any = true;
        line += static_cast<char>(c);
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the line break is printed here; otherwise the next
        // message would follow the prompt on the same line.
        std::fprintf(stderr, "\n");
    }
    // Input with Windows line ends leaves a carriage return before the line break: "abc\r\n" has
    // to give "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Nothing at all was read. Text that ends without a line break is still accepted: "abc"
    // followed by EOF returns "abc".
    if (!any && c == EOF) return std::nullopt;
    return line;
}

// Without options this shows the current settings and writes nothing. With options it builds new
// settings, either a folder or a server, checks them, asks for a password if one is needed and
// saves last, so a failure on the way leaves before Save() is reached.
int RunSettings(const std::vector<std::string>& args) {
    SetLogLevel(LogLevel::Warning);
    std::optional<std::string> url, user, folder, timeout;
    for (size_t i = 0; i < args.size(); ++i) {
        // Points at the variable that the option fills, or is null for an unknown option. The
        // checks for a missing value and for a repeated option are thus written once for all four.
        std::optional<std::string>* slot = args[i] == "--webdav"    ? &url
                                           : args[i] == "--user"    ? &user
                                           : args[i] == "--folder"  ? &folder
                                           : args[i] == "--timeout" ? &timeout
                                                                    : nullptr;
        if (!slot) {
            std::fprintf(stderr, "steplog-cli: unknown option \"%s\"\n", args[i].c_str());
            return Usage(kSettingsUsage);
        }
        // Must come before the value is read through args[++i], which would run past the end when
        // the option is the last argument.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "steplog-cli: %s needs a value\n", args[i].c_str());
            return 2;
        }
        if (slot->has_value()) {
            std::fprintf(stderr, "steplog-cli: %s given twice\n", args[i].c_str());
            return 2;
        }
        *slot = args[++i];
    }
    if (!url && !user && !folder && !timeout) {
        BackupSettings::LoadResult loaded = BackupSettings::Load();
        if (!loaded.error.empty()) return Fail(loaded.error);
        std::printf("%s\n", loaded.settings.Describe().c_str());
        // Only the state of the password is shown, never its text. The environment is tested
        // first, so it is named as the source even when settings.password is filled.
        if (loaded.settings.kind == BackupSettings::Kind::WebDav)
            std::printf("password: %s\n", loaded.passwordFromEnvironment     ? "from $STEPLOG_WEBDAV_PASSWORD"
                                          : loaded.settings.password.empty() ? "not set"
                                                                             : "stored");
        std::printf("settings file: %s\n", BackupSettings::File().c_str());
        return 0;
    }
    // Starts from the defaults and not from Load(): a timeout left out now takes its default value
    // and is not carried over from an earlier call.
    BackupSettings settings;
    if (folder) {
        if (url || user || timeout) {
            std::fprintf(
                stderr,
                "steplog-cli: --folder goes alone; --webdav, --user and --timeout are for a server\n");
            return Usage(kSettingsUsage);
        }
        settings.kind = BackupSettings::Kind::Folder;
        settings.folder = *folder;
    } else {
        // A lone --timeout also ends here, because it says nothing about which server is meant.
        if (!url || !user) {
            std::fprintf(stderr, "steplog-cli: a server needs both --webdav URL and --user USER\n");
            return Usage(kSettingsUsage);
        }
        settings.kind = BackupSettings::Kind::WebDav;
        settings.url = *url;
        settings.user = *user;
        if (timeout) {
            // strtol stops at the first character it cannot use and leaves "end" there. "30s"
            // gives t = 30 with "end" at the "s", so *end is not zero and the value is refused. An
            // empty text needs its own test, as "end" is then at the terminator; a number too
            // large for long is clamped and fails the limit of 600.
            char* end = nullptr;
            long t = std::strtol(timeout->c_str(), &end, 10);
            if (timeout->empty() || *end || t < 1 || t > 600)
                return Fail("--timeout wants seconds from 1 to 600, got \"" + *timeout + "\"");
            settings.timeoutSeconds = static_cast<int>(t);
        }
    }
    // Checked before the password is asked for, so nobody types one for settings that are then
    // refused.
    if (std::string problem = settings.Check(); !problem.empty()) return Fail(problem);
    if (settings.kind == BackupSettings::Kind::WebDav) {
        auto password = ReadPassword("Password for " + settings.user + " at " + settings.url + ": ");
        // Treats ended input and an empty password alike: server settings are not saved without a
        // password.
        if (!password || password->empty())
            return Fail("no password given (set $STEPLOG_WEBDAV_PASSWORD or type it when asked)");
        settings.password = *password;
    }
    std::string error;
    if (!settings.Save(&error)) return Fail(error);
    std::printf("Backups go to %s (settings in %s)\n", settings.Describe().c_str(),
                BackupSettings::File().c_str());
    return 0;
}

// Runs one backup or restore operation; the one-line reason of its first error on failure.
int RunOperation(bool upload, const std::string& name, SavedGamesService& service) {
    // Each report of the operation with its success flag, in order of arrival. Both the restore
    // case and the failure reason below are read from here.
    std::vector<std::pair<bool, std::string>> lines;
    // Set by the operation's completion callback. Both callbacks refer to locals of this function,
    // so it has to wait for completion before it leaves.
    bool finished = false;
    auto operation = SavedGamesOperation::Start(
        upload, [&] { finished = true; },
        [&](bool ok, const std::string& text) { lines.emplace_back(ok, text); });
    WaitFor([&] { return finished; });
    if (operation->succeeded()) {
        // When the selector in RunRestore finds no match it answers as if the user had closed the
        // selection, and the operation still counts as succeeded. The exact text of the last
        // report is what gives this away, so it must stay equal to the text the operation sends.
        if (!upload && !lines.empty() && lines.back().second == "User decided not to restore")
            return Fail("no backup named \"" + name + "\" on " + service.Describe());
        return 0;
    }
    // Joins the failed reports in order and skips the good ones: failed "A", good "B" and failed
    // "C" give "A: C".
    std::string reason;
    for (const auto& [ok, text] : lines) {
        if (ok) continue;
        reason += reason.empty() ? text : ": " + text;
    }
    return Fail((upload ? "backup of \"" : "restore of \"") + name + "\" failed: " + reason);
}

int RunBackup(const std::vector<std::string>& args) {
    // An argument that starts with "--" is taken for a mistyped option and not for a profile name.
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) return Usage(kBackupUsage);
    SetLogLevel(LogLevel::Warning);
    const std::string& name = args[0];
    if (!Profiles::IsValidProfileName(name))
        return Fail("profile name \"" + name +
                    "\" is not valid: use ASCII letters, digits, spaces and underscores");
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    Profile* profile = Profiles::Instance().Find(name);
    if (!profile) return Fail("no profile named \"" + name + "\"");
    // RunOperation uses the name only in its messages and hands no profile to the operation, so
    // the wanted profile has to be the current one before it starts.
    Profiles::Instance().SwitchTo(*profile);
    // Tested after the switch and before the operation, so that a profile whose data could not be
    // loaded is not uploaded.
    if (!profile->isLoaded()) return Fail("profile \"" + name + "\" cannot be read; nothing was backed up");
    int code = RunOperation(true, name, *service);
    if (code == 0) std::printf("%s backed up to %s (verified)\n", name.c_str(), service->Describe().c_str());
    return code;
}

int RunRestore(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) return Usage(kRestoreUsage);
    SetLogLevel(LogLevel::Warning);
    const std::string& name = args[0];
    if (!Profiles::IsValidProfileName(name))
        return Fail("profile name \"" + name +
                    "\" is not valid: use ASCII letters, digits, spaces and underscores");
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    // The command line's selection screen picks the backup named on it.
    service->SetSelector([name](SavedGamesService&, const SelectSavedGameRequest&,
                                std::vector<SavedGameMetadata> games, SelectCallback answer) {
        // The name is captured by copy, so the selector does not depend on this handler's
        // arguments. It returns straight after a match, so that a request gets one answer and not
        // a second one from the line after the loop.
        for (const SavedGameMetadata& game : games) {
            if (game.filename == name) {
                answer(SelectUIStatus::SavedGameSelected, game);
                return;
            }
        }
        // Reports a missing name as a closed selection; RunOperation turns that into "no backup
        // named ...".
        answer(SelectUIStatus::UserClosedUI, {});
    });
    Profiles::Instance();  // the scan, before the restore replaces anything
    int code = RunOperation(false, name, *service);
    if (code == 0) std::printf("%s restored from %s\n", name.c_str(), service->Describe().c_str());
    return code;
}

// Returns the text with its quotes: a"b becomes "a\"b". Bytes from 0x80 up are copied unchanged,
// so UTF-8 text stays as it is.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Every saved game, newest first; nothing (printed) when the service failed.
std::optional<std::vector<SavedGameMetadata>> FetchAll(SavedGamesService& service, const char* what) {
    // A failed sign-in has already printed its reason, so callers of FetchAll return 1 without a
    // message of their own.
    if (!SignIn(service)) return std::nullopt;
    std::optional<SavedGameRequestStatus> status;
    // Takes a copy of the list in the callback, so the result does not depend on how long the
    // service keeps its own. The order is the service's; nothing is sorted here.
    std::vector<SavedGameMetadata> games;
    service.FetchAllSavedGames(DataSource::ReadNetworkOnly,
                               [&](SavedGameRequestStatus s, const std::vector<SavedGameMetadata>& all) {
                                   status = s;
                                   games = all;
                               });
    WaitFor([&] { return status.has_value(); });
    if (*status != SavedGameRequestStatus::Success) {
        // "what" completes the sentence: "list the backups" gives "cannot list the backups on ...,
        // error ...".
        Fail(WithReason(
            std::string("cannot ") + what + " on " + service.Describe() + ", error " + ToString(*status),
            service));
        return std::nullopt;
    }
    return games;
}

int RunList(const std::vector<std::string>& args) {
    bool json = false;
    for (const std::string& a : args) {
        if (a != "--json") {
            std::fprintf(stderr, "steplog-cli: unknown option \"%s\"\n", a.c_str());
            return Usage(kListUsage);
        }
        json = true;
    }
    SetLogLevel(LogLevel::Warning);
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    auto games = FetchAll(*service, "list the backups");
    if (!games) return 1;
    // The output is collected first and written in one go at the end, so a failed fetch leaves
    // stdout empty, without half a JSON array.
    std::string out = json ? "[" : "";
    for (size_t i = 0; i < games->size(); ++i) {
        const SavedGameMetadata& g = (*games)[i];
        // A backup without a date gets an empty text, so the JSON key and the last column are
        // there for every entry.
        std::string date = g.lastModified ? FormatDateMinutes(*g.lastModified) : "";
        if (json) {
            out += (i ? ",\n " : "\n ");
            out += "{\"name\": " + JsonText(g.filename) + ", \"description\": " + JsonText(g.description) +
                   ", \"size\": " + std::to_string(g.size) + ", \"date\": " + JsonText(date) + "}";
        } else {
            out += g.filename + "\t" + g.description + "\t" + std::to_string(g.size) + "\t" + date + "\n";
        }
    }
    // Closes the array. No backups give "[]"; otherwise each object has a line of its own and the
    // bracket follows on the next.
    if (json) out += games->empty() ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Unlike backup and restore, this does not apply the profile name rule: the name only has to equal
// one in the service's list, so a backup whose name no profile could have can still be deleted.
int RunDelete(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) return Usage(kDeleteUsage);
    SetLogLevel(LogLevel::Warning);
    const std::string& name = args[0];
    std::string error;
    SavedGamesService* service = ActiveService(error);
    if (!service) return Fail(error);
    auto games = FetchAll(*service, "list the backups");
    if (!games) return 1;
    // Points into "games", which therefore has to stay alive and unchanged until the deletion has
    // been answered.
    const SavedGameMetadata* found = nullptr;
    for (const SavedGameMetadata& g : *games)
        if (g.filename == name) found = &g;
    if (!found) return Fail("no backup named \"" + name + "\" on " + service->Describe());
    std::optional<SavedGameRequestStatus> status;
    service->Delete(*found, [&](SavedGameRequestStatus s) { status = s; });
    WaitFor([&] { return status.has_value(); });
    if (*status != SavedGameRequestStatus::Success)
        return Fail(
            WithReason("cannot delete backup \"" + name + "\", error " + ToString(*status), *service));
    std::printf("Deleted backup %s from %s\n", name.c_str(), service->Describe().c_str());
    return 0;
}

// Constructing these objects at program start puts the handlers into Commands(); nothing else
// refers to them. The list is a static inside that function, so it exists by the first
// registration, whichever source file is initialised first.
const Registration regSettings({"backup", "settings"}, kSettingsUsage, &RunSettings);
const Registration regBackup({"backup"}, kBackupUsage, &RunBackup);
const Registration regRestore({"restore"}, kRestoreUsage, &RunRestore);
const Registration regList({"backups"}, kListUsage, &RunList);
const Registration regDelete({"backups", "delete"}, kDeleteUsage, &RunDelete);

}  // namespace
}  // namespace steplog::cli
