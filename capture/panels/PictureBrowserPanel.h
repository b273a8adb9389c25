#pragma once
// The desktop's picture picker: a full-screen browser over one folder (the last folder used, else
// the user's pictures folder) listing its subfolders, then its JPEG and PNG pictures newest first,
// as a grid of thumbnails with their dates. Thumbnails are decoded by a pool of threads, only for
// the rows on screen and the next screenful; rows are made once and reused as the grid scrolls, so
// a folder of thousands of photos costs no more per frame than one of twenty.
//
// Tapping a picture answers the picker's request with {"width","height","path"} through
// Koi::KoiGallery_PickDone, as a phone's picker would, and closes the browser; tapping a folder
// opens it; "Up" goes to the parent folder. Each picture shows its file name and date under its
// thumbnail. A folder or picture path typed in the path field opens it (a leading ~ is the home
// folder). Where the app takes several photos at once (onPicturesChosen), "Select" turns taps into
// a selection and "Read N" hands the selected pictures over, oldest first.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/devices/picker/PictureFolder.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace steplog {

class InputField;
class PopupPanel;
class RawImage;
class ScrollView;
class Text;
class ThumbnailLoader;
struct Thumbnail;

class PictureBrowserPanel : public Component {
    STEPLOG_COMPONENT(PictureBrowserPanel)
public:
    // Tiles are at least this wide (UI units), three across at the least: a wider window shows
    // more columns rather than wider tiles; a row is a tile's width and its two lines of text.
    static constexpr float kTileWidth = 132;
    static constexpr int kMinColumns = 3;
    static constexpr float kTileTextHeight = 32;
    static constexpr int kThumbnailSize = 192;
    static constexpr size_t kCachedThumbnails = 600;
    // Threads decoding thumbnails (0: the loader's choice by the processor's cores).
    static inline int loaderThreads = 0;

    // Builds the browser (hidden) under `parent` and makes it the picker of this platform.
    static PictureBrowserPanel& Create(UIObject& parent);

    // Opens on a folder (the start folder when none is given).
    void Open(const std::filesystem::path& folder = {});
    void ShowFolder(const std::filesystem::path& folder);
    void GoUp();
    // A tap on the entry at `index` of the listing (folders first, then pictures).
    void Choose(size_t index);
    void Close();
    // A typed path: a folder is shown, a picture chosen; anything else is named in the title.
    void OpenTypedPath(const std::string& text);

    // --- Several pictures at once
    // Set by the app to take a selection; without it, "Select" is not offered.
    static inline std::function<void(const std::vector<std::filesystem::path>&)> onPicturesChosen;
    void SetSelecting(bool selecting);
    bool Selecting() const { return selecting_; }
    // The pictures selected, in the order they were tapped.
    const std::vector<std::filesystem::path>& Selection() const { return selection_; }
    // Hands the selection over (oldest first by the listing's dates) and closes the browser.
    void ReadSelection();

    struct Entry {
        bool isFolder = false;
        std::filesystem::path path;
        std::string name;
        DateTime modified;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Entries whose thumbnail is on a tile now (tests, benchmarks).
    size_t ThumbnailsShown() const;
    size_t VisibleTiles() const;
    int Columns() const { return columns_; }
    float RowHeight() const { return rowHeight_; }
    ScrollView* Scroll() const { return scroll_; }
    PopupPanel* Popup() const { return popup_; }

    void LateUpdate() override;

private:
    struct Tile {
        UIObject* object = nullptr;
        RawImage* image = nullptr;
        UIObject* imageBox = nullptr;
        Text* caption = nullptr;
        Text* name = nullptr;
        UIObject* selectedMark = nullptr;
        Text* folderName = nullptr;
        UIObject* folderFace = nullptr;
        long entry = -1;  // the entry shown, -1 none
        bool hasThumbnail = false;
    };
    struct CachedThumb {
        PixelImage image;
        std::string caption;
        int sourceWidth = 0;
        int sourceHeight = 0;
    };

    void Layout(bool force);
    void BindTile(Tile& tile, long entry);
    void ApplyThumbnail(Tile& tile, const CachedThumb& thumb);
    void TakeThumbnails();
    std::string CaptionOf(const Entry& e) const;

    std::shared_ptr<ThumbnailLoader> loader_;
    // Thumbnails by entry index of the current folder; the list keeps their use order.
    std::shared_ptr<std::unordered_map<long, CachedThumb>> cache_ =
        std::make_shared<std::unordered_map<long, CachedThumb>>();
    std::shared_ptr<std::list<long>> cacheOrder_ = std::make_shared<std::list<long>>();
    uint64_t generation_ = 0;  // folder shown; thumbnails of an older one are dropped
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    int columns_ = kMinColumns;
    float rowHeight_ = kTileWidth + kTileTextHeight;
    std::vector<Tile> tiles_;
    long firstRow_ = -1;
    float lastViewHeight_ = 0;

    PopupPanel* popup_ = nullptr;
    ScrollView* scroll_ = nullptr;
    UIObject* content_ = nullptr;
    UIObject* viewport_ = nullptr;
    Text* title_ = nullptr;
    UIObject* emptyNote_ = nullptr;
    InputField* pathField_ = nullptr;
    UIObject* selectButton_ = nullptr;
    UIObject* readButton_ = nullptr;
    Text* readCaption_ = nullptr;
    bool selecting_ = false;
    std::vector<std::filesystem::path> selection_;
    void UpdateSelectionControls();
};

}  // namespace steplog
