#pragma once
// The app's layout: every screen and dialog, the bars, and the app root wired to them, built under
// the UI root. Adding a screen or dialog is one line in the table of shell/AppPanels.cpp; the side
// bar shows an entry as soon as the app has its screen or dialog.

#include <string>
#include <vector>

namespace steplog {

class UIObject;
class PanelRoot;

struct AppStartOptions {
    std::string screen;  // switched to after start-up ("--screen NAME"); "" = the profile's own
    // "--photo FILE...": one photo opens in the gallery panel, several go to the review queue, once
    // a profile is current.
    std::vector<std::string> photos{};
};

// Builds the app under `root` (the running app's UI root). The root controller starts with the
// first frame: it loads the most recent profile or opens the first-run name dialog.
PanelRoot& BuildApp(UIObject& root, const AppStartOptions& options = {});

}  // namespace steplog
