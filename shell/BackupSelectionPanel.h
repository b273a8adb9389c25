#pragma once
// "Select a backup": the app's selection screen for saved games. It lists at most five backups,
// newest first (name, description, size), with no entry for a new one. Tapping a backup chooses
// it; "Delete" asks for a confirmation first and then deletes it from the service. Closing the
// dialog (back, a tap outside, "Cancel") answers that the player closed it.

#include <string>
#include <vector>

#include "platform/devices/savedgames/SavedGames.h"
#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class Text;
class UIObject;

class BackupSelectionPanel : public PanelComponent {
    STEPLOG_COMPONENT(BackupSelectionPanel)
public:
    static constexpr int kSlots = 5;

    std::vector<Ref<UIObject>> slots;  // one row per shown backup
    Ref<UIObject> emptyNote = nullptr;
    Ref<UIObject> confirmBar = nullptr;
    Ref<Text> confirmLabel = nullptr;
    Ref<Text> statusLabel = nullptr;

    static BackupSelectionPanel& Build(UIObject& root);

    // Shows the games (already newest first) and answers once through `answer`.
    void Show(SavedGamesService& service, const SelectSavedGameRequest& request,
              std::vector<SavedGameMetadata> games, SelectCallback answer);
    void Choose(size_t index);
    void AskDelete(size_t index);
    void ConfirmDelete();
    void CancelDelete();
    void OnClosed();
    bool IsBusy() const { return deleting_; }
    const std::vector<SavedGameMetadata>& Games() const { return games_; }

private:
    void Refresh();
    void Answer(SelectUIStatus status, const SavedGameMetadata& game);

    SavedGamesService* service_ = nullptr;
    std::vector<SavedGameMetadata> games_;
    SelectCallback answer_;
    unsigned maxShown_ = kSlots;
    bool allowDelete_ = true;
    std::optional<size_t> pendingDelete_;
    bool deleting_ = false;
};

}  // namespace steplog
