/*
 * Sends an error to the log and to the installed banner callback, and routes failed profile saves
 * through that same path.
 */
#include "screens/AppMessages.h"

#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "screens/AppText.h"

namespace steplog {

void AppMessages::ShowError(const std::string& message) {
    // An empty message carries no error, so it leaves no log line.
    if (!message.empty()) LogError("{0}", message);
    if (showError) showError(message);
}

bool SaveProfileChanges(Profile& profile) {
    if (!profile.isLoaded()) return false;
    if (profile.SaveChanges()) return true;
    AppMessages::ShowError(
        AppText("Could not save profile \"{0}\"; the changes are kept and saved with the next change",
                profile.name()));
    return false;
}

}  // namespace steplog
