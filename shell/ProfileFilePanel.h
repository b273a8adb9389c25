#pragma once
// Export and import of a profile as a file, opened from the profiles dialog.
//
// Export writes the current profile's full document where the platform hands files to the player
// (the documents folder on the desktop, a download in a browser) and says where it went. Import
// takes a file the player chooses: the platform's own chooser where there is one, else a path
// typed here (starting in the export folder) or one of the profile files found there. The
// profile is added under the file's name or a free variant of it (never over a profile) and made
// current; a file that is not a profile, damaged, too large or of a newer version changes nothing
// and the dialog says why.

#include <string>
#include <vector>

#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class InputField;
class Text;
class UIObject;

class ProfileFilePanel : public PanelComponent {
    STEPLOG_COMPONENT(ProfileFilePanel)
public:
    static constexpr int kFoundSlots = 3;

    Ref<Text> titleLabel = nullptr;
    Ref<Text> messageLabel = nullptr;
    Ref<UIObject> entry = nullptr;  // the path entry and the files found (platforms without a chooser)
    Ref<InputField> pathField = nullptr;
    std::vector<Ref<UIObject>> foundSlots;
    Ref<Button> importButton = nullptr;
    Ref<Button> closeButton = nullptr;

    static ProfileFilePanel& Build(UIObject& root);

    // Exports the current profile and shows where it went.
    void ExportCurrentProfile();
    // Opens the platform's chooser, or this dialog's path entry.
    void StartImport();
    // Imports the file the path field names.
    void ImportTypedPath();
    // Imports a file's contents (from a chooser, a path or a found file) and shows the outcome.
    void ImportBytes(const std::string& fileName, const std::string& bytes);

    const std::string& Message() const { return message_; }

private:
    void Show(const std::string& title, const std::string& message, bool withEntry);
    void FillFoundFiles();

    std::string message_;
};

}  // namespace steplog
