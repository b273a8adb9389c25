// The browser build has no libcurl to load: a WebDAV server is refused when the backup is set up
// (CheckUrl), so no service is ever made; the methods answer a failure should one be called.
#include "platform/devices/savedgames/WebDavSavedGames.h"

namespace steplog {

namespace {
constexpr SavedGameRequestStatus kUnavailable = SavedGameRequestStatus::InternalError;
constexpr const char* kWhy = "WebDAV backup is not available in the browser build";
}  // namespace

struct WebDavSavedGames::Connection {};

WebDavSavedGames::WebDavSavedGames(WebDavOptions options) : options_(std::move(options)) {}
WebDavSavedGames::~WebDavSavedGames() = default;

std::string WebDavSavedGames::CheckUrl(const std::string&) {
    return kWhy;
}

std::string WebDavSavedGames::Describe() const {
    return "WebDAV " + options_.url;
}
void WebDavSavedGames::Initialise() {}
void WebDavSavedGames::SignIn(SignInCallback done) {
    SetLastError(kWhy);
    done(kUnavailable);
}
void WebDavSavedGames::OpenWithAutomaticConflictResolution(const std::string&, DataSource,
                                                           ConflictResolutionStrategy, OpenCallback done) {
    SetLastError(kWhy);
    done(kUnavailable, {});
}
void WebDavSavedGames::ReadBinaryData(const SavedGameMetadata&, ReadCallback done) {
    SetLastError(kWhy);
    done(kUnavailable, {});
}
void WebDavSavedGames::StageCommit(const SavedGameMetadata&, const std::string&, std::string,
                                   StageCallback done) {
    SetLastError(kWhy);
    done(kUnavailable, {});
}
void WebDavSavedGames::FinishCommit(const StagedCommit&, CommitCallback done) {
    SetLastError(kWhy);
    done(kUnavailable, {});
}
void WebDavSavedGames::AbandonCommit(const StagedCommit&, StatusCallback done) {
    done(kUnavailable);
}
void WebDavSavedGames::FetchAllSavedGames(DataSource, ListCallback done) {
    SetLastError(kWhy);
    done(kUnavailable, {});
}
void WebDavSavedGames::Delete(const SavedGameMetadata&, StatusCallback done) {
    SetLastError(kWhy);
    done(kUnavailable);
}

}  // namespace steplog
