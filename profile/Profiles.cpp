/*
 * Keeps one profile object per name for a storage folder and tracks which of them is current.
 * Opening the folder sorts its zip files by name and hands each to its profile; the contents are
 * loaded only when a profile is first switched to. Creating and restoring both check the storage
 * and the name before the map changes. The current profile is the one linked to the charts, so
 * each path that changes it unlinks the old one first.
 */
#include "profile/Profiles.h"

#include <algorithm>
#include <cctype>

#include "catalogue/MixSelection.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/Notifications.h"

namespace steplog {
namespace fs = std::filesystem;

namespace {

// The manager lives until the process ends and is never destroyed: at exit it would otherwise
// unlink its profile from a catalogue that may already be gone.
std::unique_ptr<Profiles>& InstanceSlot() {
    static auto* instance = new std::unique_ptr<Profiles>();
    return *instance;
}

// Managers that were replaced stay alive here, so pointers to their profiles remain valid after
// ReplaceInstance.
std::vector<std::unique_ptr<Profiles>>& RetiredInstances() {
    static auto* retired = new std::vector<std::unique_ptr<Profiles>>();
    return *retired;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative char values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Profiles::Profiles(Tracklist& tracklist, fs::path storagePath)
    : tracklist_(&tracklist), storagePath_(std::move(storagePath)) {
    Open();
}

// Without a tracklist of its own, the manager builds profiles through the constructor that takes
// none; restoring a backup falls back to Tracklist::Instance().
Profiles::Profiles(fs::path storagePath) : tracklist_(nullptr), storagePath_(std::move(storagePath)) {
    Open();
}

void Profiles::Open() {
    LogInfo("Storage path = {0}", storagePath_.string());
    // A problem found here leaves the list empty and the folder uncreated. The text is kept, since
    // the creating and restoring methods refuse to work while it is set.
    storageProblem_ = DataSubfolderProblem(storagePath_);
    if (!storageProblem_.empty()) {
        LogError("{0}", storageProblem_);
        return;
    }
    EnsureDirectory(storagePath_);
    Scan();
}

Profiles::~Profiles() {
    if (current_) current_->LinkCharts(false);
}

// The first call builds the manager and so scans the folder; Current() can trigger this too.
Profiles& Profiles::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<Profiles>(DataDirectory() / "Profiles" / "");
    return *slot;
}

Profile* Profiles::Current() {
    return Instance().current_;
}

// The given pointer must hold a manager, as the returned reference is to it. A current profile it
// brings along is linked again through SwitchTo, which also raises the switch event; without one,
// no event is raised.
Profiles& Profiles::ReplaceInstance(std::unique_ptr<Profiles> profiles) {
    auto& slot = InstanceSlot();
    if (slot) {
        if (slot->current_) slot->current_->LinkCharts(false);
        slot->current_ = nullptr;
        RetiredInstances().push_back(std::move(slot));
    }
    slot = std::move(profiles);
    // The old source captured the retired manager, so it is dropped before SwitchTo installs one
    // for the new manager.
    SetMixSelectionSource({});
    if (slot && slot->current_) slot->SwitchTo(*slot->current_);
    return *slot;
}

void Profiles::Scan() {
    for (const FileEntry& file : ListFiles(storagePath_)) {
        const std::string& fileName = file.name;
        // The length test comes first because size() - 4 would wrap around for shorter names. The
        // ending is matched in lower case only.
        if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, ".zip") != 0) continue;
        size_t dot = fileName.find('.');
        // The first dot ends the profile name; a file called just ".zip" would give an empty one.
        if (dot == std::string::npos || dot == 0) continue;
        // Only names of profile files make a profile; a stray "notes.zip" does not, and a copy such
        // as "P.copy.json.zip" is no generation.
        std::string_view tail = std::string_view(fileName).substr(dot + 1);
        if (!Profile::IsProfileFileTail(tail)) {
            // "notes.zip" leaves the tail "zip" and is skipped silently, while "P.copy.json.zip"
            // leaves "copy.json.zip" and is logged.
            if (tail.size() >= 8 && tail.substr(tail.size() - 8) == "json.zip")
                LogWarning("Ignoring {0}: its name holds no time stamp of a save", fileName);
            continue;
        }
        std::string_view name = std::string_view(fileName).substr(0, dot);
        // A copy made by hand ("P1 (copy).json.zip") has no profile's name: no profile of its own.
        if (!IsValidProfileName(name)) {
            LogWarning("Ignoring {0}: \"{1}\" is not a profile name", fileName, name);
            continue;
        }
        // Several files with the same name before the dot all reach the same object.
        Profile& profile = AddProfile(name);
        profile.HandleFile(std::string_view(fileName).substr(dot + 1), file);
    }
}

// Returns the existing profile or adds an unloaded one. Names are not checked here, so callers
// must do that first.
Profile& Profiles::AddProfile(std::string_view name) {
    auto it = profiles_.find(name);
    if (it != profiles_.end()) return *it->second;
    auto profile = tracklist_ ? std::make_unique<Profile>(*tracklist_, std::string(name), storagePath_)
                              : std::make_unique<Profile>(std::string(name), storagePath_);
    Profile& added = *profile;
    profiles_.emplace(std::string(name), std::move(profile));
    return added;
}

std::vector<Profile*> Profiles::GetSortedList() const {
    std::vector<Profile*> list;
    for (const auto& [name, profile] : profiles_) list.push_back(profile.get());
    // Latest save stamp first; profiles with equal stamps keep the order of the map.
    std::stable_sort(list.begin(), list.end(),
                     [](const Profile* a, const Profile* b) { return a->lastSaveStamp > b->lastSaveStamp; });
    return list;
}

Profile* Profiles::Find(std::string_view name) const {
    auto it = profiles_.find(name);
    return it == profiles_.end() ? nullptr : it->second.get();
}

// An exact match is returned before any check, even when the storage has a problem. A new profile
// exists only in memory: nothing is saved and no list event is raised.
Profile* Profiles::GetOrCreateProfile(std::string_view name) {
    if (Profile* found = Find(name)) return found;
    if (!storageProblem_.empty()) {
        LogError("Profile '{0}' cannot be made: {1}", name, storageProblem_);
        return nullptr;
    }
    if (!IsValidProfileName(name)) {
        LogError("Profile name '{0}' is not valid", name);
        return nullptr;
    }
    // Two profiles whose names differ only in letter case would be one on a file system that
    // ignores case, and the player could not tell them apart.
    if (Profile* other = FindAnyCase(name)) {
        LogError("Profile name '{0}' is taken by '{1}'", name, other->name());
        return nullptr;
    }
    return &AddProfile(name);
}

Profile* Profiles::CreateNewProfile(std::string_view name) {
    if (!IsNewProfileNameValid(name)) {
        LogError("Profile name '{0}' cannot be used: {1}", name, NewProfileNameProblem(name));
        return nullptr;
    }
    Profile& profile = AddProfile(name);
    if (!profile.SaveFull()) {
        // Nothing was written: the profile does not exist on disk, so it is not listed either.
        if (current_ != &profile) profiles_.erase(std::string(name));
        return nullptr;
    }
    Notifications::onProfileListUpdated.Raise();
    return &profile;
}

// Returns an empty text when the name fits. Dots are refused, which lets Scan split a file name at
// its first dot and get the whole profile name back.
std::string Profiles::NameRuleProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > Profiles::kMaxNameLength)
        return fmt::format("the name is longer than {0} characters", Profiles::kMaxNameLength);
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == ' ';
        if (!ok) return "use ASCII letters, digits, spaces and underscores only";
    }
    // front() and back() need at least one character, which the first test ensures.
    if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a blank";
    return {};
}

bool Profiles::IsValidProfileName(std::string_view name) {
    return NameRuleProblem(name).empty();
}

// An exact match counts as well. With "P1" in the list, "p1" finds it.
Profile* Profiles::FindAnyCase(std::string_view name) const {
    std::string lower = Lower(name);
    for (const auto& [existing, profile] : profiles_)
        if (Lower(existing) == lower) return profile.get();
    return nullptr;
}

std::string Profiles::NewProfileNameProblem(std::string_view input) const {
    if (!storageProblem_.empty()) return storageProblem_;
    std::string problem = NameRuleProblem(input);
    if (!problem.empty()) return problem;
    if (Profile* existing = FindAnyCase(input))
        return fmt::format("a profile named \"{0}\" already exists", existing->name());
    return {};
}

void Profiles::SwitchTo(Profile& profile) {
    // The old links go before the new ones are made. Switching to the profile that is already
    // current therefore unlinks and relinks it.
    if (current_) current_->LinkCharts(false);
    LogInfo("Switching to profile {0}", profile.name());
    // Loaded once only: switching back later keeps what is in memory.
    if (!profile.isLoaded()) profile.LoadFromFiles();
    current_ = &profile;
    profile.LinkCharts(true);
    // Captures the manager rather than the profile, so the source follows later switches and gives
    // an empty selection while no profile is current.
    SetMixSelectionSource([this]() -> MixSelection {
        if (!current_) return {};
        return current_->CurrentMixSelection();
    });
    // Raised last, so handlers find the profile loaded, linked and current.
    Notifications::onProfileSwitch.Raise();
}

namespace {

// A fresh profile loaded from a backup and saved; null (logged) when it did not load or save.
template <class Data>
std::unique_ptr<Profile> RestoredProfile(Tracklist& tracklist, const fs::path& storage, std::string_view name,
                                         Data& data) {
    auto profile = std::make_unique<Profile>(tracklist, std::string(name), storage);
    if (!profile->LoadFromBackup(data)) {
        LogError("The backup of profile {0} cannot be restored; nothing was changed", name);
        return nullptr;
    }
    return profile;
}

}  // namespace

Profile* Profiles::CreateProfileFromBackup(std::string_view name, std::string_view data) {
    std::string_view bytes = data;
    return CreateFromBackup(name, bytes);
}

Profile* Profiles::CreateProfileFromBackup(std::string_view name, Profile::ParsedDocument& document) {
    return CreateFromBackup(name, document);
}

// Shared by raw bytes and parsed documents. The restored profile is not made current, even when it
// replaces the current one; that is left to the caller.
template <class Data>
Profile* Profiles::CreateFromBackup(std::string_view name, Data& data) {
    if (!storageProblem_.empty()) {
        LogError("The backup of profile {0} cannot be restored: {1}", name, storageProblem_);
        return nullptr;
    }
    Profile* existing = Find(name);
    if (!existing && !GetOrCreateProfile(name)) return nullptr;  // the name rule, logged
    // The entry was made only to run the name checks. Removing it at once means a failed restore
    // leaves no empty profile in the list.
    if (!existing) profiles_.erase(std::string(name));
    // Loaded into an object of its own first: a backup that does not load changes nothing.
    auto restored =
        RestoredProfile(tracklist_ ? *tracklist_ : Tracklist::Instance(), storagePath_, name, data);
    if (!restored) return nullptr;
    // Taken now because the owning pointer is moved into the map below.
    Profile* profile = restored.get();
    if (existing) {
        if (current_ == existing) {
            current_->LinkCharts(false);
            current_ = nullptr;
        }
        // The replaced object stays alive so nothing that points at it dangles.
        auto it = profiles_.find(name);
        replaced_.push_back(std::move(it->second));
        // The moved-from entry must go, since emplace inserts nothing when the key is already
        // present.
        profiles_.erase(it);
    }
    profiles_.emplace(std::string(name), std::move(restored));
    Notifications::onProfileListUpdated.Raise();
    return profile;
}

Profile* Profiles::SwitchToProfileFromBackup(std::string_view profileName, std::string_view data) {
    if (!IsValidProfileName(profileName)) {
        LogError("Profile name '{0}' is not valid", profileName);
        return nullptr;
    }
    // On failure SwitchTo is not reached, and the profile that was current stays so.
    Profile* restored = CreateProfileFromBackup(profileName, data);
    if (restored) SwitchTo(*restored);
    return restored;
}

Profile* Profiles::SwitchToProfileFromBackup(std::string_view profileName,
                                             Profile::ParsedDocument& document) {
    if (!IsValidProfileName(profileName)) {
        LogError("Profile name '{0}' is not valid", profileName);
        return nullptr;
    }
    Profile* restored = CreateProfileFromBackup(profileName, document);
    if (restored) SwitchTo(*restored);
    return restored;
}

}  // namespace steplog
