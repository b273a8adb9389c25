/*
 * Runs the export and import of profile files and reports each outcome in one reusable dialog.
 * Export goes from the current profile to a document and then to the platform's save call,
 * stopping with a message at the first step that fails. Import gets its bytes from the platform's
 * chooser or from a path; typed paths and found files share ImportTypedPath, and both sources end
 * in ImportBytes. Show sets the text, the visible parts and the height together, so a message and
 * its layout cannot drift apart.
 */
#include "shell/ProfileFilePanel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/devices/profilefiles/ProfileFiles.h"
#include "platform/engine/Button.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputField.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/ProfileFile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/FitHeight.h"
#include "screens/ScreenLayout.h"
#include "shell/PanelRoot.h"
#include "shell/ProfileSelectionPanel.h"
#include "ui/Builders.h"
#include "ui/PopupPanel.h"

namespace steplog {
namespace {

namespace fs = std::filesystem;

// These heights are used by Build to place the parts and by Show to size the frame, so a change
// here reaches both.
constexpr float kHeader = 56;
constexpr float kMessageHeight = 84;
// Caption 20, gap 4, the path field, gap 8, then one touch height plus 4 for each found file.
// Build places the same parts by hand, with the field at 24 and the first slot at 24 + kTouch + 8,
// so both must be changed together.
constexpr float kEntryHeight =
    20 + 4 + AppStyle::kTouch + 8 + ProfileFilePanel::kFoundSlots * (AppStyle::kTouch + 4);
constexpr float kActionsHeight = 48;

// The strict size test refuses a bare ".json", which has an ending but no name. The comparison is
// case-sensitive: "run.json" and "run.json.zip" match, "run.JSON" does not.
bool IsProfileFileName(const std::string& name) {
    auto ends = [&](std::string_view end) { return name.size() > end.size() && name.ends_with(end); };
    return ends(".json") || ends(".json.zip");
}

// The profile files in `folder`, the newest first.
std::vector<fs::path> FoundFiles(const fs::path& folder, size_t most) {
    // The write time is kept beside each path so that sorting does not have to ask the file system
    // again.
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    if (folder.empty()) return {};
    // The error_code forms keep a missing or unreadable folder from throwing: the iterator then
    // equals the end and the list is empty. An error on the way ends the scan but keeps the files
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so that one file that cannot be examined does not end the whole
        // scan. If its time cannot be read, the standard gives the smallest time value and the
        // file sorts last.
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || !IsProfileFileName(it->path().filename().string())) continue;
        found.emplace_back(it->last_write_time(fileError), it->path());
    }
    // Sorting comes before the cut to `most`; the other way round would keep whichever files the
    // directory happened to list first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> files;
    for (size_t i = 0; i < found.size() && i < most; ++i) files.push_back(found[i].second);
    return files;
}

}  // namespace

ProfileFilePanel& ProfileFilePanel::Build(UIObject& root) {
    using namespace AppStyle;
    // Built at full height, with room for the entry. Show lowers it when the entry is hidden.
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Profile file dialog", "Profile file",
                             kHeader + kMessageHeight + kEntryHeight + kActionsHeight + 16);
    ProfileFilePanel& panel = dialog.AddComponent<ProfileFilePanel>();
    ProfileFilePanel* self = &panel;
    // The title belongs to the frame that ScreenLayout::Dialog makes and is found by its path of
    // names. If that path does not match, titleLabel stays null and Show leaves the title alone.
    if (UIObject* title = dialog.obj->Find("frame/header frame/header/title"))
        panel.titleLabel = title->GetComponent<Text>();
    ObjGen content = dialog.content;

    // Paths and file names come from outside: shown as plain text.
    content("message", 0, 0, Unset, 0, Unset, kMessageHeight)
        .MakeLabel("normal.14", false)
        .UpperLeft()
        .Color(kTextOnLight)
        .Text("")
        .Get(panel.messageLabel);
    // A long path wraps at its normal size; with best fit on, the text could shrink to fit
    // instead.
    panel.messageLabel->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    panel.messageLabel->SetResizeTextForBestFit(false);

    ObjGen entry = content("entry", 0, 0, Unset, kMessageHeight, Unset, kEntryHeight);
    panel.entry = entry.obj;
    entry("caption", 0, 0, Unset, 0, Unset, 20)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("File to import")
        .Color(kSecondaryOnLight);
    InputFieldGen field = entry("path", 0, 0, Unset, 24, Unset, kTouch).MakeInputField("normal.16", true);
    ScreenLayout::TintField(field);
    field.Hint("Path of a .json file");
    field.Get(panel.pathField);
    panel.pathField->SetCharacterLimit(4096);
    // An edit can also end without Enter, and that must not start an import.
    panel.pathField->onEndEdit.AddListener([self](const std::string&) {
        if (Input::GetKeyDown(Key::Enter)) self->ImportTypedPath();
    });
    // The slots are made once, with no text and no action. FillFoundFiles gives them both whenever
    // the path entry is about to be shown.
    for (int i = 0; i < kFoundSlots; ++i) {
        float top = 24 + kTouch + 8 + static_cast<float>(i) * (kTouch + 4);
        ObjGen slot = entry(std::string("Found ") + std::to_string(i + 1), 0, 0, Unset, top, Unset, kTouch);
        TextButtonGen button = slot.MakeTextButton("", "normal.16");
        button.image.Color("#F2F6FA");
        button.label.MiddleLeft().Place(12, 12, Unset, 0, 0);
        panel.foundSlots.push_back(slot.obj);
    }

    ObjGen actions = content("actions", 0, 0, Unset, Unset, 0, kActionsHeight);
    // The right inset of 8 + 132 leaves room for the Import button, 132 wide, and a gap of 8. Show
    // moves Close to inset 0 when Import is hidden.
    TextButtonGen close = actions("close", Unset, 8 + 132, 132, 0, 0).MakeTextButton("Close", "normal.18");
    close.image.Color(kQuietButton);
    close.onClick().Do([self] {
        if (PopupPanel* p = self->panel()) p->Close();
    });
    panel.closeButton = close.c;
    TextButtonGen import = actions("import", Unset, 0, 132, 0, 0).MakeTextButton("Import", "bold.18");
    import.image.Color(kPrimaryButton);
    import.onClick().Do([self] { self->ImportTypedPath();
});
panel.importButton = import.c;
return panel;
}  // namespace steplog

// Every outcome in this panel is shown through here. `withEntry` switches the path entry and the
// Import button together, since neither is of use without the other. The text is also kept in
// message_, where Message() can read it even if the label is missing.
void ProfileFilePanel::Show(const std::string& title, const std::string& message, bool withEntry) {
    message_ = message;
    if (titleLabel) titleLabel->SetText(title);
    if (messageLabel) messageLabel->SetText(message);
    if (entry) entry->SetActive(withEntry);
    if (importButton) importButton->Object().SetActive(withEntry);
    // "Close" takes the corner when there is nothing to import.
    if (closeButton)
        closeButton->Object().Transform().SetInsetAndSizeFromParentEdge(RectEdge::Right,
                                                                        withEntry ? 8 + 132 : 0, 132);
    // Without the entry the frame is 56 + 84 + 48 + 16 = 204 units tall; with it, kEntryHeight is
    // added.
    if (UIObject* frame = Object().FindChild("frame"))
        if (auto* fit = frame->GetComponent<FitHeight>())
            fit->SetHeight(kHeader + kMessageHeight + (withEntry ? kEntryHeight : 0) + kActionsHeight + 16);
    // Opened only if it is closed: when an import fails while the dialog is up, the new message
    // replaces the old one in place.
    if (PopupPanel* p = panel(); p && !p->IsOpen()) PanelRoot::OpenInFront(p);
}

// Needs a current profile that is loaded. Each early return shows its own reason, and no file is
// saved before the whole document has been produced.
void ProfileFilePanel::ExportCurrentProfile() {
    Profile* profile = Profiles::Current();
    if (!profile || !profile->isLoaded()) {
        Show("Export profile", "There is no profile to export: create or choose one first.", false);
        return;
    }
    std::string problem;
    std::optional<std::string> document = ProfileFile::Document(*profile, &problem);
    if (!document) {
        Show("Export profile",
             AppText("Profile \"{0}\" holds a text that cannot be written ({1}); nothing was exported.",
                     profile->name(), problem),
             false);
        return;
    }
    ProfileFiles::Saved saved = ProfileFiles::Save(ProfileFile::FileName(profile->name()), *document);
    if (!saved.ok) {
        Show("Export profile",
             AppText("Profile \"{0}\" was not exported: {1}.", profile->name(), saved.problem), false);
        return;
    }
    // Where the platform has a chooser, `where` is worded as the name of a download; elsewhere it
    // is worded as a place the file was saved to.
    Show("Export profile",
         ProfileFiles::HasChooser()
             ? AppText("Profile \"{0}\" is downloaded as \"{1}\".", profile->name(), saved.where)
             : AppText("Profile \"{0}\" is saved to {1}", profile->name(), saved.where),
         false);
}

// The limit is the number of rows in the profile selection dialog, since a profile beyond it would
// have no row to be chosen from. It is tested first, so the player is not asked for a file that
// there is no room for.
void ProfileFilePanel::StartImport() {
    if (Profiles::Instance().GetSortedList().size() >= static_cast<size_t>(ProfileSelectionPanel::kSlots)) {
        Show("Import profile",
             AppText("There are {0} profiles already, as many as Steplog keeps here.",
                     ProfileSelectionPanel::kSlots),
             false);
        return;
    }
    if (ProfileFiles::HasChooser()) {
        ProfileFilePanel* self = this;
        // The callback receives either a problem or the bytes. It holds a plain pointer to this
        // panel, which must therefore still exist when the choice arrives.
        ProfileFiles::Choose(ProfileFile::kMaxBytes, [self](const ProfileFiles::Chosen& chosen) {
            if (!chosen.problem.empty())
                self->Show("Import profile",
                           AppText("\"{0}\" was not imported: {1}.", chosen.fileName, chosen.problem), false);
            else
                self->ImportBytes(chosen.fileName, chosen.bytes);
        });
        return;
    }
    fs::path folder = ProfileFiles::Folder();
    if (pathField) {
        // Joining with an empty name adds the trailing separator: "/home/a/docs" becomes
        // "/home/a/docs/", and the player can type the file name straight after it.
        std::string start = folder.empty() ? std::string() : (folder / "").string();
        pathField->SetText(start);
    }
    FillFoundFiles();
    Show("Import profile", "Choose a profile file (.json), or type its path.", true);
}

// Matches slots to files by index. With two files found, the first two slots are shown and the
// third is hidden.
void ProfileFilePanel::FillFoundFiles() {
    std::vector<fs::path> files = FoundFiles(ProfileFiles::Folder(), foundSlots.size());
    for (size_t i = 0; i < foundSlots.size(); ++i) {
        UIObject* slot = foundSlots[i];
        bool shown = i < files.size();
        slot->SetActive(shown);
        if (!shown) continue;
        if (auto* label = slot->FindDescendant("label"))
            if (auto* text = label->GetComponent<Text>()) text->SetText(files[i].filename().string());
        if (auto* button = slot->GetComponent<Button>()) {
            // Slots are reused at every import. Without this, a tap would also import the files
            // the slot stood for earlier.
            button->onClick.RemoveAllListeners();
            ProfileFilePanel* self = this;
            std::string path = files[i].string();
            // The path is captured by value because `files` is gone by the time of the tap. It
            // goes into the field first, so the tap follows the same route as typing, and after a
            // failure the path is still there to be corrected.
            button->onClick.AddListener([self, path] {
                if (self->pathField) self->pathField->SetText(path);
                self->ImportTypedPath();
            });
        }
    }
}

// Turns the typed text into a path in three steps: trim the ends, expand a leading "~/", then
// place a relative path in the profile files folder. " run.json " thus becomes "run.json" inside
// that folder.
void ProfileFilePanel::ImportTypedPath() {
    std::string typed = pathField ? pathField->GetText() : std::string();
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\n')) typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    fs::path path(typed);
    // Cutting both characters matters: a rest that began with "/" would count as absolute and
    // replace the home folder when joined. With HOME as "/home/a", "~/run.json" gives
    // "/home/a/run.json". Without HOME the text stays as typed and is treated as a relative path.
    if (typed.starts_with("~/"))
        if (const char* home = std::getenv("HOME")) path = fs::path(home) / typed.substr(2);
    // Empty text is left out, because joining it would name the folder itself instead of no file.
    if (!typed.empty() && path.is_relative() && !ProfileFiles::Folder().empty())
        path = ProfileFiles::Folder() / path;
    std::string problem;
    std::optional<std::string> bytes = ProfileFiles::Read(path, ProfileFile::kMaxBytes, problem);
    // An empty field gets a hint and not an error. In both cases the entry stays visible for
    // another try.
    if (!bytes) {
        Show("Import profile",
             typed.empty() ? std::string("Type the path of a profile file, or choose one below.")
                           : AppText("{0} was not imported: {1}.", path.string(), problem),
             true);
        return;
    }
    ImportBytes(path.filename().string(), *bytes);
}

// The common end of both import routes. On failure the path entry is offered again only where
// there is no chooser. On success the new profile is made current before the message says that it
// is.
void ProfileFilePanel::ImportBytes(const std::string& fileName, const std::string& bytes) {
    ProfileFile::ImportOutcome outcome = ProfileFile::Import(Profiles::Instance(), fileName, bytes);
    if (!outcome.profile) {
        Show("Import profile",
             AppText("\"{0}\" was not imported: {1}. Every profile stays as it was.", fileName,
                     outcome.problem),
             !ProfileFiles::HasChooser());
        return;
    }
    if (PanelRoot* root = PanelRoot::Instance()) root->SwitchProfile(*outcome.profile);
    Show("Import profile",
         AppText("Imported \"{0}\" as profile \"{1}\", now the current profile.", fileName, outcome.name),
         false);
}

}  // namespace steplog
