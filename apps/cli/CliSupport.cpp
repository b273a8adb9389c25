/*
 * Turns what the user typed into the things a command works on: a mix, a track, an open profile or
 * the contents of an input file. The lookups share one pattern: an exact match wins, then a looser
 * one, and a miss prints one line through Fail, with near names where there are some, and gives -1
 * or null, so the caller has only to stop. ReadInputFile differs in handing its reason back
 * through `error`. The catalogue and the profiles live in the Tracklist and Profiles singletons,
 * and OpenProfile must touch the catalogue first.
 */
#include "apps/cli/CliSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "apps/cli/CliCommands.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/StrictJson.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

namespace steplog::cli {
namespace fs = std::filesystem;

namespace {

// Only ASCII letters change. The bytes of other UTF-8 letters pass through, so those still compare
// by case, and the length stays the same.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Optimal string alignment distance (a swap of two neighbours counts once), on lower case.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::string x = Lower(a), y = Lower(b);
    // d[i][j] is the distance between the first i bytes of x and the first j bytes of y. Row 0 and
    // column 0 stand for an empty text, hence the extra one in each size.
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The swap case: "Pirme" for "Prime" costs 1 here, not the 2 that two replacements
            // would. The tests on i and j keep the look two cells back inside the table.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

// `last` stands in for the comma before the final name: A, B, C with " or " gives "A, B or C", and
// two names give "A or B". One name stands alone and an empty list gives an empty string.
std::string JoinNames(const std::vector<std::string>& names, std::string_view last) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? std::string(last) : std::string(", ");
        out += names[i];
    }
    return out;
}

// Gives the closest names already quoted, ready for a message, and keeps every name that ties for
// the smallest distance. An empty result means there is nothing useful to suggest.
std::vector<std::string> NearestNames(std::string_view given, const std::vector<std::string>& names) {
    // Close enough: a third of the letters wrong at most (one for short names), or the given text
    // is the start of a name ("Fies" for Fiesta, Fiesta2 and FiestaEX).
    size_t limit = std::max<size_t>(1, given.size() / 3);
    // One above the limit, so the first name within the limit always becomes the best so far.
    // Seven bytes given allow a distance of 2, five allow 1.
    size_t best = limit + 1;
    std::vector<std::string> nearest;
    for (const auto& name : names) {
        size_t d = EditDistance(given, name);
        if (d > limit) continue;
        if (d < best) {
            best = d;
            nearest.clear();
        }
        if (d == best) nearest.push_back(Quoted(name));
    }
    // Starts of names count only when nothing was close: "Fies" has a limit of 1 and is 2 away
    // from "Fiesta", so it is found here. A single letter would fit too many names.
    if (nearest.empty() && given.size() >= 2) {
        std::string lower = Lower(given);
        for (const auto& name : names)
            if (Lower(name).compare(0, lower.size(), lower) == 0) nearest.push_back(Quoted(name));
    }
    // More than five suggestions are dropped altogether, not cut to the first five.
    if (nearest.size() > 5) nearest.clear();
    return nearest;
}

// The exact pass must come first: with "Abc" and "abc" in the list, "abc" gives 1, while "ABC"
// fits both and gives -1.
int FindName(std::string_view given, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == given) return static_cast<int>(i);
    int found = -1;
    std::string lower = Lower(given);
    for (size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) != lower) continue;
        if (found >= 0) return -1;  // two names differ only in letter case: the case decides
        found = static_cast<int>(i);
    }
    return found;
}

// Gives the index in `names`, or -1 once the reason has been printed. With no near name, a list of
// up to 30 is printed whole; a longer one is left out of the message.
int MatchName(std::string_view kind, std::string_view given, const std::vector<std::string>& names) {
    if (int found = FindName(given, names); found >= 0) return found;
    std::string reason = "unknown " + std::string(kind) + " " + Quoted(given);
    std::vector<std::string> nearest = NearestNames(given, names);
    if (!nearest.empty()) {
        reason += "; did you mean " + JoinNames(nearest) + "?";
    } else if (names.size() <= 30) {
        std::vector<std::string> quoted;
        for (const auto& name : names) quoted.push_back(name);
        reason += "; use " + JoinNames(quoted);
    }
    Fail(reason);
    return -1;
}

// The catalogue counts as unread only when it has neither mixes nor tracks.
bool CatalogueReadable() {
    Tracklist& tracklist = Tracklist::Instance();
    if (!tracklist.mixes().empty() || !tracklist.tracks().empty()) return true;
    Fail("the catalogue " + Tracklist::DefaultFilePath().string() + " cannot be read (see --verbose)");
    return false;
}

// Mixes the catalogue lacks are skipped, so a position in this list is not a mix index; MatchMix
// goes back through the name to get one.
std::vector<std::string> ChartMixNames() {
    std::vector<std::string> names;
    Tracklist& tracklist = Tracklist::Instance();
    for (int mixT = Tracklist::FirstChartsMixT; mixT < static_cast<int>(Tracklist::MixIDs.size()); ++mixT)
        if (tracklist.FindMix(mixT)) names.emplace_back(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
    return names;
}

// A track's own ID wins over another track's alternative ID. Suggestions are drawn from the main
// IDs only.
Track* MatchTrack(std::string_view id) {
    Tracklist& tracklist = Tracklist::Instance();
    if (Track* track = tracklist.FindTrack(id)) return track;
    if (Track* track = tracklist.FindTrackByAltID(id)) return track;
    std::vector<std::string> ids;
    for (const Track* t : tracklist.tracks()) ids.push_back(t->ID);
    std::vector<std::string> nearest = NearestNames(id, ids);
    std::string reason = "no track with ID " + Quoted(id);
    reason += nearest.empty() ? "; catalogue find TITLE gives the IDs"
                              : "; did you mean " + JoinNames(nearest) + "?";
    Fail(reason);
    return nullptr;
}

int MatchMix(std::string_view given) {
    std::vector<std::string> names = ChartMixNames();
    int index = MatchName("mix", given, names);
    return index < 0 ? -1 : Tracklist::MixByID(names[static_cast<size_t>(index)]);
}

bool CheckProfileName(const std::string& name) {
    if (Profiles::IsValidProfileName(name)) return true;
    Fail("profile name " + Quoted(name) + " is not valid: " + Profiles::NameRuleProblem(name));
    return false;
}

bool IsFilterName(std::string_view name) {
    return name == "workout" || name == "goal" || name == "attitude";
}

// Any name other than "goal" and "attitude" gives the workout filter, so check the name with
// IsFilterName first. The reference points into `profile` and lives no longer than it does.
ChartFilter& FilterByName(Profile& profile, std::string_view name) {
    if (name == "goal") return profile.goalFilter;
    if (name == "attitude") return profile.attitudeFilter;
    return profile.workoutFilter;
}

// The error code overload keeps a folder that cannot be examined from throwing; it counts as
// absent.
bool ProfilesFolderExists() {
    std::error_code ec;
    return fs::is_directory(DataDirectory() / "Profiles", ec);
}

// Gives 0 when the command may run, otherwise the exit code from Fail. `words` must hold at least
// one word.
int CheckDataFolder(const Command& command) {
    static const std::set<std::string, std::less<>> kProfileCommands = {
        "profile", "result", "results", "filter", "pick", "sessions", "restore"};
    const std::string& first = command.words.front();
    // Of the backup commands only the bare "backup" is checked here; one with a second word
    // passes.
    if (!kProfileCommands.count(first) && !(first == "backup" && command.words.size() == 1)) return 0;
    const fs::path data = DataDirectory();
    for (const char* name : {"Profiles", "Imports"})
        if (std::string problem = DataSubfolderProblem(data / name); !problem.empty()) return Fail(problem);
    if (command.effect == Effect::Writes) {
        std::error_code ec;
        // Without a Profiles folder the test falls to its parent, where that folder would have to
        // be made. If neither exists, nothing is refused here.
        fs::path folder = fs::is_directory(data / "Profiles", ec) ? data / "Profiles" : data;
        if (fs::is_directory(folder, ec) && !IsWritableFolder(folder))
            return Fail("the data folder " + data.string() + " is read-only; nothing written");
    }
    return 0;
}

// Starts with its own ": ", so it can be added to the end of a message whether or not there is a
// problem to tell.
std::string SaveProblemText() {
    const std::string& problem = Profile::LastSaveProblem();
    return problem.empty() ? std::string() : ": " + problem;
}

Profile* OpenProfile(const std::string& name, ProfileAccess access, std::string_view onlyTrackID) {
    // An empty ID means no restriction to one track. The nullptr picks the overload taking a
    // pointer to a list, not this one again.
    if (onlyTrackID.empty()) return OpenProfile(name, access, nullptr);
    std::vector<std::string> ids{std::string(onlyTrackID)};
    return OpenProfile(name, access, &ids);
}

// Gives the loaded profile, now the current one, or null once the reason has been printed.
// `onlyTrackIDs` matters only for a writing access; a read-only load ignores it. The profile is
// switched to last, so a refused one never becomes current.
Profile* OpenProfile(const std::string& name, ProfileAccess access,
                     const std::vector<std::string>* onlyTrackIDs) {
    if (!CheckProfileName(name)) return nullptr;
    if (access == ProfileAccess::ReadOnly && !ProfilesFolderExists()) {
        Fail("no profile named " + Quoted(name) + " (no profiles in " + DataDirectory().string() + ")");
        return nullptr;
    }
    // The catalogue is made first so that it outlives the profiles manager at exit (the manager
    // unlinks the current profile from the catalogue's tracks when it is destroyed).
    if (!CatalogueReadable()) return nullptr;
    Profiles& profiles = Profiles::Instance();
    Profile* profile = profiles.Find(name);
    if (!profile) profile = profiles.FindAnyCase(name);
    if (!profile) {
        std::vector<std::string> names;
        for (const Profile* p : profiles.GetSortedList()) names.push_back(p->name());
        std::vector<std::string> nearest = NearestNames(name, names);
        std::string reason = "no profile named " + Quoted(name);
        if (!nearest.empty()) reason += "; did you mean " + JoinNames(nearest) + "?";
        Fail(reason);
        return nullptr;
    }
    if (access == ProfileAccess::ReadOnly) {
        if (!profile->isLoaded() && !profile->LoadFromFiles(Profile::LoadMode::ReadOnly)) {
            Fail("profile " + Quoted(name) + " cannot be read: " + profile->loadProblem());
            return nullptr;
        }
        profiles.SwitchTo(*profile);
    } else {
        // Read without writing: the merged full file is written with the command's change, so a
        // command whose save fails leaves the files as they were.
        if (!profile->isLoaded() && !profile->LoadFromFiles(Profile::LoadMode::Deferred, onlyTrackIDs)) {
            Fail("profile " + Quoted(name) + " cannot be read: " + profile->loadProblem() +
                 "; nothing written");
            return nullptr;
        }
        // Tested after the load and outside its condition, so a profile that was already loaded is
        // refused as well.
        if (profile->isReadOnly()) {
            Fail("profile " + Quoted(name) + " was saved by a newer version of Steplog; nothing written");
            return nullptr;
        }
        profiles.SwitchTo(*profile);
    }
    return profile;
}

// Gives the whole contents, or nothing with the reason in `error`, which is left alone on success.
// Nothing is printed here.
std::optional<std::string> ReadInputFile(const std::string& file, size_t limit, std::string_view what,
                                         std::string& error) {
    std::string shown = file == "-" ? "standard input" : Quoted(file);
    std::string text;
    FILE* in = stdin;
    if (file != "-") {
        std::error_code ec;
        // Asked before opening, because on some systems fopen succeeds on a folder and only the
        // read fails, with a less helpful reason.
        if (fs::is_directory(file, ec)) {
            error = shown + " is a folder, not " + std::string(what);
            return std::nullopt;
        }
        in = std::fopen(file.c_str(), "rb");
        if (!in) {
            error = "cannot read " + shown + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    char buffer[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        // Tested before appending, so `text` never grows past the limit, and input of exactly
        // `limit` bytes is accepted.
        if (text.size() + n > limit) {
            tooLarge = true;
            break;
        }
        text.append(buffer, n);
    }
    // The error flag has to be taken before fclose, after which the stream may not be used.
    // Standard input is left open.
    bool failed = std::ferror(in);
    if (in != stdin) std::fclose(in);
    if (tooLarge) {
        // The shift turns bytes into whole MiB, rounding down: 16777216 shows as 16.
        error = shown + " is larger than " + std::to_string(limit >> 20) + " MiB";
        return std::nullopt;
    }
    if (failed) {
        error = "cannot read " + shown;
        return std::nullopt;
    }
    return text;
}

// Only adds an "s": 1 gives "1 track", 0 gives "0 tracks". Words with another plural do not fit.
std::string Plural(long long count, std::string_view word) {
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

void PrintJson(const Json& value) {
    std::string text = WriteStrictJson(value, JsonStyle::Compact);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The escaping happens here, so pass the text raw.
Json JsonText(std::string_view text) {
    return Json(JsonEscaped(text));
}

// Each control byte becomes one space, so "a\nb" prints as "a b" and the length is kept. The cast
// matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and be blanked
// too.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

}  // namespace steplog::cli
