#pragma once
// The search by name ("searchByName"): tracks of the played mix whose title matches what is typed
// (word beginnings in order, blanks ignored), best match first, each with its chart grid; the list
// follows every keystroke. The query is the profile's, so reopening shows it with its results.
// Under the top bar the search field (with a clear button), then the tracks; an empty query or no
// match says so in the list's place.

#include <string>

#include "platform/base/Event.h"
#include "screens/PanelComponent.h"
#include "screens/TrackNameSearch.h"

namespace steplog {

class InputField;
class Text;
class TracksList;
class UIObject;

class SearchByNamePanel : public PanelComponent {
    STEPLOG_COMPONENT(SearchByNamePanel)
public:
    Ref<TracksList> tracksList = nullptr;
    Ref<InputField> searchField = nullptr;
    Ref<UIObject> emptyBlock = nullptr;
    Ref<Text> emptyLabel = nullptr;

    // The panel as the last child of `root` (below the top bar), hidden.
    static SearchByNamePanel& Build(UIObject& root);

    void UpdateContent();
    void UpdateSearch();
    // The remembered answers (cleared with the mix, the profile and the duration).
    TrackNameSearch& search() { return search_; }

    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();

    TrackNameSearch search_;
    Subscriptions subscriptions_;
};

}  // namespace steplog
