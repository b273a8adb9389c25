#pragma once
// The profiles found on the device and the current one, which every screen reads.
//
// Profiles::Instance() is created on first access: it scans DataDirectory()/Profiles/ (each name
// found gets a Profile that is not loaded yet). A profile is loaded from its files when it first
// becomes current. Names that come from outside (typed by the player, given on the command line,
// named by a backup) must pass the name rule before they are used: one or more ASCII letters,
// digits, underscores or spaces, so a name can never reach outside the storage folder.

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
    // Scans `storagePath` (created when missing) for profile files.
    Profiles(Tracklist& tracklist, std::filesystem::path storagePath);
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
    // The character rule: "^[a-zA-Z0-9_ ]+$".
    static bool IsValidProfileName(std::string_view name);
    // The character rule, and no profile has that name in any letter case.
    bool IsNewProfileNameValid(std::string_view input) const;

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
    // Replaces the profile of that name by a fresh one restored from the backup and makes it current.
    Profile* SwitchToProfileFromBackup(std::string_view profileName, std::string_view data);

private:
    Profile& AddProfile(std::string_view name);
    void Scan();

    Tracklist* tracklist_;
    std::filesystem::path storagePath_;
    Profile* current_ = nullptr;
    std::map<std::string, std::unique_ptr<Profile>, std::less<>> profiles_;
    // Profiles replaced by a restore: screens may still point at them during this run.
    std::vector<std::unique_ptr<Profile>> replaced_;
};

}  // namespace steplog
