/*
 * Lists one folder at a time and shows it through a pool of recycled grid tiles, with the pictures
 * decoded in the background. ShowFolder replaces the listing, raises generation_ and empties the
 * cache, because cached thumbnails and tiles refer to entries by index alone. From then on
 * LateUpdate moves things along: TakeThumbnails stores finished decodes and paints matching tiles,
 * then Layout assigns entries to tiles and requests what is not cached yet. A tap reaches Choose,
 * which opens a folder, toggles a selected picture or answers the picker, depending on the entry
 * and on selecting_.
 */
#include "capture/panels/PictureBrowserPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "capture/panels/CaptureViews.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/devices/picker/Thumbnails.h"
#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "ui/Builders.h"

namespace steplog {

namespace fs = std::filesystem;

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 names can be where char is signed. It works byte by byte, so it suits sorting
// rather than correct case folding of every language.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Packs the folder's generation into the high 32 bits and the entry index into the low 32, so a
// result identifies both. Generation 3 with entry 5 gives 3 * 4294967296 + 5 = 12884901893;
// TakeThumbnails splits it again with a shift and a mask.
ThumbnailLoader::Key KeyOf(uint64_t generation, long entry) {
    return generation << 32 | static_cast<uint32_t>(entry);
}

}  // namespace

// Builds the node tree once and wires the buttons to the panel; no folder is read until Open. The
// button handlers hold a reference to the panel, so the component has to outlive the child nodes
// that call it.
PictureBrowserPanel& PictureBrowserPanel::Create(UIObject& parent) {
    ObjGen node = ObjGen(parent).AddObj("PictureBrowserPanel");
    PopupPanelGen popup = node.MakePopupPanel(true);
    MakeCaptureSheet(node, "Pictures");
    auto& panel = node.AddComponent<PictureBrowserPanel>();
    panel.popup_ = popup.c;
    node.obj->FindChild("title")->GetComponent<Text>()->SetText("");
    panel.title_ = node.obj->FindChild("title")->GetComponent<Text>();
    node.obj->FindChild("title")->Transform().SetOffsetMax({-104, -8});
    ObjGen up = node("up", Unset, 8, 88, 6, Unset, 44);
    up.MakeTextButton("Up", "normal.18").onClick().Do([&panel] { panel.GoUp(); });
    ObjGen select = node("select", Unset, 100, 96, 6, Unset, 44);
    select.MakeTextButton("Select", "normal.18").onClick().Do([&panel] {
        panel.SetSelecting(!panel.Selecting());
    });
    panel.selectButton_ = select.obj;
    // The folder shown, and where a typed path goes.
    node("path", 12, 12, Unset, 56, Unset, 44)
        .MakeInputField("normal.14", "normal.14", false)
        .Hint("Type a folder or picture path")
        .Get(panel.pathField_);
    // Text equal to the current folder is ignored, so leaving the field unchanged does not reload
    // the listing and lose the scroll position. ShowFolder and a failed OpenTypedPath both write
    // folder_ back into the field, which keeps this comparison meaningful.
    panel.pathField_->onEndEdit.AddListener([&panel](const std::string& text) {
        if (text != panel.folder_.string()) panel.OpenTypedPath(text);
    });

    ObjGen view = node("grid", 8, 8, Unset, 108, 64);
    view.AddComp<RectMask>();
    view.MakeImage().A(0);
    panel.scroll_ = &view.AddComponent<ScrollView>();
    panel.viewport_ = view.obj;
    ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
    panel.content_ = content.obj;
    panel.scroll_->SetContent(content.obj);
    panel.scroll_->SetViewport(view.obj);
    panel.scroll_->SetVertical(true);
    ObjGen empty = view("empty", 16, 16, Unset, 40, Unset, 60);
    empty.MakeLabel("normal.16.#B0B0B0").Text("No JPEG or PNG pictures in this folder").MiddleCenter();
    panel.emptyNote_ = empty.obj;

    ObjGen read = node("read", 8, Unset, 160, Unset, 8, 48);
    read.MakeTextButton("Read", "normal.18")
        ._image([](ProceduralImageGen& i) { i.Color("#C3E9FF"); })
        .onClick()
        .Do([&panel] { panel.ReadSelection(); });
    panel.readButton_ = read.obj;
    panel.readCaption_ = read.obj->GetComponentInChildren<Text>();
    ObjGen cancel = node("cancel", Unset, 8, 120, Unset, 8, 48);
    cancel.MakeTextButton("Cancel", "normal.18")
        ._image([](ProceduralImageGen& i) { i.Color("#EEEEEE"); })
        .onClick()
        .Do([&panel] { panel.Close(); });

    // The pool size is read here, so loaderThreads has to be set before Create to have an effect.
    panel.loader_ = std::make_shared<ThumbnailLoader>(kThumbnailSize, loaderThreads);
    // The picker's callback outlives this call and is held elsewhere, so it keeps the object's id
    // instead of a pointer. If the object no longer exists, the lookup gives null and the request
    // does nothing.
    const uint64_t id = node.obj->Id();
    Koi::getInstance().SetBackend({[id] {
                                       if (UIObject* o = UIObject::FindById(id))
                                           o->GetComponent<PictureBrowserPanel>()->Open();
                                   },
                                   {},
                                   [] { return std::string(); },
                                   [] {}});
    node.Active(false);
    return panel;
}

// Each opening starts with an empty selection and selection mode off, whatever the last visit left
// behind. The flags are reset before ShowFolder, since that refreshes the buttons and tiles from
// them.
void PictureBrowserPanel::Open(const fs::path& folder) {
    // In front of the dialog that opened it.
    Object().SetAsLastSibling();
    popup_->Open();
    selecting_ = false;
    selection_.clear();
    ShowFolder(folder.empty() ? BrowserStartFolder() : folder);
}

void PictureBrowserPanel::OpenTypedPath(const std::string& text) {
    // Trailing blanks and slashes go first, because a path ending in a slash has an empty
    // filename() and would match no entry below. "/" itself is trimmed to nothing, so an empty
    // result is turned back into the root.
    std::string typed = text;
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '/')) typed.pop_back();
    if (typed.empty()) typed = "/";
    // Only the first character is replaced: with HOME at /home/me, "~/Pictures" becomes
    // "/home/me/Pictures". Without HOME the tilde is simply dropped.
    if (typed[0] == '~') {
        const char* home = std::getenv("HOME");
        typed = std::string(home ? home : "") + typed.substr(1);
    }
    // The error code overloads report a missing or unreadable path as false instead of throwing,
    // so bad input ends at the message below.
    std::error_code ec;
    const fs::path path(typed);
    if (fs::is_directory(path, ec)) {
        ShowFolder(path);
        return;
    }
    // ShowFolder may resolve links in the folder's path, so the entry is looked up by file name
    // and not by the whole path. A file that exists but is not listed as a picture falls through
    // to the message.
    if (fs::is_regular_file(path, ec)) {
        ShowFolder(path.parent_path());
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].isFolder && entries_[i].path.filename() == path.filename()) return Choose(i);
    }
    pathField_->SetText(folder_.string());
    // Set last, because ShowFolder may have just put the folder's name in the title.
    title_->SetText("No folder or picture at " + text);
}

// Selection mode needs a receiver, so asking for it without onPicturesChosen leaves it off.
// Leaving the mode also drops the selection, and the forced Layout binds each tile again so that
// the marks follow.
void PictureBrowserPanel::SetSelecting(bool selecting) {
    selecting_ = selecting && onPicturesChosen != nullptr;
    if (!selecting_) selection_.clear();
    UpdateSelectionControls();
    Layout(true);
}

void PictureBrowserPanel::UpdateSelectionControls() {
    selectButton_->SetActive(onPicturesChosen != nullptr);
    if (Text* caption = selectButton_->GetComponentInChildren<Text>())
        caption->SetText(selecting_ ? "Done" : "Select");
    readButton_->SetActive(selecting_ && !selection_.empty());
    // Recounted on each change of the selection: with three pictures chosen the button says "Read
    // 3", and with none it is hidden by the line above.
    if (readCaption_) readCaption_->SetText(fmt::format("Read {0}", selection_.size()));
    for (Tile& t : tiles_)
        if (t.selectedMark && t.entry >= 0)
            t.selectedMark->SetActive(std::find(selection_.begin(), selection_.end(),
                                                entries_[static_cast<size_t>(t.entry)].path) !=
                                      selection_.end());
}

void PictureBrowserPanel::ReadSelection() {
    if (selection_.empty() || !onPicturesChosen) return;
    // Oldest first: a session's photos in the order they were taken.
    std::vector<fs::path> chosen = selection_;
    // Looks the date up in the listing by path, a linear search per comparison; that is acceptable
    // for a hand-picked selection but would be slow for very long ones.
    auto dateOf = [&](const fs::path& p) {
        for (const Entry& e : entries_)
            if (e.path == p) return e.modified;
        return DateTime{};
    };
    // The sort is stable, so pictures with equal dates stay in the order they were tapped.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](const fs::path& a, const fs::path& b) { return dateOf(a) < dateOf(b); });
    RememberPictureFolder(folder_);
    // The state is reset and the browser closed before the callback runs, so the callback may open
    // the browser again without its work being undone. It receives the copy in chosen, which
    // clearing selection_ does not touch.
    selecting_ = false;
    selection_.clear();
    Close();
    onPicturesChosen(chosen);
}

// The empty request replaces the loader's wanted list, so a closed browser leaves no thumbnails
// queued. The listing and cache stay until the next ShowFolder.
void PictureBrowserPanel::Close() {
    popup_->Close();
    loader_->Request({});
}

// Switches the whole panel to another folder. The order matters: the listing is rebuilt, results
// for the old one are invalidated, and the forced Layout comes last because it binds tiles to the
// new entries.
void PictureBrowserPanel::ShowFolder(const fs::path& folder) {
    std::error_code ec;
    // Resolves links and ".." so that GoUp moves to the real parent. If that fails the path is
    // used as given.
    fs::path dir = fs::weakly_canonical(folder, ec);
    if (ec) dir = folder;
    folder_ = dir;
    entries_.clear();
    std::vector<Entry> folders;
    // Opening with an error code means a folder that cannot be opened yields no iterations instead
    // of an exception.
    for (const auto& e : fs::directory_iterator(dir, fs::directory_options::skip_permission_denied, ec)) {
        const std::string name = e.path().filename().string();
        // Names starting with a dot are hidden. is_directory follows symbolic links, so a link to
        // a folder is listed as a folder.
        if (name.empty() || name[0] == '.' || !e.is_directory(ec)) continue;
        folders.push_back({true, e.path(), name, {}});
    }
    // Compared in lower case, so "apple" comes before "Banana"; a plain byte comparison would put
    // all capitals first.
    std::sort(folders.begin(), folders.end(),
              [](const Entry& a, const Entry& b) { return Lower(a.name) < Lower(b.name); });
    entries_ = std::move(folders);
    for (PictureEntry& p : ListPictures(dir))
        entries_.push_back({false, std::move(p.path), std::move(p.name), p.modified});

    // Entry 4 now means a different file, so everything keyed by index must go. Finished results
    // are discarded here, and one still being decoded carries the old generation in its key, which
    // TakeThumbnails rejects.
    ++generation_;
    cache_->clear();
    cacheOrder_->clear();
    loader_->Request({});
    loader_->TakeFinished();
    // The root has no filename(), so its whole path is shown instead of an empty title.
    title_->SetText(dir.filename().empty() ? dir.string() : dir.filename().string());
    pathField_->SetText(dir.string());
    UpdateSelectionControls();
    emptyNote_->SetActive(
        std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.isFolder; }) &&
        entries_.empty());
    // Anchors the content to the top edge of the viewport with its pivot there, so rows are placed
    // by negative offsets downwards. The zero offset returns to the first row, and Layout then
    // sets the bottom edge from the row count.
    RectTransform& t = content_->Transform();
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({1, 1});
    t.SetPivot({0.5f, 1});
    t.SetOffsetMax({0, 0});
    // Without this, momentum from scrolling the previous folder would carry on into the new one.
    scroll_->StopMovement();
    Layout(true);
}

void PictureBrowserPanel::GoUp() {
    // The parent of the root is the root itself, so the comparison stops "Up" from reloading it.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) ShowFolder(folder_.parent_path());
}

void PictureBrowserPanel::Choose(size_t index) {
    if (index >= entries_.size()) return;
    // A copy is needed: ShowFolder clears entries_ while it is still using the path it was given,
    // and a reference into the vector would dangle.
    const Entry entry = entries_[index];
    if (entry.isFolder) {
        ShowFolder(entry.path);
        return;
    }
    if (selecting_) {
        auto it = std::find(selection_.begin(), selection_.end(), entry.path);
        if (it == selection_.end())
            selection_.push_back(entry.path);
        else
            selection_.erase(it);
        UpdateSelectionControls();
        return;
    }
    GalleryItemObject answer;
    answer.path = entry.path.string();
    // The source size is known only once the thumbnail has been decoded. A quick tap before that
    // leaves the answer's width and height at their defaults, and only the path is filled in.
    if (auto it = cache_->find(static_cast<long>(index)); it != cache_->end()) {
        answer.width = it->second.sourceWidth;
        answer.height = it->second.sourceHeight;
    }
    RememberPictureFolder(folder_);
    Close();
    Koi::getInstance().KoiGallery_PickDone(answer.ToJson());
}

// The date from the listing, used until the decoded picture supplies its own and kept if it has
// none.
std::string PictureBrowserPanel::CaptionOf(const Entry& e) const {
    return FormatDateMinutes(e.modified);
}

size_t PictureBrowserPanel::ThumbnailsShown() const {
    size_t n = 0;
    // The condition adds 1 or 0. A picture that failed to decode counts too, because
    // ApplyThumbnail marks its tile as done.
    for (const Tile& t : tiles_) n += t.entry >= 0 && t.hasThumbnail;
    return n;
}

size_t PictureBrowserPanel::VisibleTiles() const {
    size_t n = 0;
    for (const Tile& t : tiles_) n += t.entry >= 0;
    return n;
}

// Points a tile at an entry, or hides it when entry is -1. The nodes are built on first use and
// kept, so what an earlier entry left on them has to be overwritten here.
void PictureBrowserPanel::BindTile(Tile& tile, long entry) {
    if (tile.object == nullptr) {
        ObjGen t = ObjGen(*content_).AddObj("tile");
        t.tf->SetPivot({0.5f, 1});
        ObjGen mark = t("selected", 2, 2, Unset, 2, 2);
        mark.MakeRoundedRectR(8).Color("#4FC3F7");
        tile.selectedMark = mark.obj;
        t("face", 4, 4, Unset, 4, 4).MakeRoundedRectR(6).Color("#3A3F47");
        ObjGen box = t("imageBox", 8, 8, Unset, 8, 44);
        ObjGen image = box("thumb", Pos::Full());
        image.AddComp<AspectRatioFitter>(
            [](AspectRatioFitter& f) { f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent); });
        tile.image = &image.AddComponent<RawImage>();
        tile.image->SetRaycastTarget(false);
        tile.imageBox = image.obj;
        t("name", 8, 8, Unset, Unset, 24, 18)
            .MakeLabel("normal.12.#E6E6E6")
            .MiddleCenter()
            .ShrinkTo(11)
            .Get(tile.name);
        t("caption", 8, 8, Unset, Unset, 6, 18)
            .MakeLabel("normal.11.#A0A0A0")
            .MiddleCenter()
            .Get(tile.caption);
        ObjGen folderFace = t("folder", 12, 12, Unset, 12, 34);
        folderFace.MakeRoundedRectR(4).Color("#C3E9FF").A(0.25);
        folderFace("name", 4, 4, Unset, 4, 4)
            .MakeLabel("bold.14.#F2F2F2")
            .MiddleCenter()
            .Get(tile.folderName);
        tile.folderFace = folderFace.obj;
        Button& button = t.AddComponent<Button>();
        const uint64_t selfId = Object().Id();
        const uint64_t tileId = t.obj->Id();
        // Holds ids and looks the tile up at tap time. A pointer to the Tile would break when
        // tiles_ grows, and a captured entry would be stale as soon as the tile is reused for
        // another row.
        button.onClick.AddListener([selfId, tileId] {
            UIObject* self = UIObject::FindById(selfId);
            if (!self) return;
            auto* panel = self->GetComponent<PictureBrowserPanel>();
            for (const Tile& candidate : panel->tiles_)
                if (candidate.object && candidate.object->Id() == tileId && candidate.entry >= 0)
                    return panel->Choose(static_cast<size_t>(candidate.entry));
        });
        tile.object = t.obj;
    }
    tile.entry = entry;
    tile.hasThumbnail = false;
    if (entry < 0) {
        tile.object->SetActive(false);
        return;
    }
    const long row = entry / columns_, col = entry % columns_;
    // Columns are fractions of the content width and rows are offsets from its top. With 5 columns
    // and a row height of 172, entry 17 is row 3, column 2: it spans 0.4 to 0.6 across and -516 to
    // -688 down.
    RectTransform& tf = tile.object->Transform();
    tf.SetAnchorMin({static_cast<float>(col) / static_cast<float>(columns_), 1});
    tf.SetAnchorMax({static_cast<float>(col + 1) / static_cast<float>(columns_), 1});
    tf.SetOffsetMin({0, -static_cast<float>(row + 1) * rowHeight_});
    tf.SetOffsetMax({0, -static_cast<float>(row) * rowHeight_});
    tile.object->SetActive(true);
    const Entry& e = entries_[static_cast<size_t>(entry)];
    tile.folderFace->SetActive(e.isFolder);
    tile.imageBox->SetActive(!e.isFolder);
    tile.selectedMark->SetActive(!e.isFolder &&
                                 std::find(selection_.begin(), selection_.end(), e.path) != selection_.end());
    if (e.isFolder) {
        tile.folderName->SetText(e.name);
        tile.name->SetText("");
        tile.caption->SetText("folder");
        return;
    }
    tile.name->SetText(e.name);
    tile.caption->SetText(CaptionOf(e));
    // Clears the previous entry's picture, which would otherwise show under the new name until the
    // decode arrives. A cached thumbnail is applied at once, so scrolling back does not flicker.
    tile.image->SetPixels(PixelImage());
    if (auto it = cache_->find(entry); it != cache_->end()) ApplyThumbnail(tile, it->second);
}

void PictureBrowserPanel::ApplyThumbnail(Tile& tile, const CachedThumb& thumb) {
    tile.image->SetPixels(thumb.image);
    // The lower bound of 1 keeps the division defined for a failed decode, whose image is empty.
    tile.imageBox->GetComponent<AspectRatioFitter>()->SetAspectRatio(
        static_cast<float>(thumb.image.width) / static_cast<float>(std::max(1, thumb.image.height)));
    tile.caption->SetText(thumb.caption);
    tile.hasThumbnail = true;
}

// Moves finished decodes from the loader into the cache and onto any tile showing that entry. It
// works on the panel's side, so the decoding threads touch neither the cache nor the tiles.
void PictureBrowserPanel::TakeThumbnails() {
    for (auto& [key, thumb] : loader_->TakeFinished()) {
        // The key holds only the low 32 bits of the generation, so the counter is masked the same
        // way before comparing.
        if (key >> 32 != (generation_ & 0xFFFFFFFFu)) continue;
        const long entry = static_cast<long>(key & 0xFFFFFFFFu);
        if (entry >= static_cast<long>(entries_.size())) continue;
        CachedThumb cached;
        if (thumb.ok) {
            cached.image.width = thumb.width;
            cached.image.height = thumb.height;
            cached.image.rgba = std::move(thumb.rgba);
            cached.sourceWidth = thumb.sourceWidth;
            cached.sourceHeight = thumb.sourceHeight;
        }
        const Entry& e = entries_[static_cast<size_t>(entry)];
        // Failures are cached as well, with an empty image and this caption; otherwise Layout
        // would request the same broken file again and again.
        cached.caption =
            thumb.ok ? (thumb.date ? FormatDateMinutes(thumb.date->date) : CaptionOf(e)) : "cannot be read";
        auto [it, added] = cache_->insert_or_assign(entry, std::move(cached));
        // Records arrival order: looking an entry up does not move it. With 600 thumbnails held,
        // the next one pushes out the earliest arrival, which is requested again if it comes back
        // into range.
        cacheOrder_->push_back(entry);
        while (cache_->size() > kCachedThumbnails && !cacheOrder_->empty()) {
            long old = cacheOrder_->front();
            cacheOrder_->pop_front();
            cache_->erase(old);
        }
        for (Tile& tile : tiles_)
            if (tile.entry == entry) ApplyThumbnail(tile, it->second);
    }
}

// Keeps a fixed pool of tiles covering the visible rows and asks for their thumbnails. Without
// force it does work only when the first row, the view height or the column grid has changed.
void PictureBrowserPanel::Layout(bool force) {
    const Vec2 view = viewport_->Transform().Size();
    // As many tiles across as fit at their least width; when that changes (the window was
    // resized) every tile is placed again.
    const int columns = std::max(kMinColumns, static_cast<int>(std::floor(view.x / kTileWidth)));
    // A view 700 wide holds floor(700 / 132) = 5 columns, so tiles are 140 wide and a row is 140 +
    // 32 = 172 high.
    const float rowHeight = std::max(kTileWidth, view.x / static_cast<float>(columns)) + kTileTextHeight;
    const long count = static_cast<long>(entries_.size());
    if (force || columns != columns_ || rowHeight != rowHeight_) {
        force = true;
        columns_ = columns;
        rowHeight_ = rowHeight;
        scroll_->SetScrollSensitivity(rowHeight_ / 2);
        // Rounds up so that a part-filled last row still counts: 23 entries in 5 columns give 27 /
        // 5 = 5 rows.
        const long rows = (count + columns_ - 1) / columns_;
        content_->Transform().SetOffsetMin({0, -static_cast<float>(rows) * rowHeight_});
        for (Tile& tile : tiles_)
            if (tile.object) tile.object->SetActive(false);
    }
    const float viewHeight = view.y;
    const float scrolled = std::max(0.0f, content_->Transform().AnchoredPosition().y);
    const long first = static_cast<long>(std::floor(scrolled / rowHeight_));
    // One row more than fits, because a scrolled view cuts through a row at both ends. At 600 high
    // with rows of 172 that is 4 + 1 = 5 rows, or 25 tiles.
    const size_t needed =
        static_cast<size_t>(std::ceil(viewHeight / rowHeight_) + 1) * static_cast<size_t>(columns_);
    if (!force && first == firstRow_ && viewHeight == lastViewHeight_) return;
    firstRow_ = first;
    lastViewHeight_ = viewHeight;
    // Whole rows of tiles: each keeps its column.
    const size_t wantTiles = std::max(needed, (tiles_.size() + columns_ - 1) / columns_ * columns_);
    if (tiles_.size() < wantTiles) tiles_.resize(wantTiles);
    // Each tile keeps its column and takes the row that needs it, so a tile only changes
    // when its row scrolls out of view.
    const long rows = static_cast<long>(tiles_.size() / static_cast<size_t>(columns_));
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const long col = static_cast<long>(i) % columns_, slot = static_cast<long>(i) / columns_;
        // Finds the row at or after first that is congruent to this slot; adding rows again
        // corrects the negative remainder of C++. With 5 rows and first = 7, slots 0 to 4 show
        // rows 10, 11, 7, 8 and 9, so scrolling to first = 8 changes slot 2 alone, from row 7 to
        // 12.
        const long row = first + ((slot - first) % rows + rows) % rows;
        const long entry = row * columns_ + col;
        const long want = entry < count ? entry : -1;
        if (tiles_[i].object == nullptr || tiles_[i].entry != want || force) BindTile(tiles_[i], want);
    }
    // Thumbnails for the rows on screen first, then the next screenful.
    std::vector<std::pair<ThumbnailLoader::Key, fs::path>> wanted;
    // Covers twice the pool needed on screen, cut off at the end of the listing. If first lies
    // past the end, the range is empty and nothing is requested.
    const long from = first * columns_, to = std::min(count, from + 2 * static_cast<long>(needed));
    for (long e = from; e < to; ++e) {
        const Entry& entry = entries_[static_cast<size_t>(e)];
        if (entry.isFolder || cache_->count(e)) continue;
        wanted.emplace_back(KeyOf(generation_ & 0xFFFFFFFFu, e), entry.path);
    }
    loader_->Request(std::move(wanted));
}

// Finished thumbnails are taken first, so Layout finds them in the cache and does not request them
// a second time.
void PictureBrowserPanel::LateUpdate() {
    TakeThumbnails();
    Layout(false);
}

}  // namespace steplog
