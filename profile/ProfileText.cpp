// The writer of the profile document: the text is written straight from the records, without
// building a JSON tree first, in the indented form of WriteJson. Every save, the document tree
// (JSaved) and the change detection of the chart screens (ChartRecordSnapshot) go through it.
//
// The JSON reader keeps texts exactly as written between the quotes, a backslash only keeping the
// next character from closing the text; so every text the writer puts between quotes must be one
// that the reader reads back as a whole. Free texts are encoded (JSU::Encode) and always are;
// a text that is not (a key or name from elsewhere) is refused, and the document with it.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/base/Log.h"
#include "platform/base/Memory.h"
#include "profile/JSU.h"
#include "profile/Profile.h"

namespace steplog {

bool CanBeClosed(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return false;
        if (text[i] == '\\' && ++i == text.size()) return false;  // would escape the closing quote
    }
    return true;
}

namespace {

bool TreeCanBeClosed(const Json& value) {
    switch (value.type()) {
        case Json::Type::String:
            return CanBeClosed(value.AsString());
        case Json::Type::Array:
            for (const Json& item : value.Items())
                if (!TreeCanBeClosed(item)) return false;
            return true;
        case Json::Type::Object:
            for (const auto& member : value.Members())
                if (!CanBeClosed(member.name) || !TreeCanBeClosed(member.value)) return false;
            return true;
        default:
            return true;
    }
}

// Writes nested objects in the indented form of WriteJson. An object begun is written only once
// something is written inside it, or when it is ended with keepEmpty (then as "{}").
class TextWriter {
public:
    explicit TextWriter(std::string& out) : out_(out) {}

    // The first text that could not be closed, "" when there was none.
    const std::string& problem() const { return problem_; }

    void Begin(std::string_view key) {
        Check(key);
        frames_.push_back({std::string(key), false, 0});
    }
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
        Check(text);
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
        if (problem_.empty() && !TreeCanBeClosed(value)) problem_ = WriteJson(value, JsonStyle::Compact);
        MemberStart(key);
        WriteJsonAtLevel(value, out_, static_cast<int>(frames_.size()));
    }

private:
    struct Frame {
        std::string key;
        bool emitted;
        int members;
    };

    void Check(std::string_view text) {
        if (problem_.empty() && !CanBeClosed(text)) problem_ = text.empty() ? " " : std::string(text);
    }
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
        Check(key);
        Emit();
        Key(frames_.size() - 1, key);
    }

    std::string& out_;
    std::vector<Frame> frames_;
    std::string problem_;
};

void WriteSharedFields(TextWriter& w, const SharedChartProfile& shared) {
    const Result* last = shared.lastResult();
    if (shared.lastTimeRolled && (!last || *shared.lastTimeRolled > last->date()))
        w.Field("rolled", JSU::Date_dMyHm(*shared.lastTimeRolled));
    else if (!shared.lastTimeRolled && !shared.unreadRolled().empty())
        w.Field("rolled", shared.unreadRolled());
    if (shared.attitude() != Attitude::Undefined) w.Field("attitude", EnumName(shared.attitude()));
    if (shared.priority() != ChartPriority::Default) w.Field("priority", EnumName(shared.priority()));
    if (shared.estimatedLevel > 0) w.Field("estimated", shared.estimatedLevel);
    if (!shared.notes.empty()) w.Field("notes", JSU::Encode(shared.notes));
    if (shared.priority() == ChartPriority::Ban) w.Field("banned", true);
}

void WriteShared(TextWriter& w, const SharedChartProfile& shared, bool fullSave) {
    std::string key = shared.SaveKey();
    if (key.empty()) return;
    w.Begin(key);
    WriteSharedFields(w, shared);
    w.End(!fullSave);
}

void WriteResult(TextWriter& w, const Result& result) {
    w.Begin(result.SavedDateText());
    if (!result.conditions().empty()) w.Field("conditions", JSU::Encode(result.conditions()));
    if (!result.notes().empty()) w.Field("notes", JSU::Encode(result.notes()));
    if (result.mark() != ResultMark::Avg) w.Field("mark", EnumName(result.mark()));
    std::string values = result.SavedValuesText();
    if (!values.empty()) w.Field("values", values);
    w.End(true);
}

void WriteChartFields(TextWriter& w, const ChartProfile& chart) {
    if (chart.unlocked()) w.Field("unlocked", true);
}

void WriteResultsFields(TextWriter& w, const ChartProfile& chart) {
    for (const auto& result : chart.mixResults()) WriteResult(w, *result);
}

template <class Body>
std::string RecordText(Body body) {
    std::string out;
    TextWriter w(out);
    w.Begin("");
    body(w);
    w.End(true);
    return out;
}

}  // namespace

std::string SharedRecordText(const SharedChartProfile& shared) {
    return RecordText([&](TextWriter& w) { WriteSharedFields(w, shared); });
}
std::string ChartRecordText(const ChartProfile& chart) {
    return RecordText([&](TextWriter& w) { WriteChartFields(w, chart); });
}
std::string ResultRecordText(const Result& result) {
    return RecordText([&](TextWriter& w) { WriteResult(w, result); });
}
std::string ResultsRecordText(const ChartProfile& chart) {
    return RecordText([&](TextWriter& w) { WriteResultsFields(w, chart); });
}

std::string Profile::SavedText(bool isFullSave, std::string* problem, bool stored) const {
    std::string out;
    // A full document is about the size of the last one: one buffer, without copies as it grows.
    size_t expected = isFullSave ? lastTextSize_ + lastTextSize_ / 16 : 0;
    out.reserve(std::max<size_t>(expected, 1 << 16));
    AdviseHugePages(out.data(), out.capacity());
    TextWriter w(out);
    w.Begin("");
    w.Field("version", version);
    w.FieldJson("preferences", SavedPreferences());
    if (lastBackupDate)
        w.Field("lastBackupDate", JSU::Date_dMyHm(*lastBackupDate));
    else if (!unreadBackupDate_.empty())
        w.Field("lastBackupDate", unreadBackupDate_);
    // Always written, even empty: a full file without it is one of a version that did not record it.
    if (stored && isFullSave) w.FieldJson("lineage", SavedLineage());

    // Records the catalogue does not know, by section and track key in the order they were read;
    // a full document writes them back where they were.
    std::map<std::string_view, std::vector<std::vector<const UnknownRecord*>>> unknownTracks;
    std::map<std::pair<std::string_view, std::string_view>, std::vector<const UnknownRecord*>> unknownCharts;
    if (isFullSave) {
        for (const UnknownRecord& record : unknownRecords_) {
            auto& list = unknownCharts[{record.section, record.track}];
            if (list.empty() && !FindTrackProfile(record.track)) unknownTracks[record.section].emplace_back();
            list.push_back(&record);
        }
    }
    auto writeUnknownCharts = [&](std::string_view section, std::string_view track) {
        auto it = unknownCharts.find({section, track});
        if (it == unknownCharts.end()) return;
        for (const UnknownRecord* record : it->second) {
            if (record->chart.empty())
                continue;  // a track value that is not an object: written at the section's level
            w.FieldJson(record->chart, record->value);
        }
    };
    auto writeUnknownTracks = [&](std::string_view section) {
        std::vector<std::string_view> order;
        for (const UnknownRecord& record : unknownRecords_) {
            if (record.section != section || FindTrackProfile(record.track)) continue;
            if (std::find(order.begin(), order.end(), record.track) == order.end())
                order.push_back(record.track);
        }
        for (std::string_view track : order) {
            const auto& list = unknownCharts[{section, track}];
            if (list.size() == 1 && list[0]->chart.empty()) {
                w.FieldJson(track, list[0]->value);
                continue;
            }
            w.Begin(track);
            writeUnknownCharts(section, track);
            w.End(false);
        }
    };

    w.Begin("sharedCharts");
    for (const auto& track : tracks_) {
        if (!isFullSave && !track->changed()) continue;
        w.Begin(track->track().ID);
        for (const auto& [id, shared] : track->sharedCharts)
            if (isFullSave || shared->changedDetails()) WriteShared(w, *shared, isFullSave);
        if (isFullSave) writeUnknownCharts("sharedCharts", track->track().ID);
        w.End(false);
    }
    if (isFullSave) writeUnknownTracks("sharedCharts");
    w.End(false);

    // "charts" and "results": per track, per chart key, the charts whose part changed (all of them
    // in a full save).
    auto writeCharts = [&](const char* section, auto changed, auto body) {
        w.Begin(section);
        for (const auto& track : tracks_) {
            if (!isFullSave && !track->changed()) continue;
            w.Begin(track->track().ID);
            for (const auto& [id, shared] : track->sharedCharts) {
                if (!isFullSave && !shared->changed()) continue;
                for (const auto& [mixT, chart] : shared->charts) {
                    if (!isFullSave && !changed(*chart)) continue;
                    w.Begin(chart->SaveKey());
                    body(*chart);
                    w.End(!isFullSave);
                }
            }
            if (isFullSave) writeUnknownCharts(section, track->track().ID);
            w.End(false);
        }
        if (isFullSave) writeUnknownTracks(section);
        w.End(false);
    };
    writeCharts(
        "charts", [](const ChartProfile& chart) { return chart.changedDetails(); },
        [&](const ChartProfile& chart) { WriteChartFields(w, chart); });
    writeCharts(
        "results", [](const ChartProfile& chart) { return chart.changedResults(); },
        [&](const ChartProfile& chart) { WriteResultsFields(w, chart); });
    w.End(true);
    if (problem) *problem = w.problem();
    if (isFullSave) lastTextSize_ = out.size();
    return out;
}

Json Profile::JSaved(bool isFullSave) const {
    std::string problem;
    std::string text = SavedText(isFullSave, &problem);
    JsonReadResult read = ReadJson(text);
    if (!problem.empty() || !read) {
        LogError("Profile {0}: the document cannot hold the text '{1}'", name_, problem);
        return Json();
    }
    return std::move(*read.value);
}

}  // namespace steplog
