#pragma once
// AppNavigation: what a screen asks of the app around it, and nothing more. Screens open other
// screens and dialogs, go back, and colour their rows through this interface; the app root
// implements it and registers itself while it lives, so no screen knows the shell.
//
// The services below the screens are the core's own and are used directly: the current profile
// (`Profiles::Current()`, its preferences and filters), the catalogue (`Tracklist::Instance()`)
// and the app-wide notifications (`Notifications`). What lives only in the app's layout (which
// panel shows a chart's results, where the tags popup is) is reached through here.
//
// With no navigation registered (tests of a single widget) `Current()` is none: callers do
// nothing, and the colours are their defaults.

#include <functional>
#include <string>

#include "profile/Forward.h"
#include "screens/AppColors.h"

namespace steplog {

class PopupPanel;
class ChartDetailsPanel2;
class TagsPopup;

class AppNavigation {
public:
    // The registered navigation, or none.
    static AppNavigation* Current() { return current_; }

    // --- Screens and going back
    virtual void SwitchToScreen(const std::string& name) = 0;
    // Closes the dialog in front, as the back key does.
    virtual void GoBack() = 0;

    // --- Dialogs
    // Opens `panel` in front of everything shown so far; nothing for none.
    static void OpenInFront(PopupPanel* panel, std::function<void()> onComplete = {});
    virtual void ShowChartResults(Chart& chart, bool randomized) = 0;
    virtual void ShowChartNotesEditingPanel(Chart& chart, ChartProfile& chartProfile,
                                            std::function<void()> onComplete) = 0;
    virtual void ShowNewResultDetails(SharedChartProfile& sharedChartProfile, Result* prevResult) = 0;
    virtual void ShowResultDetails(Result& result) = 0;
    // The tags popup filled with the profile's tags; `onComplete` after the required tag changed.
    virtual void ShowTagsPopup(std::function<void()> onComplete) = 0;

    // --- Panels of the layout that screens work with (none when the app has no such panel)
    virtual ChartDetailsPanel2* ChartResultsPanel() const = 0;
    virtual TagsPopup* SharedTagsPopup() const = 0;

    // The colours the app's layout gives the rows.
    virtual RowColors Colors() const = 0;

protected:
    AppNavigation() = default;
    ~AppNavigation() = default;
    AppNavigation(const AppNavigation&) = default;
    // The first one registered stays until it unregisters.
    static bool Register(AppNavigation& navigation);
    static void Unregister(AppNavigation& navigation);

private:
    static inline AppNavigation* current_ = nullptr;
};

}  // namespace steplog
