#pragma once
// The app's start, in two steps the player can see. While a thread of its own reads the catalogue,
// scans the profiles and loads the most recently saved one, the window shows a start frame in the
// app's own frame: the top bar with the profile's name and the screen area with a quiet "Opening"
// line. Once everything is in, the real screens are built and drawn in the same places. Input made
// meanwhile waits in the window's queue and reaches the built screens, on a whole profile.

#include <chrono>
#include <filesystem>
#include <string>

namespace steplog {

class UIObject;

// Starts reading the catalogue and the newest profile of `storageDir` (the profiles folder) on
// threads of their own. A second call while the first runs does nothing.
void StartLoadingApp(const std::filesystem::path& storageDir);
// Waits up to `timeout` for the load started above; true once it has ended (or none was started).
bool WaitForAppLoading(std::chrono::milliseconds timeout);

// The start frame under `root`: the top bar's look with `profileName` (may be empty) and the screen
// area below it with the line "Opening {name}…". Destroy it before the app is built.
UIObject& BuildStartFrame(UIObject& root, const std::string& profileName);

}  // namespace steplog
