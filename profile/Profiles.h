#pragma once
// The profiles found on the device and the current one, which every screen reads.
//
// Profiles::Instance() is created on first access: it scans DataDirectory()/Profiles/ (each name
// found gets a Profile that is not loaded yet). A profile is loaded from its files when it first
// becomes current. Names that come from outside (typed by the player, given on the command line,
// named by a backup) must pass the name rule before they are used: one or more ASCII letters,
// digits, underscores or spaces, so a name can never reach outside the storage folder; no blank at
// either end; at most kMaxNameLength characters, so that every file the storage writes for the
// name (the longest is a patch file's temporary copy) fits the file system's name limit.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile/Forward.h"
#include "profile/Profile.h"
#include "profile/SaveEntry.h"

namespace steplog {

class Profiles {
public:
    // Scans `storagePath` (created when missing) for profile files. A storage folder that is a
    // symbolic link or not a folder is refused: nothing is read from or written into it, no profile
    // is listed or created, and storageProblem() says why.
    Profiles(Tracklist& tracklist, std::filesystem::path storagePath);
    // With the process's catalogue, read when a profile first needs it (listing needs none).
    explicit Profiles(std::filesystem::path storagePath);
    ~Profiles();
    Profiles(const Profiles&) = delete;
    Profiles& operator=(const Profiles&) = delete;

    // --- The process-wide manager
    static Profiles& Instance();
    static Profile* Current();
    // Replaces the process-wide manager (tests and the command line, after setting the data
    // directory); the previous one is unlinked and kept alive until the process ends.
    static Profiles& ReplaceInstance(std::unique_ptr<Profiles> profiles);

    Profile* current() const { return current_; }
    const std::filesystem::path& storagePath() const { return storagePath_; }
    // Why the storage folder was refused, "" when it is used.
    const std::string& storageProblem() const { return storageProblem_; }

    // --- Profiles
    // All profiles, the most recently saved first.
    std::vector<Profile*> GetSortedList() const;
    Profile* Find(std::string_view name) const;
    // The profile of that name, created (empty, loaded) when missing; null (logged) when the name
    // breaks the character rule.
    Profile* GetOrCreateProfile(std::string_view name);
    // A new profile, saved at once; null (logged, nothing written) when the name is not valid or
    // already taken in any letter case. Raises onProfileListUpdated.
    Profile* CreateNewProfile(std::string_view name);
    // The longest file name the storage writes for a profile is
    // "<name>.yyMMdd-HHmmss.patch.json.zip.tmp<16 hex digits>"; file names are at most 255 bytes.
    static constexpr size_t kLongestFileSuffix =
        std::string_view(".yyMMdd-HHmmss.patch.json.zip.tmp").size() + 16;
    static constexpr size_t kMaxNameLength = 255 - kLongestFileSuffix;
    // The name rule: "^[a-zA-Z0-9_ ]+$", no leading or trailing blank, at most kMaxNameLength.
    static bool IsValidProfileName(std::string_view name);
    // Why a name breaks the name rule, "" when it passes.
    static std::string NameRuleProblem(std::string_view name);
    // Why a name cannot be used for a new profile, "" when it can: the name rule, and no profile
    // has that name in any letter case, and the storage folder is used.
    std::string NewProfileNameProblem(std::string_view input) const;
    bool IsNewProfileNameValid(std::string_view input) const { return NewProfileNameProblem(input).empty(); }
    // The profile whose name equals `name` in some letter case, or null.
    Profile* FindAnyCase(std::string_view name) const;

    // Unlinks the current profile, loads `profile` when needed, makes it current and links it.
    // Raises onProfileSwitch.
    void SwitchTo(Profile& profile);

    SaveEntry GenerateSaveEntry(std::string_view name, std::string_view stamp) const {
        return MakeSaveEntry(storagePath_, name, stamp);
    }

    // --- Backups
    // A profile of that name loaded from a backup's compressed full document and saved as a new
    // full file; null (logged) when the name breaks the rule. Raises onProfileListUpdated.
    Profile* CreateProfileFromBackup(std::string_view name, std::string_view data);
    // The same from a backup document already read and checked.
    Profile* CreateProfileFromBackup(std::string_view name, Profile::ParsedDocument& document);
    // Replaces the profile of that name by a fresh one restored from the backup and makes it current.
    Profile* SwitchToProfileFromBackup(std::string_view profileName, std::string_view data);
    Profile* SwitchToProfileFromBackup(std::string_view profileName, Profile::ParsedDocument& document);

private:
    template <class Data>
    Profile* CreateFromBackup(std::string_view name, Data& data);
    Profile& AddProfile(std::string_view name);
    void Open();
    void Scan();

    Tracklist* tracklist_;  // none: the process's catalogue, when first needed
    std::filesystem::path storagePath_;
    std::string storageProblem_;
    Profile* current_ = nullptr;
    std::map<std::string, std::unique_ptr<Profile>, std::less<>> profiles_;
    // Profiles replaced by a restore: screens may still point at them during this run.
    std::vector<std::unique_ptr<Profile>> replaced_;
};

}  // namespace steplog
