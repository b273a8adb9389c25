#pragma once
// Saved games in a folder of a WebDAV server (any standard one: Nextcloud, ownCloud, Apache
// mod_dav, nginx, rclone serve webdav ...), over libcurl on the service's own thread.
//   sign in         PROPFIND of the folder (401 = refused); a missing folder is made with MKCOL
//   open, list      PROPFIND (Depth 0 of the game, Depth 1 of the folder), GET of descriptions
//   read            GET, at most 64 MiB
//   commit          PUT under a temporary name, GET it back and compare SHA-256, then MOVE over
//                   the game; a failed or damaged upload never replaces the stored game
//   delete          DELETE
// HTTPS checks the server's certificate and host name. Plain http is accepted only for this
// machine (127.0.0.0/8, ::1, localhost), since it would send the password in the clear. The user
// and password go only into the request's authorisation header: never into a URL or a log line.

#include <atomic>
#include <memory>
#include <string>

#include "platform/devices/savedgames/RequestThread.h"
#include "platform/devices/savedgames/SavedGames.h"

namespace steplog {

struct WebDavOptions {
    std::string url;  // the folder, http(s)://host[:port]/path/
    std::string user;
    std::string password;
    int timeoutSeconds = 30;  // connecting, and silence while a request runs
    std::string caBundle;     // a certificate file to trust instead of the system's ("" = system)
};

class WebDavSavedGames final : public SavedGamesService {
public:
    explicit WebDavSavedGames(WebDavOptions options);
    ~WebDavSavedGames() override;

    // Why `url` cannot be a backup folder ("" when it can): only http(s), no user or password in
    // it, no query, plain http only to this machine.
    static std::string CheckUrl(const std::string& url);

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

    struct Connection;  // the curl handle and the request helpers, used on the service's thread
    struct Outcome;     // what a request found, handed from the service's thread to its answer

private:
    // Runs `work` on the service's thread; its answer runs on the main thread after the request
    // log lines were written and the failure text was set.
    void Submit(std::function<void(Connection&, Outcome&)> work, std::function<void(const Outcome&)> answer);

    WebDavOptions options_;
    std::string folderUrl_;  // options_.url with a trailing "/"
    bool authenticated_ = false;
    bool debugLog_ = false;
    std::unique_ptr<Connection> connection_;  // used on the thread only
    RequestThread thread_;                    // last: stops before the rest goes
};

}  // namespace steplog
