#pragma once
// What a chart's records looked like when a screen started showing them, to find out afterwards
// whether anything changed and flag exactly that for the next patch save: the shared record, the
// per-mix record of the shown chart and the results of every mix of the shared chart.

#include <map>
#include <string>

#include "profile/Forward.h"

namespace steplog {

class ChartRecordSnapshot {
public:
    ChartRecordSnapshot() = default;
    explicit ChartRecordSnapshot(ChartProfile& chartProfile) { Take(chartProfile); }

    void Take(ChartProfile& chartProfile);
    // Flags what differs from the snapshot (a changed shared record is then saved under the shown
    // chart's mix) and takes a new snapshot; true when a save is due.
    bool FlagChanges();
    // FlagChanges; when due, saves the profile's changes and raises onChartRecordChanged.
    // False when a save was due and failed.
    bool SaveIfNeeded();

private:
    ChartProfile* chartProfile_ = nullptr;
    std::string shared_;
    std::string chart_;
    std::map<int, std::string> results_;  // by mixT
};

}  // namespace steplog
