#include "profile/SharedChartProfile.h"

#include <algorithm>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/DocumentNodes.h"
#include "profile/JSU.h"
#include "profile/Profile.h"
#include "profile/TrackProfile.h"

namespace steplog {

SharedChartProfile::SharedChartProfile(TrackProfile& owner, Chart& chart)
    : lastChangedFromMixT(chart.mixT), trackProfile_(&owner), sharedChart_(chart.shared) {}

Track& SharedChartProfile::track() const {
    return *sharedChart_->track;
}

ResultMark SharedChartProfile::lastResultMark() const {
    const Result* last = lastResult();
    return last ? last->mark() : ResultMark::None;
}

std::optional<DateTime> SharedChartProfile::lastTimePlayed() const {
    const Result* last = lastResult();
    if (!last) return std::nullopt;
    return last->date();
}

Chart* SharedChartProfile::currentMixChart() const {
    return sharedChart_->FindChartInMix(trackProfile_->profile()->SelectedMixT());
}

namespace {

// The chart the record is saved under: its chart in `mixT`, else (a record whose mix was lost) the
// chart of its first per-mix record, else the chart in the earliest mix listing it.
const Chart* KeyChart(const SharedChartProfile& record, int mixT) {
    if (const Chart* chart = record.sharedChart()->FindChartInMix(mixT)) return chart;
    if (!record.charts.empty()) return &record.charts.begin()->second->chart();
    for (int m = record.sharedChart()->fromMixT; m >= 0 && m < static_cast<int>(Track::MIX_COUNT); ++m)
        if (const Chart* chart = record.sharedChart()->FindChartInMix(m)) return chart;
    return nullptr;
}

}  // namespace

std::string SharedChartProfile::SaveKey() const {
    const Chart* chart = KeyChart(*this, lastChangedFromMixT);
    if (!chart) return {};
    std::string key(chart->mixID());
    key += ':';
    key += chart->text;
    return key;
}

ChartProfile& SharedChartProfile::GetChartProfileOnLoad(Chart& chart) {
    auto it = charts.find(chart.mixT);
    if (it != charts.end()) return *it->second;
    auto& slot = charts[chart.mixT];
    slot = std::make_unique<ChartProfile>(*this, chart);
    return *slot;
}

void SharedChartProfile::Register(std::unique_ptr<ChartProfile> chartProfile) {
    int mixT = chartProfile->chart().mixT;
    if (charts.count(mixT)) {
        LogError("Chart profile for {0} is registered twice", chartProfile->chart().ToString());
        return;
    }
    ChartProfile& added = *chartProfile;
    charts[mixT] = std::move(chartProfile);
    if (trackProfile_->profile()->isLinked()) added.LinkTracklist(true);
}

void SharedChartProfile::RebuildAllResults() {
    allResults_.clear();
    auto byDate = [](const Result* a, const Result* b) { return a->date() < b->date(); };
    // The results of each mix are in date order as a rule: while they are, each mix's run is
    // merged into the runs before it, which orders equal dates as a stable sort of all the runs
    // one after the other does; that sort is the fallback.
    bool runsSorted = true;
    for (const auto& [mixT, chartProfile] : charts) {
        size_t start = allResults_.size();
        for (const auto& result : chartProfile->mixResults()) allResults_.push_back(result.get());
        auto run = allResults_.begin() + static_cast<std::ptrdiff_t>(start);
        runsSorted = runsSorted && std::is_sorted(run, allResults_.end(), byDate);
        if (runsSorted && start > 0) std::inplace_merge(allResults_.begin(), run, allResults_.end(), byDate);
    }
    if (!runsSorted) std::stable_sort(allResults_.begin(), allResults_.end(), byDate);
}

void SharedChartProfile::ParseTagText(std::string_view text, std::vector<Tag*>& into) {
    Profile& profile = *trackProfile_->profile();
    // Every growing prefix at a "." is a tag of its own: "a.b" gives "a" and "a.b".
    size_t from = 0;
    while (true) {
        size_t dot = text.find('.', from);
        std::string_view prefix = dot == std::string_view::npos ? text : text.substr(0, dot);
        Tag& tag = profile.FindOrCreateTag(Tag::kNotesOrder, prefix, prefix);
        ++tag.counter;
        into.push_back(&tag);
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
}

void SharedChartProfile::ParseNotesTags() {
    std::vector<Tag*> old = std::move(userTags);
    userTags.clear();
    std::string text = notes;
    if (attitude_ != Attitude::Undefined) {
        text += " #_";
        text += EnumName(attitude_);
    }
    size_t hash = text.find('#');
    while (hash != std::string::npos) {
        size_t start = hash + 1;
        size_t next = text.find('#', start);
        std::string_view piece(text.data() + start, (next == std::string::npos ? text.size() : next) - start);
        size_t end = piece.find_first_of("\t \n\r,");
        std::string_view tagText = piece.substr(0, end);
        if (!tagText.empty()) ParseTagText(tagText, userTags);
        hash = next;
    }
    for (const std::string& catalogueTag : sharedChart_->tags)
        if (!catalogueTag.empty()) ParseTagText(catalogueTag, userTags);
    Profile& profile = *trackProfile_->profile();
    for (Tag* tag : old) {
        if (--tag->counter == 0) profile.OnTagUnused(*tag);
    }
}

void SharedChartProfile::SetChanged(bool value) {
    if (!value) return;
    changed_ = true;
    const Chart* chart = KeyChart(*this, lastChangedFromMixT);
    LogInfo("Profile for {0} should be saved", chart ? chart->ToString() : sharedChart_->GlobalKey());
    trackProfile_->SetChanged(true);
}

void SharedChartProfile::SetChangedDetails(bool value) {
    if (!value) return;
    changedDetails_ = true;
    SetChanged(true);
}

void SharedChartProfile::LinkTracklist(bool link) {
    sharedChart_->profile = link ? this : nullptr;
    for (auto& [mixT, chartProfile] : charts) chartProfile->LinkTracklist(link);
}

void SharedChartProfile::JLoadShared(Chart& chart, doc::Node record) {
    // Every field is set, so a record read from a patch replaces the full document's completely.
    doc::Node rolled = doc::Member(record, "rolled");
    if (!rolled) rolled = doc::Member(record, "lastTimeRolled");
    lastTimeRolled = doc::Date(rolled);
    unreadRolled_ = !lastTimeRolled && rolled ? std::string(rolled.AsString()) : std::string();
    estimatedLevel = doc::Int(doc::Member(record, "estimated"), NO_ESTIMATION);
    attitude_ = doc::Enum(doc::Member(record, "attitude"), Attitude::Undefined);
    priority_ = doc::Bool(doc::Member(record, "banned"), false)
                    ? ChartPriority::Ban
                    : doc::Enum(doc::Member(record, "priority"), ChartPriority::Default);
    notes = doc::Decoded(doc::Member(record, "notes"), "");
    lastChangedFromMixT = chart.mixT;
}

void SharedChartProfile::JLoadShared_V1(Chart& chart, doc::Node record) {
    // A record with only results must not reset what another mix's key of the chart gave.
    bool hasShared = false;
    record.ForEachMember(
        [&](std::string_view name, doc::Node) { hasShared = hasShared || name != "results"; });
    if (hasShared) JLoadShared(chart, record);
}

}  // namespace steplog
