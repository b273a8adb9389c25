/*
 * Finds changes by turning the records into their saved text and comparing it with the text kept
 * earlier, so an edit that is undone again counts as no change. Take stores the texts, FlagChanges
 * compares them, flags the records that differ and moves the snapshot on, and SaveIfNeeded saves
 * when anything was flagged. The chart profile is kept as a plain pointer and has to outlive its
 * use here.
 */
#include "profile/ChartRecordSnapshot.h"

#include "catalogue/Chart.h"
#include "platform/base/Json.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"

namespace steplog {

namespace {

// Only the record counts, not the key it would be saved under.
std::string SharedText(const SharedChartProfile& shared) {
    return SharedRecordText(shared);
}

std::map<int, std::string> ResultsTexts(const SharedChartProfile& shared) {
    std::map<int, std::string> texts;
    for (const auto& [mixT, chart] : shared.charts) texts[mixT] = ResultsRecordText(*chart);
    return texts;
}

}  // namespace

void ChartRecordSnapshot::Take(ChartProfile& chartProfile) {
    chartProfile_ = &chartProfile;
    shared_ = SharedText(*chartProfile.sharedChartProfile());
    chart_ = ChartRecordText(chartProfile);
    results_ = ResultsTexts(*chartProfile.sharedChartProfile());
}

bool ChartRecordSnapshot::FlagChanges() {
    // Nothing was taken yet, so there is nothing to compare.
    if (!chartProfile_) return false;
    SharedChartProfile& shared = *chartProfile_->sharedChartProfile();
    bool due = false;
    std::string sharedNow = SharedText(shared);
    if (sharedNow != shared_) {
        // The mix is set before the flag, so the record already names the shown chart's mix when
        // it is marked as changed.
        shared.lastChangedFromMixT = chartProfile_->chart().mixT;
        shared.SetChangedDetails(true);
        shared_ = std::move(sharedNow);
        due = true;
    }
    std::string chartNow = ChartRecordText(*chartProfile_);
    if (chartNow != chart_) {
        chartProfile_->SetChangedDetails(true);
        chart_ = std::move(chartNow);
        due = true;
    }
    std::map<int, std::string> resultsNow = ResultsTexts(shared);
    for (const auto& [mixT, text] : resultsNow) {
        auto before = results_.find(mixT);
        // A mix whose record was added since the snapshot has no earlier text and counts as
        // changed.
        if (before == results_.end() || before->second != text) {
            shared.charts.at(mixT)->SetChangedResults(true);
            due = true;
        }
    }
    // A per-mix record never goes away, so a key only in the old snapshot cannot occur.
    results_ = std::move(resultsNow);
    return due;
}

bool ChartRecordSnapshot::SaveIfNeeded() {
    if (!FlagChanges()) return true;
    Profile& profile = *chartProfile_->sharedChartProfile()->trackProfile()->profile();
    bool saved = profile.SaveChanges();
    // Raised even when the save failed, as the records in memory have changed either way.
    Notifications::onChartRecordChanged.Raise();
    return saved;
}

}  // namespace steplog
