#pragma once
// One backup of the current profile to the active saved-games service, or one restore from it, as
// a chain of service calls whose answers continue it. Each step is reported through onLog (ok
// false marks an error); onFinished runs once at the end, in success or failure.
//
// Backup: the profile's full file is written and its bytes are staged on the service (stored under
// a temporary name and read back, SHA-256 compared), test-loaded into a scratch profile meanwhile,
// and only then moved over the previous backup of that name ("Backup verified"). A failed or
// damaged upload therefore never replaces a good backup.
// Restore: the chosen backup's bytes are test-loaded first; bytes that do not load (damaged, cut
// short, too large, not a profile, a name that breaks the name rule) are refused with an error
// line and every local profile stays as it was. Only then is the profile of that name replaced by
// the restored one and made current.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/savedgames/SavedGames.h"
#include "profile/Forward.h"
#include "profile/Profile.h"

namespace steplog {

class SavedGamesOperation : public std::enable_shared_from_this<SavedGamesOperation> {
public:
    using LogAction = std::function<void(bool ok, const std::string& text)>;

    static constexpr const char* kSelectTitle = "Select a backup";
    static constexpr unsigned kMaxShown = 5;
    static constexpr size_t kMaxBackupBytes = size_t{64} << 20;

    // Starts a backup (isUploading) or a restore on SavedGamesService::Active(). The operation
    // keeps itself alive until it finishes. Without onLog, messages go to the app log (plain when
    // ok, as errors otherwise).
    static std::shared_ptr<SavedGamesOperation> Start(bool isUploading, std::function<void()> onFinished,
                                                      LogAction onLog = {});

    bool isUploading() const { return isUploading_; }
    bool finished() const { return finished_; }
    // Whether it ended as it should (a backup stored, a backup restored, a restore the player
    // closed); false after any error line.
    bool succeeded() const { return finished_ && !failed_; }

    // Why these bytes cannot be restored as profile `name` ("" when they can): the name rule, the
    // size, the gzip stream, the document (it parses, is of a version this run reads and has no
    // layout member twice). With `parsed`, the checked document is left there (a restore loads
    // it without reading the text again).
    static std::string CheckBackupData(std::string_view name, std::string_view bytes,
                                       Profile::ParsedDocument* parsed = nullptr);
    // The same for a document's text (`document.text`, parsed in place) before it is compressed.
    static std::string CheckBackupText(std::string_view name, Profile::ParsedDocument& document);

private:
    // The service was initialised in this run (per active service).
    static bool init_;

    SavedGamesOperation(bool isUploading, std::function<void()> onFinished, LogAction onLog);
    void Run();
    void Log(bool ok, const std::string& text);
    void LogFailure(const std::string& text);  // the error line, then the service's reason
    void Finish();
    void Open(const std::string& profileName);
    void Upload(SavedGameRequestStatus status, const SavedGameMetadata& game);
    void Restore(SavedGameRequestStatus status, const SavedGameMetadata& game);
    void RestoreData(const std::string& name, SavedGameRequestStatus status, const std::string& data);

    SavedGamesService* service_ = nullptr;
    bool isUploading_;
    std::function<void()> onFinished_;
    LogAction onLog_;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace steplog
