#pragma once
// Saved games as files in a folder of this device, for example one a sync client (Syncthing,
// Nextcloud, Dropbox) keeps in step with other devices. The layout is the WebDAV folder's
// (SavedGameFiles.h); a sync client's conflict copies of a game count as stored copies of it, and
// the most recently saved copy is the one opened. File work runs on the service's own thread.
//   sign in   the folder exists (it is made when only the last part is missing) and can be written
//   commit    a temporary file, flushed, read back and compared (SHA-256), then renamed over the
//             game, so the game's file is always a whole upload

#include <filesystem>
#include <memory>

#include "platform/devices/savedgames/RequestThread.h"
#include "platform/devices/savedgames/SavedGames.h"

namespace steplog {

class FolderSavedGames final : public SavedGamesService {
public:
    explicit FolderSavedGames(std::filesystem::path folder);
    ~FolderSavedGames() override;

    std::string Describe() const override;
    void Initialise() override;
    bool Authenticated() const override { return authenticated_; }
    void SignIn(SignInCallback done) override;
    void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy, OpenCallback done) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadCallback done) override;
    void StageCommit(const SavedGameMetadata& game, const std::string& description, std::string data,
                     StageCallback done) override;
    void FinishCommit(const StagedCommit& staged, CommitCallback done) override;
    void AbandonCommit(const StagedCommit& staged, StatusCallback done) override;
    void FetchAllSavedGames(DataSource source, ListCallback done) override;
    void Delete(const SavedGameMetadata& game, StatusCallback done) override;

    struct Outcome;

private:
    void Submit(std::function<void(Outcome&)> work, std::function<void(const Outcome&)> answer);

    std::filesystem::path folder_;
    bool authenticated_ = false;
    bool debugLog_ = false;
    RequestThread thread_;
};

}  // namespace steplog
