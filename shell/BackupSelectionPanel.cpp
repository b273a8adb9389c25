/*
 * Lets the player pick or delete a saved game and reports the outcome through a callback. Show
 * stores the request, the games and the callback, and Refresh redraws the fixed slots from that
 * state after each change. Choosing a game or closing the dialog goes through Answer, which hands
 * out the callback at most once. Deleting takes two steps, a question and a confirmation, and
 * leaves the dialog open; while the service works on it, `deleting_` blocks choosing and further
 * deletes.
 */
#include "shell/BackupSelectionPanel.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

// The slots repeat every kSlotHeight + 4, a gap of 4 between them; the dialog height and the bar
// below the slots rely on the same step.
constexpr float kSlotHeight = 64;
constexpr float kDeleteWidth = 84;

std::string SizeText(uint64_t bytes) {
    // Kilobytes are rounded to the nearest whole: 1535 bytes give 1 KB and 1536 give (1536 + 512)
    // / 1024 = 2 KB. From 1048576 bytes on there is one decimal, so that size reads "1.0 MB".
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string Shown(const std::string& text) {
    std::string out;
    // Both branches build a std::string because the conditional needs a common type for the
    // three-byte mark and the single character.
    for (char c : text) out += c == '<' ? std::string("\xE2\x80\xB9") : std::string(1, c);
    return out;
}

Text* LabelOf(UIObject* slot, const char* name) {
    // Searches all depths, since the texts sit inside the "choose" button and not directly in the
    // slot. A missing slot, child or Text gives null, which the callers skip.
    UIObject* child = slot ? slot->FindDescendant(name) : nullptr;
    return child ? child->GetComponent<Text>() : nullptr;
}

}  // namespace

BackupSelectionPanel& BackupSelectionPanel::Build(UIObject& root) {
    using namespace AppStyle;
    // One step per slot, then 48 for the status or question bar, a gap of 8 and 48 for the Cancel
    // row.
    float contentHeight = kSlots * (kSlotHeight + 4) + 48 + 8 + 48;
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Select a backup", "Select a backup", 56 + contentHeight + 16);
    BackupSelectionPanel& p = dialog.AddComponent<BackupSelectionPanel>();
    BackupSelectionPanel* self = &p;
    ObjGen content = dialog.content;

    for (int i = 0; i < kSlots; ++i) {
        ObjGen slot = content("Backup " + std::to_string(i + 1), 0, 0, Unset, i * (kSlotHeight + 4), Unset,
                              kSlotHeight);
        // The right inset of 84 + 8 keeps the choose button clear of Delete, so a press on one
        // cannot land on the other.
        TextButtonGen choose = slot("choose", 0, kDeleteWidth + 8, Unset, 0, 0).MakeTextButton("", "bold.18");
        choose.image.Color("#F2F6FA");
        // In the 64 high slot the name takes 6 to 32 from the top, and the details, 22 high and 6
        // from the bottom, take 36 to 58.
        choose.label.MiddleLeft().Place(12, 12, Unset, 6, Unset, 26);
        choose("details", 12, 12, Unset, Unset, 6, 22)
            .MakeLabel("normal.14")
            .MiddleLeft()
            .Color(kSecondaryOnLight)
            .Text("");
        // Slot i shows games_[i], so the position is all the handlers need. It is looked up at the
        // time of the press, after any change to the list.
        size_t index = static_cast<size_t>(i);
        choose.onClick().Do([self, index] { self->Choose(index); });
        TextButtonGen remove =
            slot("delete", Unset, 0, kDeleteWidth, 0, 0).MakeTextButton("Delete", "normal.16");
        remove.image.Color(kQuietButton);
        remove.onClick().Do([self, index] { self->AskDelete(index); });
        p.slots.push_back(slot.obj);
    }
    // Lies in the place of the first slot; Refresh shows it only when no slot is in use.
    ObjGen empty = content("empty", 0, 0, Unset, 0, Unset, kSlotHeight);
    p.emptyNote = empty.obj;
    empty.MakeLabel("normal.16")
        .MiddleCenter()
        .Color(kSecondaryOnLight)
        .Text("No backups yet. Make one with \"Backup\".");

    // The status line and the delete question share this strip, and Refresh shows one or the
    // other.
    float barTop = kSlots * (kSlotHeight + 4);
    content("status", 0, 0, Unset, barTop, Unset, 48)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .RichText(true)
        .Text("")
        .Get(p.statusLabel);
    p.statusLabel->SetHorizontalOverflow(HorizontalWrapMode::Wrap);

    ObjGen confirm = content("confirm", 0, 0, Unset, barTop, Unset, 48);
    confirm.MakeRoundedRectR(4).Color(kErrorBanner);
    // Counted from the right edge, Delete covers 4 to 100 and Keep 108 to 204, so an inset of 2 *
    // 96 + 16 = 208 ends the question just before them.
    confirm("question", 12, 2 * 96 + 16, Unset, 0, 0)
        .MakeLabel("normal.16")
        .MiddleLeft()
        .Text("")
        .Get(p.confirmLabel);
    p.confirmLabel->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    TextButtonGen keep = confirm("keep", Unset, 96 + 8 + 4, 96, 4, 4).MakeTextButton("Keep", "normal.16");
    keep.image.Color(kQuietButton);
    keep.onClick().Do([self] { self->CancelDelete(); });
    TextButtonGen yes = confirm("yes", Unset, 4, 96, 4, 4).MakeTextButton("Delete", "bold.16");
    yes.image.Color("#D2553A");
    yes.label.Color("#FFFFFF");
    yes.onClick().Do([self] { self->ConfirmDelete(); });
    p.confirmBar = confirm.obj;

    ObjGen actions = content("actions", 0, 0, Unset, Unset, 0, 48);
    TextButtonGen cancel = actions("cancel", Unset, 0, 120, 0, 0).MakeTextButton("Cancel", "normal.18");
    cancel.image.Color(kQuietButton);
    PopupPanel* popup = dialog.c;
    // Only asks the popup to close. The callback is answered by OnClosed, so other ways of closing
    // the dialog give the same result.
    cancel.onClick().Do([popup] { popup->OnTryClose(); });
    p.confirmBar->SetActive(false);
    dialog.c->onClosed.AddListener([self] { self->OnClosed(); });
    dialog.obj->SetActive(false);
    return p;
}

void BackupSelectionPanel::Show(SavedGamesService& service, const SelectSavedGameRequest& request,
                                std::vector<SavedGameMetadata> games, SelectCallback answer) {
    // Answers the earlier caller before its callback is overwritten below; otherwise that request
    // would wait for ever.
    if (answer_) Answer(SelectUIStatus::UserClosedUI, {});  // a screen still open for an earlier call
    service_ = &service;
    // The request may ask for more games than there are slots, so the smaller number wins.
    maxShown_ = std::min<unsigned>(request.maxDisplayed, kSlots);
    allowDelete_ = request.showDeleteSaveUI;
    games_ = std::move(games);
    answer_ = std::move(answer);
    pendingDelete_.reset();
    if (statusLabel) statusLabel->SetText("");
    if (auto* title = Object().FindDescendant("title"))
        if (auto* text = title->GetComponent<Text>()) text->SetText(request.title);
    // Redraws before opening, so no slot of an earlier request is seen. A dialog that is already
    // open just gets the new content.
    Refresh();
    if (PopupPanel* p = panel(); p && !p->IsOpen()) {
        Object().SetAsLastSibling();  // above the backup dialog
        p->Open();
    }
}

void BackupSelectionPanel::Refresh() {
    // Counted anew each time, so a game beyond the limit moves up after a deletion: with a limit
    // of 3 and 4 games, deleting one brings the fourth into view.
    size_t shown = std::min<size_t>(games_.size(), maxShown_);
    for (size_t i = 0; i < slots.size(); ++i) {
        UIObject* slot = slots[i];
        slot->SetActive(i < shown);
        if (i >= shown) continue;
        const SavedGameMetadata& game = games_[i];
        if (Text* name = LabelOf(slot, "label")) name->SetText(Shown(game.filename));
        // The comma belongs to the description, so a game without one shows its size alone.
        std::string details = game.description.empty() ? std::string() : game.description + ", ";
        details += SizeText(game.size);
        if (Text* text = LabelOf(slot, "details")) text->SetText(Shown(details));
        if (UIObject* remove = slot->FindChild("delete")) remove->SetActive(allowDelete_);
        if (auto* choose = slot->FindChild("choose"))
            if (auto* button = choose->GetComponent<Button>()) button->SetInteractable(!deleting_);
    }
    if (emptyNote) emptyNote->SetActive(shown == 0);
    if (confirmBar) confirmBar->SetActive(pendingDelete_.has_value());
    // The question takes the place of the status line.
    if (statusLabel) statusLabel->Object().SetActive(!pendingDelete_.has_value());
}

void BackupSelectionPanel::Answer(SelectUIStatus status, const SavedGameMetadata& game) {
    // The callback is taken out and the member cleared before the call, so anything that checks
    // answer_ during or after it finds the request already answered.
    SelectCallback answer = std::move(answer_);
    answer_ = {};
    if (answer) answer(status, game);
}

void BackupSelectionPanel::Choose(size_t index) {
    if (deleting_ || index >= games_.size() || !answer_) return;
    // A copy, so the game handed to the callback does not depend on games_ staying unchanged.
    SavedGameMetadata game = games_[index];
    // Must come before Close: OnClosed reports UserClosedUI if the callback is still there, and
    // the choice would be lost.
    Answer(SelectUIStatus::SavedGameSelected, game);
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

void BackupSelectionPanel::AskDelete(size_t index) {
    if (deleting_ || index >= games_.size() || !allowDelete_) return;
    // Nothing is deleted yet. Only the position is noted, and asking about another slot replaces
    // the question.
    pendingDelete_ = index;
    if (confirmLabel) confirmLabel->SetText("Delete backup '" + Shown(games_[index].filename) + "'?");
    Refresh();
}

void BackupSelectionPanel::CancelDelete() {
    pendingDelete_.reset();
    Refresh();
}

void BackupSelectionPanel::ConfirmDelete() {
    // The position is checked again here, since the list may have become shorter after the
    // question was put.
    if (!pendingDelete_ || deleting_ || !service_ || *pendingDelete_ >= games_.size()) return;
    SavedGameMetadata game = games_[*pendingDelete_];
    // Clearing the question and setting `deleting_` before Refresh brings back the status line
    // with the "Deleting" text and disables the choose buttons.
    pendingDelete_.reset();
    deleting_ = true;
    if (statusLabel) statusLabel->SetText("Deleting '" + Shown(game.filename) + "'...");
    Refresh();
    BackupSelectionPanel* self = this;
    SavedGamesService* service = service_;
    // The answer comes later, so the game is captured by value; neither the local copy nor its
    // position in the list can be relied on by then.
    service->Delete(game, [self, service, game](SavedGameRequestStatus status) {
        self->deleting_ = false;
        if (status == SavedGameRequestStatus::Success) {
            LogInfo("Backup {0} deleted", game.filename);
            // Matches by file name and not by position, because Show may have put in another list
            // while the request was out.
            std::erase_if(self->games_,
                          [&](const SavedGameMetadata& g) { return g.filename == game.filename; });
            if (self->statusLabel) self->statusLabel->SetText("Deleted '" + Shown(game.filename) + "'");
        } else {
            std::string reason = std::string(ToString(status)) + ": " + service->LastError();
            LogError("Backup {0} not deleted, error {1}", game.filename, reason);
            if (self->statusLabel)
                self->statusLabel->SetText("<color=red>Not deleted, error " + Shown(reason) + "</color>");
        }
        // Runs after success and failure alike; with `deleting_` cleared above, it makes the
        // choose buttons usable again.
        self->Refresh();
    });
    App::RequestFrame();
}

void BackupSelectionPanel::OnClosed() {
    pendingDelete_.reset();
    // After a choice the callback is already gone and nothing is sent. Otherwise the caller learns
    // that the player closed the dialog without picking a game.
    if (answer_) Answer(SelectUIStatus::UserClosedUI, {});
}

}  // namespace steplog
