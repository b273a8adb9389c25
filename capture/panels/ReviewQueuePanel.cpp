#include "capture/panels/ReviewQueuePanel.h"

#include <algorithm>
#include <cstdlib>

#include "capture/panels/CaptureViews.h"
#include "capture/panels/ReviewQueue.h"
#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/base/Log.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"
#include "ui/Builders.h"
#include "ui/PopupPanel.h"

namespace steplog {

namespace {

constexpr float kRowHeight = 64;

}  // namespace

void ReviewQueuePanel::AddRow() {
    const size_t i = rows_.size();
    ObjGen row = ObjGen(*content_)("row" + std::to_string(i)).ItemHeight(kRowHeight);
    row("face", 0, 0, Unset, 0, 0).MakeRoundedRectR(6).Color("#3A3F47");
    Row r;
    r.object = row.obj;
    row("when", 10, 140, Unset, 4, Unset, 18).MakeLabel("bold.14.#F2F2F2").MiddleLeft().Get(r.when);
    row("name", 10, 140, Unset, 22, Unset, 14).MakeLabel("normal.11.#A0A0A0").MiddleLeft().Get(r.name);
    row("values", 10, 140, Unset, Unset, 4, 24).MakeLabel("normal.14.#E0E0E0").MiddleLeft().Get(r.values);
    ObjGen buttons = row("buttons", Unset, 6, 128, 10, 10);
    MakeButtonRow(buttons,
                  {{"skip", "Skip", [this, i] { Skip(i); }}, {"log", "Log", [this, i] { Choose(i); }, true}});
    rows_.push_back(r);
}

ReviewQueuePanel& ReviewQueuePanel::Create(UIObject& parent) {
    ObjGen node = ObjGen(parent).AddObj("ReviewQueuePanel");
    PopupPanelGen popup = node.MakePopupPanel(true);
    MakeCaptureSheet(node, "Photos to log");
    auto& panel = node.AddComponent<ReviewQueuePanel>();
    panel.popup_ = popup.c;
    node("progress", 16, 16, Unset, 48, Unset, 24)
        .MakeLabel("normal.14.#B0B0B0")
        .MiddleLeft()
        .Get(panel.progressText_);
    // The entries scroll under the progress line, above the close button.
    ObjGen view = node("list", 8, 8, Unset, 76, 64);
    view.AddComp<RectMask>();
    view.MakeImage().A(0);  // catches the drags over the gaps between rows
    panel.scroll_ = &view.AddComponent<ScrollView>();
    ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
    content.MakeVerticalGroup(true, true, true, false).Spacing(4).Fit();
    panel.scroll_->SetContent(content.obj);
    panel.scroll_->SetViewport(view.obj);
    panel.content_ = content.obj;
    // The chart choices of the entry being logged, above the bottom edge.
    ObjGen choices = node("choices", 8, 8, Unset, Unset, 64, 4 + (kCandidates + 1) * 44);
    choices("face", 0, 0, Unset, 0, 0).MakeRoundedRectR(6).Color("#262A30");
    for (int k = 0; k <= kCandidates; ++k) {
        ObjGen b = choices("choice" + std::to_string(k), 4, 4, Unset, 4 + k * 44, Unset, 40);
        b.MakeTextButton(k == kCandidates ? "Other chart..." : "", "normal.16")
            ._image([](ProceduralImageGen& i) { i.Color("#C3E9FF"); })
            .onClick()
            .Do([&panel, k] { panel.LogWith(static_cast<size_t>(k)); });
        panel.choiceButtons_.push_back(b.obj);
        panel.choiceTexts_.push_back(b.obj->GetComponentInChildren<Text>());
    }
    panel.choices_ = choices.obj;
    ObjGen close = node("close", Unset, 8, 120, Unset, 8, 48);
    close.MakeTextButton("Close", "normal.18")
        ._image([](ProceduralImageGen& i) { i.Color("#EEEEEE"); })
        .onClick()
        .Do([&panel] { panel.Close(); });
    node.Active(false);
    return panel;
}

void ReviewQueuePanel::Show(ReviewQueue& queue) {
    queue_ = &queue;
    chosenPath_.clear();
    Object().SetAsLastSibling();
    popup_->Open();
    Refresh();
}

void ReviewQueuePanel::Close() {
    popup_->Close();
}

void ReviewQueuePanel::Update() {
    if (!queue_ || !popup_->IsOpen()) return;
    if (queue_->Poll()) Refresh();
}

std::vector<SharedChartProfile*> ReviewQueuePanel::ChartsPlayedAround(const DateTime& time, int hours) {
    std::vector<std::pair<int64_t, SharedChartProfile*>> found;
    Profile* profile = Profiles::Current();
    if (!profile || time == DateTime{}) return {};
    const int64_t at = time.TotalMinutes();
    for (const auto& track : profile->tracks())
        for (const auto& [id, shared] : track->sharedCharts) {
            int64_t nearest = INT64_MAX;
            for (const Result* r : shared->allResults())
                nearest = std::min(nearest, static_cast<int64_t>(std::llabs(r->date().TotalMinutes() - at)));
            if (shared->lastTimeRolled)
                nearest = std::min(
                    nearest, static_cast<int64_t>(std::llabs(shared->lastTimeRolled->TotalMinutes() - at)));
            if (nearest <= hours * 60) found.emplace_back(nearest, shared.get());
        }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SharedChartProfile*> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

std::string ReviewQueuePanel::ValuesText(const QueuedPhoto& entry) {
    if (entry.state == QueuedPhoto::State::Reading) return "reading...";
    if (entry.state == QueuedPhoto::State::Unreadable) return "not a readable picture";
    const int order[] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                         ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                         ResultValues::SCORE};
    std::string text;
    for (int i : order) {
        const int v = entry.values.array[static_cast<size_t>(i)];
        if (!text.empty()) text += ' ';
        text += v < 0 ? std::string("-") : std::to_string(v);
        if (entry.doubtful[static_cast<size_t>(i)]) text += '?';
    }
    return text;
}

void ReviewQueuePanel::Refresh() {
    if (!queue_) return;
    const auto& entries = queue_->Entries();
    const int reading = queue_->StillReading();
    progress_ = entries.empty() ? "No photos to log"
                : reading > 0
                    ? fmt::format("Reading {0} of {1} photos...",
                                  static_cast<int>(entries.size()) - reading + 1, entries.size())
                    : fmt::format("{0} photo{1} to log", entries.size(), entries.size() == 1 ? "" : "s");
    progressText_->SetText(progress_);
    // Rows are made as the queue first needs them and kept for reuse (hidden) when it shrinks.
    while (rows_.size() < entries.size()) AddRow();
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        r.object->SetActive(i < entries.size());
        if (i >= entries.size()) continue;
        const QueuedPhoto& e = entries[i];
        const std::string name = std::filesystem::path(e.path).filename().string();
        r.when->SetText(e.taken == DateTime{} ? std::string("-") : FormatDateMinutes(e.taken));
        r.name->SetText(name);
        r.values->SetText(ValuesText(e));
    }
    const QueuedPhoto* chosen = chosenPath_.empty() ? nullptr : queue_->Find(chosenPath_);
    if (!chosen) chosenPath_.clear();
    choices_->SetActive(chosen != nullptr);
    if (!chosen) return;
    candidates_ = ChartsPlayedAround(chosen->taken);
    if (candidates_.size() > static_cast<size_t>(kCandidates)) candidates_.resize(kCandidates);
    for (int k = 0; k < kCandidates; ++k) {
        const bool shown = static_cast<size_t>(k) < candidates_.size();
        choiceButtons_[static_cast<size_t>(k)]->SetActive(shown);
        if (!shown) continue;
        SharedChartProfile* c = candidates_[static_cast<size_t>(k)];
        Chart* chart = c->currentMixChart();
        choiceTexts_[static_cast<size_t>(k)]->SetText(c->track().ToString() +
                                                      (chart ? "  " + chart->ToString() : std::string()));
    }
}

void ReviewQueuePanel::Choose(size_t entry) {
    if (!queue_ || entry >= queue_->Entries().size()) return;
    const QueuedPhoto& e = queue_->Entries()[entry];
    if (e.state != QueuedPhoto::State::Read) return;
    chosenPath_ = e.path;
    Refresh();
}

void ReviewQueuePanel::Skip(size_t entry) {
    if (!queue_ || entry >= queue_->Entries().size()) return;
    const std::string path = queue_->Entries()[entry].path;
    if (path == chosenPath_) chosenPath_.clear();
    queue_->Remove(path);
    Refresh();
}

void ReviewQueuePanel::LogWith(size_t candidate) {
    if (!queue_ || chosenPath_.empty()) return;
    const QueuedPhoto* e = queue_->Find(chosenPath_);
    if (!e) return;
    SharedChartProfile* chart = candidate < candidates_.size() ? candidates_[candidate] : nullptr;
    const QueuedPhoto entry = *e;
    chosenPath_.clear();
    Close();
    if (onLog) onLog(entry, chart);
}

}  // namespace steplog
