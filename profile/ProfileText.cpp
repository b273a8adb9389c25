// The profile document written straight as text, without building the JSON tree first: the same
// text as WriteJson(JSaved(fullSave)) in the indented form, at a fraction of the cost for a large
// profile. The records written follow the same rules as JSaved (tests and fuzzing compare both).

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "profile/JSU.h"
#include "profile/Profile.h"

namespace steplog {

namespace {

// Writes nested objects in the indented form of WriteJson. An object begun is written only once
// something is written inside it, or when it is ended with keepEmpty (then as "{}").
class TextWriter {
public:
    explicit TextWriter(std::string& out) : out_(out) {}

    void Begin(std::string_view key) { frames_.push_back({std::string(key), false, 0}); }
    void End(bool keepEmpty) {
        Frame& frame = frames_.back();
        if (!frame.emitted) {
            if (!keepEmpty) {
                frames_.pop_back();
                return;
            }
            Emit();
        }
        if (frames_.back().members > 0) NewLine(frames_.size() - 1);
        out_ += '}';
        frames_.pop_back();
    }
    void Field(std::string_view key, std::string_view text) {
        MemberStart(key);
        out_ += '"';
        out_ += text;
        out_ += '"';
    }
    void Field(std::string_view key, bool value) {
        MemberStart(key);
        out_ += value ? "true" : "false";
    }
    void Field(std::string_view key, int value) {
        MemberStart(key);
        char buffer[16];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    void FieldJson(std::string_view key, const Json& value) {
        MemberStart(key);
        WriteValue(value, frames_.size());
    }

private:
    struct Frame {
        std::string key;
        bool emitted;
        int members;
    };

    void NewLine(size_t level) {
        out_ += '\n';
        out_.append(level * 2, ' ');
    }
    void Key(size_t parent, std::string_view key) {
        if (frames_[parent].members++ > 0) out_ += ',';
        NewLine(parent + 1);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
    }
    // Writes the frames begun but not written yet.
    void Emit() {
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (frames_[i].emitted) continue;
            if (i > 0) Key(i - 1, frames_[i].key);
            out_ += '{';
            frames_[i].emitted = true;
        }
    }
    void MemberStart(std::string_view key) {
        Emit();
        Key(frames_.size() - 1, key);
    }
    void WriteValue(const Json& value, size_t level) {
        WriteJsonAtLevel(value, out_, static_cast<int>(level));
    }

    std::string& out_;
    std::vector<Frame> frames_;
};

void WriteShared(TextWriter& w, const SharedChartProfile& shared, bool fullSave) {
    std::string key = shared.SaveKey();
    if (key.empty()) return;
    w.Begin(key);
    const Result* last = shared.lastResult();
    if (shared.lastTimeRolled && (!last || *shared.lastTimeRolled > last->date_))
        w.Field("rolled", JSU::Date_dMyHm(*shared.lastTimeRolled));
    if (shared.attitude_ != Attitude::Undefined) w.Field("attitude", EnumName(shared.attitude_));
    if (shared.priority_ != ChartPriority::Default) w.Field("priority", EnumName(shared.priority_));
    if (shared.estimatedLevel > 0) w.Field("estimated", shared.estimatedLevel);
    if (!shared.notes.empty()) w.Field("notes", JSU::Encode(shared.notes));
    if (shared.priority_ == ChartPriority::Ban) w.Field("banned", true);
    w.End(!fullSave);
}

void WriteResult(TextWriter& w, const Result& result) {
    w.Begin(JSU::Date_dMyHm(result.date_));
    if (!result.conditions_.empty()) w.Field("conditions", JSU::Encode(result.conditions_));
    if (!result.notes_.empty()) w.Field("notes", JSU::Encode(result.notes_));
    if (result.mark_ != ResultMark::Avg) w.Field("mark", EnumName(result.mark_));
    if (!result.values_.empty()) w.Field("values", result.values_.JSaved());
    w.End(true);
}

}  // namespace

std::string Profile::SavedText(bool isFullSave) const {
    std::string out;
    out.reserve(1 << 16);
    TextWriter w(out);
    w.Begin("");
    w.Field("version", version);
    w.FieldJson("preferences", SavedPreferences());
    if (lastBackupDate) w.Field("lastBackupDate", JSU::Date_dMyHm(*lastBackupDate));

    w.Begin("sharedCharts");
    for (const auto& track : tracks_) {
        if (!isFullSave && !track->changed()) continue;
        w.Begin(track->track_->ID);
        for (const auto& [id, shared] : track->sharedCharts)
            if (isFullSave || shared->changedDetails()) WriteShared(w, *shared, isFullSave);
        w.End(false);
    }
    w.End(false);

    // "charts" and "results": per track, per chart key, the charts whose part changed (all of them
    // in a full save).
    auto writeCharts = [&](const char* section, auto changed, auto body) {
        w.Begin(section);
        for (const auto& track : tracks_) {
            if (!isFullSave && !track->changed()) continue;
            w.Begin(track->track_->ID);
            for (const auto& [id, shared] : track->sharedCharts) {
                if (!isFullSave && !shared->changed()) continue;
                for (const auto& [mixT, chart] : shared->charts) {
                    if (!isFullSave && !changed(*chart)) continue;
                    w.Begin(chart->SaveKey());
                    body(*chart);
                    w.End(!isFullSave);
                }
            }
            w.End(false);
        }
        w.End(false);
    };
    writeCharts(
        "charts", [](const ChartProfile& chart) { return chart.changedDetails(); },
        [&](const ChartProfile& chart) {
            if (chart.unlocked_) w.Field("unlocked", true);
        });
    writeCharts(
        "results", [](const ChartProfile& chart) { return chart.changedResults(); },
        [&](const ChartProfile& chart) {
            for (const auto& result : chart.mixResults_) WriteResult(w, *result);
        });
    w.End(true);
    return out;
}

}  // namespace steplog
