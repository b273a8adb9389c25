#pragma once
// The new profile name dialog. The create button is enabled only for a name the profiles manager
// accepts (the name rule, and no profile of that name in any letter case); a line under the field
// says why a typed name is refused. Enter in the field creates the profile when the name is valid.
// When the input is mandatory (first run) the dialog has no cancel button and can be closed
// neither by the back key nor by a tap outside.

#include <string>

#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class InputField;
class Text;
class UIObject;

class ProfileNameInputPanel : public PanelComponent {
    STEPLOG_COMPONENT(ProfileNameInputPanel)
public:
    Ref<Button> cancelButton = nullptr;
    Ref<Button> createButton = nullptr;
    Ref<InputField> nameField = nullptr;
    Ref<Text> messageLabel = nullptr;
    std::string enteredName;  // the last valid name typed; "" while the entry is not valid

    // Builds the dialog as the last child of `root`.
    static ProfileNameInputPanel& Build(UIObject& root);

    void OnOpened();
    void OnNameEdited(const std::string& name);
    void OnCreateButtonPressed();
    void OnCancelButtonPressed();
    void SetInputIsMandatory(bool mandatory);

    // Why `name` cannot be a new profile's name; "" when it can (and for the empty name, which
    // needs no explanation).
    static std::string NameProblem(const std::string& name);
};

}  // namespace steplog
