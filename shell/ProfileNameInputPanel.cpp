/*
 * Asks for a new profile's name, checks it at every edit, and creates and switches to the profile.
 * OnNameEdited is the centre: it sets the Create button, the message and enteredName from one
 * text, and OnCreateButtonPressed works from enteredName and not from the field. Both the button
 * and the Enter key lead to that method. Whether the dialog may be dismissed is a separate state,
 * set by whoever opens it.
 */
#include "shell/ProfileNameInputPanel.h"

#include "platform/engine/Button.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/ScreenLayout.h"
#include "shell/PanelRoot.h"
#include "ui/Builders.h"

namespace steplog {

ProfileNameInputPanel& ProfileNameInputPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Profile name dialog", "New profile", 250);
    ProfileNameInputPanel& panel = dialog.AddComponent<ProfileNameInputPanel>();
    ObjGen body = dialog.content;
    body("caption", 0, 0, Unset, 0, Unset, 20)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("Name of the new profile")
        .Color(kSecondaryOnLight);
    InputFieldGen field = body("name", 0, 0, Unset, 24, Unset, kTouch).MakeInputField("normal.22", true);
    ScreenLayout::TintField(field);
    field.Hint("Player name");
    field.Get(panel.nameField);
    // The field stops at the manager's own length limit, so the two cannot disagree.
    panel.nameField->SetCharacterLimit(static_cast<int>(Profiles::kMaxNameLength));
    body("message", 0, 0, Unset, 24 + kTouch + 4, Unset, 36)
        .MakeLabel("normal.14")
        .UpperLeft()
        .Color("#B03A1E")
        .Text("")
        .Get(panel.messageLabel);
    panel.messageLabel->SetResizeTextForBestFit(false);

    HorizontalGroupGen actions =
        body("actions", 0, 0, Unset, Unset, 0, kTouch).MakeHorizontalGroup(true, true, false, true);
    actions.Spacing(kGap).MidR();
    actions("Cancel")
        .ItemWidth(110)
        .MakeTextButton("Cancel", "normal.18")
        ._image([](auto& i) { i.Color(kQuietButton); })
        .Get(panel.cancelButton);
    actions("Create")
        .ItemWidth(110)
        .MakeTextButton("Create", "bold.18")
        ._image([](auto& i) { i.Color(kPrimaryButton); })
        .Get(panel.createButton);

    ProfileNameInputPanel* self = &panel;
    panel.nameField->onValueChanged.AddListener(
        [self](const std::string& name) { self->OnNameEdited(name); });
    // Leaving the field ends the edit too, so the key is tested before anything is created.
    panel.nameField->onEndEdit.AddListener([self](const std::string&) {
        if (Input::GetKeyDown(Key::Enter)) self->OnCreateButtonPressed();
    });
    panel.createButton->onClick.AddListener([self] { self->OnCreateButtonPressed(); });
    panel.cancelButton->onClick.AddListener([self] { self->OnCancelButtonPressed(); });
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    // Brings the button, message and enteredName in line with the empty field before the first
    // opening.
    panel.OnNameEdited("");
    return panel;
}

// The empty name is answered first, so a freshly opened dialog shows no complaint.
std::string ProfileNameInputPanel::NameProblem(const std::string& name) {
    if (name.empty()) return {};
    // The profiles manager's own rule and wording, with a capital first letter.
    std::string problem = Profiles::Instance().NewProfileNameProblem(name);
    // Only a first letter from a to z is changed: "name is taken" would become "Name is taken",
    // while a text starting with a digit or a quote stays as it is.
    if (!problem.empty() && problem[0] >= 'a' && problem[0] <= 'z')
        problem[0] = static_cast<char>(problem[0] - 'a' + 'A');
    return problem;
}

void ProfileNameInputPanel::OnOpened() {
    if (nameField) {
        nameField->SetText("");
        nameField->ActivateInputField();
    }
    // Called directly so that the reset does not depend on SetText notifying, for instance when
    // the field was already empty. It also removes a save error left from an earlier visit.
    OnNameEdited("");
}

// An invalid edit clears enteredName instead of keeping the previous good one. Otherwise, typing a
// valid name and then spoiling it would still let Enter create the earlier name.
void ProfileNameInputPanel::OnNameEdited(const std::string& name) {
    bool valid = Profiles::Instance().IsNewProfileNameValid(name);
    if (createButton) createButton->SetInteractable(valid);
    enteredName = valid ? name : std::string();
    if (messageLabel) messageLabel->SetText(NameProblem(name));
}

// Enter arrives here even while the Create button is disabled, so this test and not the button is
// what stops an invalid name.
void ProfileNameInputPanel::OnCreateButtonPressed() {
    // The name is checked again: the field may have changed since the last check.
    if (enteredName.empty() || !Profiles::Instance().IsNewProfileNameValid(enteredName)) return;
    Profile* profile = Profiles::Instance().CreateNewProfile(enteredName);
    // On failure the dialog stays open with the name still in place, so the player can try again.
    if (!profile) {
        if (messageLabel)
            messageLabel->SetText(AppText("The profile could not be saved in {0}",
                                          Profiles::Instance().storagePath().string()));
        return;
    }
    if (PanelRoot* root = PanelRoot::Instance()) root->SwitchProfile(*profile);
    if (PopupPanel* p = panel()) p->Close();
}

void ProfileNameInputPanel::OnCancelButtonPressed() {
    if (PopupPanel* p = panel()) p->Close();
}

// The setting lasts until the next call, so each opener has to state which kind it wants. The
// button is hidden and mayBeClosed cleared together; either one alone would leave another way out.
void ProfileNameInputPanel::SetInputIsMandatory(bool mandatory) {
    if (cancelButton) {
        cancelButton->SetInteractable(!mandatory);
        cancelButton->Object().SetActive(!mandatory);
    }
    if (PopupPanel* p = panel()) p->mayBeClosed = !mandatory;
}

}  // namespace steplog
