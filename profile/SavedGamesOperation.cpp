/*
 * Runs one backup or restore of a profile against the active saved-games service, as a chain of
 * callbacks. Start() leads through Run(), sign-in where needed, and Open(), which goes on to
 * Upload() or, once a backup is chosen, to Restore() and RestoreData(). The callbacks hold a
 * shared pointer to the operation, which keeps it alive between steps, and the paths end in
 * Finish(). A backup is staged, checked and only then committed, and a restore checks the whole
 * document before it touches a profile. Whether the service has been initialised is remembered
 * across operations.
 */
#include "profile/SavedGamesOperation.h"

#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "catalogue/JsonTape.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profile.h"
#include "profile/ProfileFile.h"
#include "profile/Profiles.h"

namespace steplog {

// Shared by all operations and read together with InitialisedGeneration(): set alone, it does not
// tell which service was initialised.
bool SavedGamesOperation::init_ = false;

namespace {

using Status = SavedGameRequestStatus;

// The service that init_ refers to.
uint64_t& InitialisedGeneration() {
    // The starting 0 cannot be mistaken for a real generation, because Run() tests init_ first.
    static uint64_t generation = 0;
    return generation;
}

}  // namespace

// onFinished may run before this returns, for example when no service is set up, so a caller must
// not count on having the returned pointer by then.
std::shared_ptr<SavedGamesOperation> SavedGamesOperation::Start(bool isUploading,
                                                                std::function<void()> onFinished,
                                                                LogAction onLog) {
    std::shared_ptr<SavedGamesOperation> operation(
        new SavedGamesOperation(isUploading, std::move(onFinished), std::move(onLog)));
    // Run() calls shared_from_this(), so a shared_ptr must own the operation before this line.
    operation->Run();
    return operation;
}

SavedGamesOperation::SavedGamesOperation(bool isUploading, std::function<void()> onFinished, LogAction onLog)
    : isUploading_(isUploading), onFinished_(std::move(onFinished)), onLog_(std::move(onLog)) {}

// One failed line marks the whole operation as failed; later successful lines do not clear that.
void SavedGamesOperation::Log(bool ok, const std::string& text) {
    if (!ok) failed_ = true;
    if (onLog_) {
        onLog_(ok, text);
    } else if (ok) {
        // The text goes in as an argument, so braces in a profile name or an error message are not
        // read as format fields.
        LogInfo("{0}", text);
    } else {
        LogError("{0}", text);
    }
}

// Logs the step that failed and then, as a second line, the service's own reason if it has one.
void SavedGamesOperation::LogFailure(const std::string& text) {
    Log(false, text);
    if (service_ && !service_->LastError().empty()) Log(false, service_->LastError());
}

void SavedGamesOperation::Finish() {
    if (finished_) return;
    // Set before the callback runs, so a call to Finish() from inside it returns at once and
    // onFinished_ runs a single time.
    finished_ = true;
    LogInfo("Resetting buttons state");
    if (onFinished_) onFinished_();
}

void SavedGamesOperation::Run() {
    // Taken once: the later steps go on with this service rather than asking for the active one
    // again.
    service_ = SavedGamesService::Active();
    if (!service_) {
        Log(false, "No backup server or folder is set up");
        Finish();
        return;
    }
    // A replaced service needs its own Initialise(): if generation 3 was initialised and
    // generation 4 is now active, the numbers differ and it runs again.
    if (!init_ || InitialisedGeneration() != SavedGamesService::ActiveGeneration()) {
        service_->Initialise();
        init_ = true;
        InitialisedGeneration() = SavedGamesService::ActiveGeneration();
    }
    Log(true, fmt::format("Starting {0}...", isUploading_ ? "backup" : "restore"));
    Profile* current = Profiles::Current();
    if (isUploading_ && !current) {
        Log(false, "There is no profile to back up");
        Finish();
        return;
    }
    // A restore may start with no current profile. The name is then empty, which does no harm
    // because Open() uses it only for an upload.
    std::string name = current ? current->ToString() : std::string();
    if (service_->Authenticated()) {
        Log(true, "Already logged in, connecting CloudSave");
        Open(name);
        return;
    }
    Log(true, "Not authenticated, performing login");
    auto self = shared_from_this();
    service_->SignIn([self, name](Status status) {
        if (status == Status::Success) {
            self->Log(true, "Login success");
            self->Log(true, "Login finished, connecting CloudSave");
            self->Open(name);
        } else {
            self->Log(false, "Login error");
            self->Log(false, fmt::format("{0}: {1}", ToString(status), self->service_->LastError()));
            self->Finish();
        }
    });
}

// An upload opens the saved game named after the profile. A restore ignores profileName and opens
// the one picked in the list, whose filename later becomes the name of the restored profile.
void SavedGamesOperation::Open(const std::string& profileName) {
    auto self = shared_from_this();
    if (isUploading_) {
        Log(true, "Accessing CloudSave for uploading");
        service_->OpenWithAutomaticConflictResolution(
            profileName, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseMostRecentlySaved,
            [self](Status status, const SavedGameMetadata& game) { self->Upload(status, game); });
        return;
    }
    Log(true, "Loading saved games UI");
    service_->ShowSelectSavedGameUI(
        kSelectTitle, kMaxShown, false, true, [self](SelectUIStatus status, const SavedGameMetadata& game) {
            if (status == SelectUIStatus::SavedGameSelected) {
                self->Log(true, "Backup to restore was selected");
                self->service_->OpenWithAutomaticConflictResolution(
                    game.filename, DataSource::ReadCacheOrNetwork,
                    ConflictResolutionStrategy::UseMostRecentlySaved,
                    [self](Status openStatus, const SavedGameMetadata& opened) {
                        self->Restore(openStatus, opened);
                    });
            } else if (status == SelectUIStatus::UserClosedUI) {
                // Closing the list is a choice, not an error, so it is logged as a success and the
                // operation is not marked as failed.
                self->Log(true, "User decided not to restore");
                self->Finish();
            } else {
                self->LogFailure(fmt::format("Can't select backup to restore, error {0}", ToString(status)));
                self->Finish();
            }
        });
}

void SavedGamesOperation::Upload(Status status, const SavedGameMetadata& game) {
    if (status != Status::Success) {
        LogFailure(fmt::format("Can't upload file to cloud, error {0}", ToString(status)));
        Finish();
        return;
    }
    Log(true, "CloudSave accessed successfully");
    Profile* profile = Profiles::Current();
    if (!profile) {
        Log(false, "There is no profile to back up");
        Finish();
        return;
    }
    // One moment serves the description, the date inside the backup and the date the profile takes
    // after the commit, so the three agree.
    DateTime now = DateTime::Now();
    std::string description = fmt::format("'{0}' at {1}", profile->ToString(), FormatDateMinutes(now));
    // The backup holds its own date; the profile takes that date, and writes it in a full file,
    // only once the backup is verified and committed, so a failed one leaves no date behind.
    std::optional<DateTime> previousBackupDate = profile->lastBackupDate;
    profile->lastBackupDate = now;
    // No value means that the document could not be made; bytes then stays unset and the upload
    // stops below, before the service is given anything.
    std::optional<std::string> text = profile->FullDocumentText();
    profile->lastBackupDate = previousBackupDate;
    std::string name = profile->ToString();
    // The document is checked (parsed) on a thread of its own while it is compressed; what the
    // compression made is checked against it while the service uploads.
    auto checked = std::make_shared<std::string>();
    std::optional<std::string> bytes;
    if (text) {
        Profile::ParsedDocument document;
        // A copy, because the check takes a document it may change, while *text is still being
        // compressed and is compared with the read-back at the end.
        document.text = *text;
        auto check = [&] { *checked = CheckBackupText(name, document); };
        std::optional<std::thread> checker;
        try {
            checker.emplace(check);
        } catch (const std::system_error&) {
            // The system could not start a thread, so the check runs here first and compression
            // follows; the outcome is the same, only later.
            check();
        }
        bytes = GZip::CompressToBytes(*text);
        // The thread uses document and name by reference and writes *checked, so it must end
        // before this block does and before anyone reads the answer.
        if (checker) checker->join();
        // Empty output counts as a failure, in the same way as a missing document.
        if (bytes->empty()) bytes.reset();
    }
    if (!bytes) {
        Log(false, "Can't do backup: the profile could not be saved on this device");
        Finish();
        return;
    }
    auto self = shared_from_this();
    // Shared with the callbacks, which can run after this method has returned and its local bytes
    // are gone.
    auto uploaded = std::make_shared<std::string>(*bytes);
    // The local full file that takes the backup's date once it is stored holds these same bytes:
    // written and flushed now, beside the upload, it is only named after the commit.
    auto prepared = std::make_shared<PreparedFile>(profile->storageDir(), uploaded);
    // The callback shares checked by pointer instead of copying its text, so it also sees a
    // problem that the read-back below finds after this call has returned.
    service_->StageCommit(
        game, description, *bytes,
        [self, checked, uploaded, prepared, now, name](Status staged, const StagedCommit& commit) {
            if (staged != Status::Success) {
                self->LogFailure(fmt::format("Can't do backup, error {0}", ToString(staged)));
                self->Finish();
                return;
            }
            if (!checked->empty()) {
                self->Log(false, "Can't do backup: the saved profile does not load back (" + *checked + ")");
                // The operation finishes only when the service has answered, whatever the status
                // of that answer.
                self->service_->AbandonCommit(commit, [self](Status) { self->Finish(); });
                return;
            }
            self->Log(true, "Backup verified");
            self->service_->FinishCommit(commit, [self, uploaded, prepared, now, name](
                                                     Status committed, const SavedGameMetadata&) {
                if (committed == Status::Success) {
                    self->Log(true, "Backup stored successfully");
                    // Looked up again by name, since time has passed and a restore may have put
                    // another Profile there. When none is found, the backup still counts as stored
                    // and no date is recorded.
                    Profile* backedUp = Profiles::Instance().Find(name);
                    if (backedUp) {
                        std::optional<DateTime> before = backedUp->lastBackupDate;
                        backedUp->lastBackupDate = now;
                        bool unchanged = !backedUp->shouldSave();
                        // With no save pending, the uploaded bytes are saved through the prepared
                        // file; otherwise SaveFull() writes a document from the profile itself.
                        if (!(unchanged ? backedUp->SaveFullBytes(*uploaded, prepared.get())
                                        : backedUp->SaveFull())) {
                            // The profile must not show a date that its files lack, so the earlier
                            // one returns. The stored backup stays, but the operation counts as
                            // failed.
                            backedUp->lastBackupDate = before;
                            self->Log(false,
                                      "The backup is stored, but its date could not be saved on this device");
                        }
                    }
                } else {
                    self->LogFailure(fmt::format("Can't do backup, error {0}", ToString(committed)));
                }
                self->Finish();
            });
        });
    // Runs while the service uploads and reads back; its answer comes on a later pump.
    if (checked->empty()) {
        // Skipped when the document check has already found a problem, so that its message is
        // kept. The comparison is with the exact text that was compressed.
        GZip::Result back = GZip::DecompressFromBytes(*bytes);
        if (!back || *back.text != *text) *checked = "its data does not read back as the document written";
    }
}

void SavedGamesOperation::Restore(Status status, const SavedGameMetadata& game) {
    if (status != Status::Success) {
        LogFailure(fmt::format("Can't open backup, error {0}", ToString(status)));
        Finish();
        return;
    }
    Log(true, "CloudSave accessed successfully");
    auto self = shared_from_this();
    // Copied for the callback, which may run when the game reference is no longer valid.
    std::string name = game.filename;
    service_->ReadBinaryData(game, [self, name](Status readStatus, const std::string& data) {
        self->RestoreData(name, readStatus, data);
    });
}

// The checks run before any profile is changed, so a refusal up to the letter case test leaves the
// device as it was.
void SavedGamesOperation::RestoreData(const std::string& name, Status status, const std::string& data) {
    if (status != Status::Success) {
        LogFailure(fmt::format("Cloud restore error {0}", ToString(status)));
        Finish();
        return;
    }
    Log(true, "CloudSave data read successfully");
    // Filled by the check and handed on to the restore, so the backup is decompressed and parsed
    // once.
    Profile::ParsedDocument document;
    std::string problem = CheckBackupData(name, data, &document);
    if (!problem.empty()) {
        Log(false,
            fmt::format("Backup '{0}' was not restored: {1}; every profile stays as it was", name, problem));
        Finish();
        return;
    }
    // A profile name is one in any letter case: a backup named like a local profile in another
    // case would take neither's place.
    if (const Profile* same = Profiles::Instance().FindAnyCase(name); same && same->name() != name) {
        // With a local profile "Main", a backup "MAIN" is refused here, while a backup "Main"
        // passes and replaces it.
        Log(false, fmt::format("Backup '{0}' was not restored: the name is taken in another letter case by "
                               "profile '{1}'; every profile stays as it was",
                               name, same->name()));
        Finish();
        return;
    }
    Profile* restored = Profiles::Instance().SwitchToProfileFromBackup(name, document);
    if (!restored || !restored->isLoaded()) {
        Log(false,
            fmt::format("Backup '{0}' was read but could not be saved as a profile on this device", name));
        Finish();
        return;
    }
    Log(true, "Backup loaded successfully");
    Finish();
}

// Returns "" when the backup can be restored, else the reason in words. The cheap tests of name
// and size come before decompression.
std::string SavedGamesOperation::CheckBackupData(std::string_view name, std::string_view bytes,
                                                 Profile::ParsedDocument* parsed) {
    if (!Profiles::IsValidProfileName(name))
        return fmt::format("\"{0}\" is not a valid profile name (letters, digits, spaces and underscores)",
                           name);
    // The limit applies to the compressed bytes, and a backup of exactly that size passes. The
    // shift turns bytes into MiB: 8388608 would be shown as 8.
    if (bytes.size() > kMaxBackupBytes)
        return fmt::format("it is larger than {0} MiB", kMaxBackupBytes >> 20);
    GZip::Result text = GZip::DecompressFromBytes(bytes);
    if (!text) return "its data is damaged or cut short (" + text.error + ")";
    // Stands in when the caller wants only the answer and passes null for parsed.
    Profile::ParsedDocument scratchDocument;
    Profile::ParsedDocument& document = parsed ? *parsed : scratchDocument;
    document.text = std::move(*text.text);
    return CheckBackupText(name, document);
}

// Tests the name itself because Upload() calls it directly, without CheckBackupData(). It can run
// on Upload()'s checker thread, so it should keep to its arguments.
std::string SavedGamesOperation::CheckBackupText(std::string_view name, Profile::ParsedDocument& document) {
    if (!Profiles::IsValidProfileName(name))
        return fmt::format("\"{0}\" is not a valid profile name (letters, digits, spaces and underscores)",
                           name);
    return ProfileFile::CheckDocument(document);
}

}  // namespace steplog
