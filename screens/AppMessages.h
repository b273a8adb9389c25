#pragma once
// Errors the player must see, shown as a one-line banner under the top bar (the shell installs the
// banner), and the save of the current profile's changes that reports a failed write there.

#include <functional>
#include <string>

namespace steplog {

class Profile;

class AppMessages {
public:
    // Shows the message (also logged as an error); "" hides the banner.
    static void ShowError(const std::string& message);
    // Installed by the top bar; without it messages only reach the log.
    static inline std::function<void(const std::string&)> showError;
};

// Profile::SaveChanges, with the banner when the write failed (the changes stay marked, so the
// next save tries again). A profile that could not be read is never written and says nothing here.
bool SaveProfileChanges(Profile& profile);

}  // namespace steplog
