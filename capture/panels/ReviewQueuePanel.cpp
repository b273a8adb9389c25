/*
 * Shows the queue's photos as rows and lets the player drop one or pick the chart it is logged to.
 * Refresh brings the rows in line with the queue; Update calls it when Poll brings readings,
 * Choose and Skip after a click. The picked entry is remembered by its path in chosenPath_,
 * because entries change places as their dates arrive. ShowChoices fills matches_ or candidates_,
 * and LogWith uses the clicked button's number as an index into those same lists before it hands
 * the entry to onLog. Show supplies the queue; before that, the methods that need it return at
 * once.
 */
#include "capture/panels/ReviewQueuePanel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "capture/panels/CaptureViews.h"
#include "capture/panels/ReviewQueue.h"
#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "platform/base/U.h"
#include "platform/devices/picker/Thumbnails.h"
#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/InputField.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/RoundedImage.h"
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

constexpr float kRowHeight = 84;
constexpr float kRowSpacing = 4;
constexpr float kThumbBox = 56;
// A 44-unit button and a small gap: the choices still leave the progress line free on the lowest
// window (414 x 491 units).
constexpr float kChoiceHeight = 46;
// The line above the chart choices naming the photo they are for.
constexpr float kChoicesForHeight = 22;
// The rows counted are the search field, kCandidates charts and the "Other chart..." button. With
// 3 candidates this would be 4 + 22 + 5 * 46 = 256.
constexpr float kChoicesHeight = 4 + kChoicesForHeight + (ReviewQueuePanel::kCandidates + 2) * kChoiceHeight;
// The list's bottom edge above the close button, and above the choices while they are open.
constexpr float kListBottom = 64;
const char* const kRowColor = "#3A3F47";
const char* const kChosenRowColor = "#2F5A73";

// Lower case, without "-" and spaces: "S-18" and "s18" compare equal.
std::string Folded(std::string_view text) {
    // Hyphens and spaces alone fold to an empty string, which the search treats as nothing typed.
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    std::string out;
    for (char c : text)
        if (c != '-' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Both read, every value known and no doubt, the seven values equal.
bool SameReading(const QueuedPhoto& a, const QueuedPhoto& b) {
    if (a.state != QueuedPhoto::State::Read || b.state != QueuedPhoto::State::Read) return false;
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Checking only a for unknown values is enough: b must equal it to pass. Doubts are
        // checked on both sides, since they can differ while the values agree.
        if (a.values.array[k] < 0 || a.doubtful[k] || b.doubtful[k] || a.values.array[k] != b.values.array[k])
            return false;
    }
    return true;
}

}  // namespace

// Appends one row for the next index, without content; Refresh fills it. The row and its button
// handlers are tied to the position i, not to a photo, so they always act on the entry standing
// there when clicked. That is what lets rows be reused after the queue is sorted or shrinks.
void ReviewQueuePanel::AddRow() {
    const size_t i = rows_.size();
    ObjGen row = ObjGen(*content_)("row" + std::to_string(i)).ItemHeight(kRowHeight);
    Row r;
    row("face", 0, 0, Unset, 0, 0).MakeRoundedRectR(6).Color(kRowColor).Get(r.face);
    r.object = row.obj;
    // The photo's thumbnail on the left, its shape kept.
    ObjGen box = row("thumbBox", 4, Unset, kThumbBox, 4, 4);
    ObjGen image = box("thumb", Pos::Full());
    image.AddComp<AspectRatioFitter>(
        [](AspectRatioFitter& f) { f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent); });
    r.thumb = &image.AddComponent<RawImage>();
    // The picture takes no pointer input itself.
    r.thumb->SetRaycastTarget(false);
    const float text = 4 + kThumbBox + 6;
    // Time and file beside the buttons; the values under them, across the row.
    row("when", text, 140, Unset, 6, Unset, 18).MakeLabel("bold.14.#F2F2F2").MiddleLeft().Get(r.when);
    row("name", text, 140, Unset, 26, Unset, 18)
        .MakeLabel("normal.12.#A0A0A0")
        .MiddleLeft()
        .ShrinkTo(11)
        .Get(r.name);
    row("values", text, 6, Unset, Unset, 6, 24)
        .MakeLabel("normal.14.#E0E0E0")
        .MiddleLeft()
        .ShrinkTo(12)
        .Get(r.values);
    // The buttons take 128 units and a margin of 6 on the right, which is why the time and name
    // labels above stop 140 short of that edge.
    ObjGen buttons = row("buttons", Unset, 6, 128, 4, Unset, 44);
    MakeButtonRow(buttons,
                  {{"skip", "Skip", [this, i] { Skip(i); }}, {"log", "Log", [this, i] { Choose(i); }, true}});
    rows_.push_back(r);
}

// Builds the whole panel once and leaves it inactive, with no rows and no queue. The handlers
// capture the panel by reference, so it must stay at its address as long as its buttons and search
// field can call them.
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
    ObjGen view = node("list", 8, 8, Unset, 76, kListBottom);
    panel.list_ = view.obj;
    view.AddComp<RectMask>();
    view.MakeImage().A(0);  // catches the drags over the gaps between rows
    panel.scroll_ = &view.AddComponent<ScrollView>();
    ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
    // The content's height follows its rows. Choose computes row positions itself from kRowHeight
    // and kRowSpacing, so a change to the spacing or padding here must be matched there.
    content.MakeVerticalGroup(true, true, true, false).Spacing(kRowSpacing).Fit();
    panel.scroll_->SetContent(content.obj);
    panel.scroll_->SetViewport(view.obj);
    panel.content_ = content.obj;
    // The chart choices of the entry being logged, above the bottom edge: the photo they are for,
    // the search field, the charts, then the app's search screen.
    ObjGen choices = node("choices", 8, 8, Unset, Unset, kListBottom, kChoicesHeight);
    choices("face", 0, 0, Unset, 0, 0).MakeRoundedRectR(6).Color("#262A30");
    choices("for", 12, 12, Unset, 4, Unset, kChoicesForHeight - 4)
        .MakeLabel("bold.13.#C3E9FF")
        .MiddleLeft()
        .ShrinkTo(11)
        .Get(panel.choicesFor_);
    choices("search", 8, 8, Unset, 4 + kChoicesForHeight, Unset, 44)
        .MakeInputField("normal.16", "normal.16", false)
        .Hint("Search a chart: title, then S18 or D20")
        .Get(panel.searchField_);
    // Each edit of the text runs the search again over the current tracks.
    panel.searchField_->onValueChanged.AddListener([&panel](const std::string&) { panel.ShowChoices(); });
    // The loop runs one past the candidates: button kCandidates is "Other chart...". Both lists
    // hold at most kCandidates charts, so its index is beyond either of them and LogWith passes a
    // null chart. The first button stands at 4 + 22 + 46 = 72, just under the search field, which
    // ends at 70.
    for (int k = 0; k <= kCandidates; ++k) {
        ObjGen b = choices("choice" + std::to_string(k), 4, 4, Unset,
                           4 + kChoicesForHeight + (k + 1) * kChoiceHeight, Unset, 44);
        b.MakeTextButton(k == kCandidates ? "Other chart..." : "", "normal.16")
            ._image([](ProceduralImageGen& i) { i.Color("#C3E9FF"); })
            .onClick()
            .Do([&panel, k] { panel.LogWith(static_cast<size_t>(k)); });
        panel.choiceButtons_.push_back(b.obj);
        panel.choiceTexts_.push_back(b.obj->GetComponentInChildren<Text>());
    }
    panel.choices_ = choices.obj;
    panel.thumbnails_ = std::make_shared<ThumbnailLoader>(kThumbnailSize, 2);
    // Holds pictures by path, so a row that gets another photo after a sort or removal can show it
    // without decoding it again.
    panel.thumbnailCache_ = std::make_shared<std::unordered_map<std::string, PixelImage>>();
    ObjGen close = node("close", Unset, 8, 120, Unset, 8, 48);
    close.MakeTextButton("Close", "normal.18")
        ._image([](ProceduralImageGen& i) { i.Color("#EEEEEE"); })
        .onClick()
        .Do([&panel] { panel.Close(); });
    node.Active(false);
    return panel;
}

// The queue is kept by pointer, so it must outlive its use here. A choice left open from an
// earlier showing is dropped, and the popup is opened before Refresh fills it.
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

// Runs only while the popup is open, so this panel takes no readings from the queue while it is
// closed; they are picked up by the first Update after it opens.
void ReviewQueuePanel::Update() {
    if (!queue_ || !popup_->IsOpen()) return;
    if (queue_->Poll()) Refresh();
    TakeThumbnails();
}

// Moves finished thumbnails into the cache and then sets them on the visible rows. It goes through
// the cache rather than straight to a row, because the row that asked may show another photo by
// now.
void ReviewQueuePanel::TakeThumbnails() {
    bool any = false;
    for (auto& [key, thumb] : thumbnails_->TakeFinished()) {
        // The key is an index into thumbnailPaths_, which is only appended to, so it still names
        // the right photo after entries were sorted or removed.
        if (key >= thumbnailPaths_.size()) continue;
        // A failed thumbnail is cached too, as an image of width 0. Refresh then finds the path
        // known and does not ask for it again, and the width checks keep the empty picture from
        // being shown or divided by its height.
        PixelImage image;
        if (thumb.ok) {
            image.width = thumb.width;
            image.height = thumb.height;
            image.rgba = std::move(thumb.rgba);
        }
        (*thumbnailCache_)[thumbnailPaths_[key]] = std::move(image);
        any = true;
    }
    if (!any) return;
    for (Row& r : rows_) {
        if (!r.object->ActiveSelf() || r.thumbPath.empty()) continue;
        auto it = thumbnailCache_->find(r.thumbPath);
        if (it == thumbnailCache_->end() || it->second.width == 0) continue;
        r.thumb->SetPixels(it->second);
        r.thumb->Object().GetComponent<AspectRatioFitter>()->SetAspectRatio(
            static_cast<float>(it->second.width) / static_cast<float>(it->second.height));
    }
}

void ReviewQueuePanel::WaitForThumbnails() const {
    thumbnails_->WaitIdle();
}

// Counts visible rows whose picture is in the cache. Thumbnails that are decoded but not yet
// collected by TakeThumbnails do not count, so waiting for the loader alone does not raise the
// number.
size_t ReviewQueuePanel::ThumbnailsShown() const {
    size_t n = 0;
    for (const Row& r : rows_) {
        if (!r.object->ActiveSelf()) continue;
        auto it = thumbnailCache_->find(r.thumbPath);
        n += it != thumbnailCache_->end() && it->second.width > 0;
    }
    return n;
}

// Finds charts of the selected mix by title and, if given, by chart label, stopping at limit.
// "Some Song S-18" is split into the title "Some Song" and the label "s18". The pointers lead into
// the tracks' own chart lists, so they hold only while those lists stay unchanged.
std::vector<Chart*> ReviewQueuePanel::SearchCharts(const std::string& query, size_t limit) {
    Profile* profile = Profiles::Current();
    if (!profile || limit == 0) return {};
    // A last word with a digit names the chart ("S18", "d-20", "17"); the words before it the title.
    std::string title = query, label;
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // A single word is always a title, even with a digit in it: "1950" has no space before it and
    // is searched as typed.
    if (const size_t space = title.rfind(' '); space != std::string::npos) {
        const std::string last = title.substr(space + 1);
        if (std::any_of(last.begin(), last.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            label = Folded(last);
            title.resize(space);
        }
    }
    // A label without a title, such as " S18" with a leading space, finds nothing rather than
    // every chart of that level.
    if (Folded(title).empty()) return {};
    SearchByNameTrackFilter filter(*profile, profile->mixFilter);
    filter.SetText(Track::LowerCase(title));
    std::vector<Chart*> out;
    for (Track* track : Tracklist::Instance().FindTracks(filter)) {
        std::vector<Chart>* charts = track->ChartsInMix(profile->SelectedMixT());
        if (!charts) continue;
        for (Chart& chart : *charts) {
            if (!label.empty()) {
                const std::string text = Folded(chart.text);
                // "17" is the level of any mode; "s17" the single chart of level 17.
                const bool levelOnly = std::isdigit(static_cast<unsigned char>(label[0]));
                // A bare level must end the chart's text and have no digit before it. "17" matches
                // "s17" and "d17", while "7" does not match "s17" because the 1 before it shows
                // that it is part of a longer number. With a letter in front, the whole text must
                // be equal.
                if (levelOnly
                        ? text.size() < label.size() ||
                              text.compare(text.size() - label.size(), label.size(), label) != 0 ||
                              (text.size() > label.size() &&
                               std::isdigit(static_cast<unsigned char>(text[text.size() - label.size() - 1])))
                        : text != label)
                    continue;
            }
            out.push_back(&chart);
            if (out.size() >= limit) return out;
        }
    }
    return out;
}

// Lists the charts with a result or a roll within the given hours of the time, nearest first. Each
// chart counts once, by its closest moment: results 200 and 30 minutes away give 30. An unset time
// gives an empty list, as there is nothing to measure from.
std::vector<SharedChartProfile*> ReviewQueuePanel::ChartsPlayedAround(const DateTime& time, int hours) {
    std::vector<std::pair<int64_t, SharedChartProfile*>> found;
    Profile* profile = Profiles::Current();
    if (!profile || time == DateTime{}) return {};
    const int64_t at = time.TotalMinutes();
    for (const auto& track : profile->tracks())
        for (const auto& [id, shared] : track->sharedCharts) {
            // Stays at this value for a chart with neither results nor a roll, which keeps it out
            // of the list below.
            int64_t nearest = INT64_MAX;
            for (const Result* r : shared->allResults())
                nearest = std::min(nearest, static_cast<int64_t>(std::llabs(r->date().TotalMinutes() - at)));
            if (shared->lastTimeRolled)
                nearest = std::min(
                    nearest, static_cast<int64_t>(std::llabs(shared->lastTimeRolled->TotalMinutes() - at)));
            // The limit is inclusive: with 2 hours, 120 minutes away is in and 121 is out.
            if (nearest <= hours * 60) found.emplace_back(nearest, shared.get());
        }
    // Stable, so charts equally near keep the profile's order and the buttons do not change places
    // between refreshes.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SharedChartProfile*> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

// Gives the seven values in a fixed order, with "-" for an unknown one and "?" after a doubtful
// one. Perfects 812, greats unknown and goods 4 in doubt begin "812 - 4?".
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

// Brings progress line, rows, thumbnails and choices in line with the queue. It may be called at
// any time after a change, as it keeps what is already right: loaded pictures stay, and so does a
// search being typed.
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
        // The entry being logged stands out while its chart is chosen.
        r.face->SetColor(U::ToColor(e.path == chosenPath_ ? kChosenRowColor : kRowColor));
        r.when->SetText(e.taken == DateTime{} ? std::string("-") : FormatDateMinutes(e.taken));
        // Two photos of one result (the screen shot twice) read alike: the later one says so, so
        // that the result is not logged twice.
        std::string sameAs;
        // Looks only at earlier rows and stops at the first match, so the first of several alike
        // stays unmarked and the others all name it.
        for (size_t k = 0; k < i && sameAs.empty(); ++k)
            if (SameReading(entries[k], e)) sameAs = std::filesystem::path(entries[k].path).stem().string();
        r.name->SetText(sameAs.empty() ? name : name + " (same as " + sameAs + ")");
        r.values->SetText(ValuesText(e));
        // The thumbnail, decoded off the main thread the first time the photo is shown.
        if (r.thumbPath != e.path) {
            r.thumbPath = e.path;
            auto it = thumbnailCache_->find(e.path);
            if (it != thumbnailCache_->end() && it->second.width > 0) {
                r.thumb->SetPixels(it->second);
                r.thumb->Object().GetComponent<AspectRatioFitter>()->SetAspectRatio(
                    static_cast<float>(it->second.width) / static_cast<float>(it->second.height));
            } else {
                r.thumb->SetPixels(PixelImage());
            }
        }
    }
    std::vector<std::pair<ThumbnailLoader::Key, std::filesystem::path>> wanted;
    for (const QueuedPhoto& e : entries) {
        if (thumbnailCache_->count(e.path)) continue;
        // Asked for already but not yet in the cache. Refresh can run many times before a
        // thumbnail is ready, and without this check each run would request it again.
        if (std::find(thumbnailPaths_.begin(), thumbnailPaths_.end(), e.path) != thumbnailPaths_.end())
            continue;
        thumbnailPaths_.push_back(e.path);
        wanted.emplace_back(thumbnailPaths_.size() - 1, e.path);
    }
    if (!wanted.empty()) thumbnails_->Request(std::move(wanted));
    const QueuedPhoto* chosen = chosenPath_.empty() ? nullptr : queue_->Find(chosenPath_);
    // The chosen photo may have left the queue since; its path is then forgotten and the choices
    // close.
    if (!chosen) chosenPath_.clear();
    const bool wasShown = choices_->ActiveSelf();
    choices_->SetActive(chosen != nullptr);
    // The list ends above the choices while they are open, so that no entry hides under them.
    list_->Transform().SetOffsetMin(
        {list_->Transform().OffsetMin().x, chosen ? kListBottom + kChoicesHeight + 4 : kListBottom});
    if (!chosen) return;
    choicesFor_->SetText(
        "Chart for " + std::filesystem::path(chosen->path).filename().string() +
        (chosen->taken == DateTime{} ? std::string() : ", " + FormatDateMinutes(chosen->taken)));
    // Emptied only when the choices open. A Refresh caused by a new reading while the player types
    // must not wipe the text.
    if (!wasShown) searchField_->SetText("");
    ShowChoices();
}

// Fills the chart buttons for the chosen entry. matches_ and candidates_ are replaced together and
// never both filled, so a button's number means the same chart here and in LogWith. The "Other
// chart..." button is left alone and remains available even when nothing was found.
void ReviewQueuePanel::ShowChoices() {
    const QueuedPhoto* chosen = queue_ && !chosenPath_.empty() ? queue_->Find(chosenPath_) : nullptr;
    if (!chosen) return;
    // The search's charts while something is typed, else the charts played around the photo's time.
    const std::string& query = searchField_->GetText();
    matches_ = SearchCharts(query, static_cast<size_t>(kCandidates));
    // Folded, so that a text of only spaces or hyphens still shows the charts played around the
    // photo's time.
    const bool searching = !Folded(query).empty();
    candidates_.clear();
    if (!searching) {
        candidates_ = ChartsPlayedAround(chosen->taken);
        if (candidates_.size() > static_cast<size_t>(kCandidates)) candidates_.resize(kCandidates);
    }
    for (int k = 0; k < kCandidates; ++k) {
        const size_t i = static_cast<size_t>(k);
        const bool shown = searching ? i < matches_.size() : i < candidates_.size();
        choiceButtons_[i]->SetActive(shown);
        if (!shown) continue;
        if (searching) {
            choiceTexts_[i]->SetText(matches_[i]->ToString());
            continue;
        }
        SharedChartProfile* c = candidates_[i];
        Chart* chart = c->currentMixChart();
        // A chart with no counterpart in the current mix is shown by its track's name.
        choiceTexts_[i]->SetText(chart ? chart->ToString() : c->track().ToString());
    }
}

// Opens the choices for an entry that has been read; a click on one still being read or unreadable
// does nothing.
void ReviewQueuePanel::Choose(size_t entry) {
    if (!queue_ || entry >= queue_->Entries().size()) return;
    const QueuedPhoto& e = queue_->Entries()[entry];
    if (e.state != QueuedPhoto::State::Read) return;
    const bool wereShown = choices_->ActiveSelf();
    chosenPath_ = e.path;
    Refresh();
    // Its row scrolled into the part of the list left above the choices.
    const float rowTop = static_cast<float>(entry) * (kRowHeight + kRowSpacing);
    const float view = list_->Transform().Size().y - (wereShown ? 0.0f : kChoicesHeight + 4);
    const size_t n = queue_->Entries().size();
    // There is one gap fewer than there are rows: 5 rows give 5 * 88 - 4 = 436, and the row of
    // entry 3 begins at 3 * 88 = 264.
    const float content = static_cast<float>(n) * (kRowHeight + kRowSpacing) - kRowSpacing;
    const float y = content_->Transform().AnchoredPosition().y;
    // Scrolls only if the row is partly out of view, and then puts it at the top or as near as the
    // content's end allows: with content 436 and view 300, the row at 264 gives 136. The inner max
    // keeps the upper bound from going below 0 when all rows fit, which std::clamp requires. Any
    // running scroll is stopped first so that it does not carry the list on.
    if (rowTop < y || rowTop + kRowHeight > y + view) {
        scroll_->StopMovement();
        content_->Transform().SetAnchoredPosition({content_->Transform().AnchoredPosition().x,
                                                   std::clamp(rowTop, 0.0f, std::max(0.0f, content - view))});
    }
}

void ReviewQueuePanel::Skip(size_t entry) {
    if (!queue_ || entry >= queue_->Entries().size()) return;
    // Copied, because Remove erases the entry this string belongs to.
    const std::string path = queue_->Entries()[entry].path;
    if (path == chosenPath_) chosenPath_.clear();
    queue_->Remove(path);
    Refresh();
}

// Ends the choice: finds the chart behind the button, closes the panel and calls onLog. The entry
// stays in the queue here; taking it out is left to the receiver.
void ReviewQueuePanel::LogWith(size_t candidate) {
    if (!queue_ || chosenPath_.empty()) return;
    const QueuedPhoto* e = queue_->Find(chosenPath_);
    if (!e) return;
    SharedChartProfile* chart = candidate < candidates_.size() ? candidates_[candidate] : nullptr;
    // Search results are used only while something is typed. The shared profile is created here,
    // for the one chart picked, and not for every chart the search lists.
    if (!chart && candidate < matches_.size() && !Folded(searchField_->GetText()).empty())
        if (Profile* profile = Profiles::Current())
            chart = &profile->GetOrCreateSharedProfile(*matches_[candidate]);
    // A copy, since onLog may change the queue and so invalidate the pointer. The choice is
    // cleared and the popup closed first, so the receiver can open a screen of its own or show
    // this panel anew.
    const QueuedPhoto entry = *e;
    chosenPath_.clear();
    Close();
    if (onLog) onLog(entry, chart);
}

}  // namespace steplog
