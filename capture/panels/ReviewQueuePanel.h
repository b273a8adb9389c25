#pragma once
// The queue screen: a session's photos in the order they were taken, each with its time, the
// values read ("?" after a value in doubt) or "reading...", a thumbnail of the photo, and the
// progress while photos are read. "Log" offers the charts played around the photo's time first and
// a name search of its own (a last word such as "S18" or "17" picks the chart of that label), then
// the app's search screen; "Skip" drops the photo from the queue. The app turns the chosen chart
// into a new result with the photo's values and time (onLog). The rows scroll under the progress
// line, so a session of any length can be seen.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace steplog {

class Chart;
class InputField;
class PopupPanel;
class RawImage;
class RoundedImage;
class ScrollView;
class ThumbnailLoader;
class ReviewQueue;
class SharedChartProfile;
class Text;
class UIObject;
struct QueuedPhoto;

class ReviewQueuePanel : public Component {
    STEPLOG_COMPONENT(ReviewQueuePanel)
public:
    // Chart buttons under the search field: the charts played around the photo's time, or the
    // charts the search found.
    static constexpr int kCandidates = 5;
    static constexpr int kThumbnailSize = 112;

    static ReviewQueuePanel& Create(UIObject& parent);

    // Shows the queue (opening the popup).
    void Show(ReviewQueue& queue);
    void Close();
    PopupPanel* Popup() const { return popup_; }

    // The player logs an entry with a chart (none: "Other chart", the name search).
    std::function<void(const QueuedPhoto& entry, SharedChartProfile* chart)> onLog;

    // The charts of the current mix whose track title matches `query` best first; a last word
    // with a digit ("S18", "d-20", "17") keeps the charts whose label holds it.
    static std::vector<Chart*> SearchCharts(const std::string& query, size_t limit);
    // The charts of the current profile with a result within `hours` of `time`, nearest first.
    static std::vector<SharedChartProfile*> ChartsPlayedAround(const DateTime& time, int hours = 3);
    // "perfects greats goods bads misses maxCombo score" with "?" after each value in doubt.
    static std::string ValuesText(const QueuedPhoto& entry);

    // The row of entry i: choose it (shows its chart choices), skip it.
    void Choose(size_t entry);
    void Skip(size_t entry);
    // The chart choices of the chosen entry: the charts played around its time (or those its
    // search found), then "Other chart".
    void LogWith(size_t candidate);
    const std::vector<SharedChartProfile*>& Candidates() const { return candidates_; }
    // The search field of the chart choices, and the charts it found.
    InputField* SearchField() const { return searchField_; }
    const std::vector<Chart*>& Matches() const { return matches_; }
    // Rows showing their photo's thumbnail; waiting until the thumbnails asked for are decoded
    // (tests).
    size_t ThumbnailsShown() const;
    void WaitForThumbnails() const;
    const std::string& ProgressText() const { return progress_; }
    // The scrolling list of the entries' rows (row i shows entry i).
    ScrollView* List() const { return scroll_; }
    UIObject* RowObject(size_t entry) const { return entry < rows_.size() ? rows_[entry].object : nullptr; }

    void Update() override;

private:
    void Refresh();
    void AddRow();
    void ShowChoices();
    void TakeThumbnails();
    ReviewQueue* queue_ = nullptr;
    PopupPanel* popup_ = nullptr;
    Text* progressText_ = nullptr;
    std::string progress_;
    struct Row {
        UIObject* object = nullptr;
        RoundedImage* face = nullptr;
        Text* when = nullptr;
        Text* name = nullptr;
        Text* values = nullptr;
        RawImage* thumb = nullptr;
        std::string thumbPath;  // the photo whose thumbnail it shows
    };
    std::vector<Row> rows_;
    ScrollView* scroll_ = nullptr;
    UIObject* content_ = nullptr;
    UIObject* choices_ = nullptr;
    Text* choicesFor_ = nullptr;  // which photo the choices are for
    UIObject* list_ = nullptr;
    std::vector<Text*> choiceTexts_;
    std::vector<UIObject*> choiceButtons_;
    std::string chosenPath_;
    std::vector<SharedChartProfile*> candidates_;
    InputField* searchField_ = nullptr;
    std::vector<Chart*> matches_;
    std::shared_ptr<ThumbnailLoader> thumbnails_;
    std::vector<std::string> thumbnailPaths_;  // a thumbnail's key is its index here
    std::shared_ptr<std::unordered_map<std::string, PixelImage>> thumbnailCache_;
};

}  // namespace steplog
