#pragma once
// The chart details: a sheet over the screen with the chart's identity and arcade location, the
// catalogue's notes, the lock state, the player's priority and notes, and the list of results
// with "Add result" at the bottom. Changes are detected against snapshots taken at set-up and
// saved (as a patch) when the panel closes or comes back on top after a dialog above it closed;
// the open lists then refresh.
//
// A chart opened by the random pick also says, in one line, why it was drawn: the days since it was
// last played, its priority and its last marks, with the factors the randomizer applied.

#include <string>

#include "profile/ChartRecordSnapshot.h"
#include "profile/Forward.h"
#include "screens/PanelComponent.h"

namespace steplog {

class BriefChartInfo;
class ChartPrioritySelector;
class ChartResultsList;
class ItemsList;
class Text;
class Toggle;
class UIObject;
class Chart;

class ChartDetailsPanel2 : public PanelComponent {
    STEPLOG_COMPONENT(ChartDetailsPanel2)
public:
    Ref<BriefChartInfo> briefInfo = nullptr;
    Ref<ItemsList> tracklistNotesList = nullptr;
    Ref<Text> notes = nullptr;
    Ref<UIObject> chartLockedPanel = nullptr;
    Ref<UIObject> chartUnlockedPanel = nullptr;
    Ref<Text> unlockCondition = nullptr;
    Ref<Toggle> unlockedToggle = nullptr;
    Ref<ChartPrioritySelector> prioritySelector = nullptr;
    Ref<ChartResultsList> resultsList = nullptr;
    Ref<Text> randomReasonLabel = nullptr;
    Chart* chart = nullptr;
    ChartProfile* chartProfile = nullptr;

    static ChartDetailsPanel2& Build(UIObject& root);

    void Setup(Chart& chart, bool randomized);
    void OnPriorityChanged(const std::string& value);
    void OnUnlocked(bool on);
    void UpdateUnlockState();
    void ShowChartNotesEditingPanel();
    void OnRestored();
    void OnClose();
    // Saves when something changed since the snapshots; true when a save was due.
    bool SaveIfNeeded();

    // Why the randomizer drew `chart` now: "Picked: 45 days unplayed · P2 ×12 · last Bad ×1.2".
    static std::string RandomReason(const Chart& chart);

private:
    // The player's notes, or a hint of what the notes panel holds.
    void ShowNotes(const SharedChartProfile& shared);

    ChartRecordSnapshot snapshot_;
};

}  // namespace steplog
