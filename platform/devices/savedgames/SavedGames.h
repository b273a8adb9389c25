#pragma once
// The saved-games service that backups go to: named blobs per player, each with a description,
// a selection screen over them, and conflicts resolved by the most recent save. The app ships two
// backends (WebDavSavedGames, FolderSavedGames); a phone's game services can implement the same
// interface later.
//
// Every call answers through its callback on the main thread, from MainThreadCallbacks, never from
// inside the call itself; the backends do their network and file work on a thread of their own.
// A service answers its calls in the order they were made.
//
// This header has no link dependency, so the backup operation of the profile library can use it
// without pulling in a backend.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/DateTime.h"

namespace steplog {

// --- Statuses, shown by name in the backup log
enum class SavedGameRequestStatus {
    Success,
    TimeoutError,
    InternalError,
    AuthenticationError,
    BadInputError
};
enum class SelectUIStatus {
    SavedGameSelected,
    UserClosedUI,
    TimeoutError,
    InternalError,
    AuthenticationError,
    BadInputError,
};

inline const char* ToString(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success:
            return "Success";
        case SavedGameRequestStatus::TimeoutError:
            return "TimeoutError";
        case SavedGameRequestStatus::InternalError:
            return "InternalError";
        case SavedGameRequestStatus::AuthenticationError:
            return "AuthenticationError";
        case SavedGameRequestStatus::BadInputError:
            return "BadInputError";
    }
    return "InternalError";
}

inline const char* ToString(SelectUIStatus status) {
    switch (status) {
        case SelectUIStatus::SavedGameSelected:
            return "SavedGameSelected";
        case SelectUIStatus::UserClosedUI:
            return "UserClosedUI";
        case SelectUIStatus::TimeoutError:
            return "TimeoutError";
        case SelectUIStatus::InternalError:
            return "InternalError";
        case SelectUIStatus::AuthenticationError:
            return "AuthenticationError";
        case SelectUIStatus::BadInputError:
            return "BadInputError";
    }
    return "InternalError";
}

// A failed request seen by the selection screen keeps its cause.
inline SelectUIStatus ToSelectStatus(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success:
            return SelectUIStatus::SavedGameSelected;
        case SavedGameRequestStatus::TimeoutError:
            return SelectUIStatus::TimeoutError;
        case SavedGameRequestStatus::InternalError:
            return SelectUIStatus::InternalError;
        case SavedGameRequestStatus::AuthenticationError:
            return SelectUIStatus::AuthenticationError;
        case SavedGameRequestStatus::BadInputError:
            return SelectUIStatus::BadInputError;
    }
    return SelectUIStatus::InternalError;
}

enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseMostRecentlySaved };

struct SavedGameMetadata {
    std::string filename;                  // the saved game's name (a backup: the profile name)
    std::string description;               // "" when the saved game has none
    std::optional<DateTime> lastModified;  // local time of the last commit; none for a new game
    uint64_t size = 0;                     // bytes of data
    bool exists = false;                   // false: opened by name, nothing committed yet
    bool isOpen = false;                   // opened by Open...; only open games are read or committed
    std::string location;                  // backend-specific: which stored copy was opened
};

// An upload that went through but does not yet replace the saved game (StageCommit).
struct StagedCommit {
    SavedGameMetadata game;
    std::string description;
    std::string temporaryName;  // backend-specific
    std::string sha256;         // of the data, hex
    uint64_t size = 0;
    DateTime saved;  // the device's local time of the commit
};

// What the app's selection screen is asked to show.
struct SelectSavedGameRequest {
    std::string title;
    unsigned maxDisplayed = 5;
    bool showCreateSaveUI = false;
    bool showDeleteSaveUI = true;
};

class SavedGamesService;

using SignInCallback = std::function<void(SavedGameRequestStatus)>;  // Success or why not
using OpenCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
using SelectCallback = std::function<void(SelectUIStatus, const SavedGameMetadata&)>;
using StageCallback = std::function<void(SavedGameRequestStatus, const StagedCommit&)>;
using CommitCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
using ReadCallback = std::function<void(SavedGameRequestStatus, const std::string& data)>;
using ListCallback = std::function<void(SavedGameRequestStatus, const std::vector<SavedGameMetadata>&)>;
using StatusCallback = std::function<void(SavedGameRequestStatus)>;
// Shows the saved games (newest first, at most request.maxDisplayed of them) and answers once with
// the chosen one or UserClosedUI. It may delete games through the service while it is shown.
using SavedGameSelector =
    std::function<void(SavedGamesService& service, const SelectSavedGameRequest& request,
                       std::vector<SavedGameMetadata> games, SelectCallback answer)>;

class SavedGamesService {
public:
    virtual ~SavedGamesService() = default;

    // Where the games go, for the log and the settings: "WebDAV https://host/folder/", a folder
    // path. Never holds a credential.
    virtual std::string Describe() const = 0;

    // --- The calls of the game services
    // Enables saved games and the service's own log. Safe to call again.
    virtual void Initialise() = 0;
    virtual bool Authenticated() const = 0;
    virtual void SignIn(SignInCallback done) = 0;
    // Opens the saved game of that name; an unknown name opens a new, empty game. Of several stored
    // copies (a synced folder's conflict copies) the most recently saved one wins.
    virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                     ConflictResolutionStrategy strategy,
                                                     OpenCallback done) = 0;
    // The selection screen: the games, newest first, through the selector the app installed.
    void ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayed, bool showCreateSaveUI,
                               bool showDeleteSaveUI, SelectCallback done);
    // Replaces the data of an open game and its description: StageCommit, then FinishCommit.
    void CommitUpdate(const SavedGameMetadata& game, const std::string& description, std::string data,
                      CommitCallback done);
    virtual void ReadBinaryData(const SavedGameMetadata& game, ReadCallback done) = 0;

    // --- Commit in two steps, so the caller can check an upload before it replaces anything.
    // Stores the data beside the game under a temporary name and reads it back; Success only when
    // the stored bytes are the ones sent (SHA-256 compared).
    virtual void StageCommit(const SavedGameMetadata& game, const std::string& description, std::string data,
                             StageCallback done) = 0;
    // Moves a staged upload over the game, with its description.
    virtual void FinishCommit(const StagedCommit& staged, CommitCallback done) = 0;
    // Removes a staged upload (best effort; the answer only reports).
    virtual void AbandonCommit(const StagedCommit& staged, StatusCallback done) = 0;

    // --- Listing and deleting (the selection screen, the command line)
    // Every saved game, newest first.
    virtual void FetchAllSavedGames(DataSource source, ListCallback done) = 0;
    virtual void Delete(const SavedGameMetadata& game, StatusCallback done) = 0;

    // Why the last request that failed did so, in words a player can act on ("the server has no
    // space left"); read it in the failing answer's callback. Never holds a credential.
    const std::string& LastError() const { return lastError_; }

    // The selection screen the app shows; without one the selection answers InternalError.
    void SetSelector(SavedGameSelector selector) { selector_ = std::move(selector); }

    // --- The active service (the app and the command line set it from the backup settings)
    static SavedGamesService* Active() { return ActiveSlot().get(); }
    static void SetActive(std::unique_ptr<SavedGamesService> service) {
        ActiveSlot() = std::move(service);
        ++ActiveGenerationSlot();
    }
    // Changes whenever another service becomes active (an initialisation is per service).
    static uint64_t ActiveGeneration() { return ActiveGenerationSlot(); }

protected:
    void SetLastError(std::string text) { lastError_ = std::move(text); }

private:
    static std::unique_ptr<SavedGamesService>& ActiveSlot() {
        static std::unique_ptr<SavedGamesService> service;
        return service;
    }
    static uint64_t& ActiveGenerationSlot() {
        static uint64_t generation = 0;
        return generation;
    }

    std::string lastError_;
    SavedGameSelector selector_;
};

inline void SavedGamesService::ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayed,
                                                     bool showCreateSaveUI, bool showDeleteSaveUI,
                                                     SelectCallback done) {
    SelectSavedGameRequest request{title, maxDisplayed, showCreateSaveUI, showDeleteSaveUI};
    FetchAllSavedGames(DataSource::ReadCacheOrNetwork,
                       [this, request, done = std::move(done)](SavedGameRequestStatus status,
                                                               const std::vector<SavedGameMetadata>& games) {
                           if (status != SavedGameRequestStatus::Success) {
                               done(ToSelectStatus(status), {});
                               return;
                           }
                           if (!selector_) {
                               SetLastError("this app has no selection screen for saved games");
                               done(SelectUIStatus::InternalError, {});
                               return;
                           }
                           selector_(*this, request, games, done);
                       });
}

inline void SavedGamesService::CommitUpdate(const SavedGameMetadata& game, const std::string& description,
                                            std::string data, CommitCallback done) {
    StageCommit(game, description, std::move(data),
                [this, done = std::move(done)](SavedGameRequestStatus status, const StagedCommit& staged) {
                    if (status != SavedGameRequestStatus::Success) {
                        done(status, staged.game);
                        return;
                    }
                    FinishCommit(staged, done);
                });
}

}  // namespace steplog
