/*
 * Reads photos on background threads and keeps their list in a JSON file that follows its changes.
 * Add or Load puts an entry in entries_, Start queues its path under mutex_, a ReaderLoop thread
 * leaves the reading in finished_, and Poll moves it over the entry with the same path. entries_
 * has no lock: it belongs to the one thread that calls Add, Poll and Remove, and the readers get
 * paths only. Save turns entries_ into text on that thread and leaves it under saveMutex_ for
 * SaverLoop, which does the disk work.
 */
#include "capture/panels/ReviewQueue.h"

#include <algorithm>

#include "capture/CaptureGeometry.h"
#include "capture/CaptureRecognizer.h"
#include "capture/ColumnFinder.h"
#include "capture/ColumnReading.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/PhotoDate.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"

namespace steplog {

namespace fs = std::filesystem;

namespace {

// Load matches "read" and "unreadable" literally and takes any other word as Reading, so changing
// a word here makes entries saved with it be read again.
const char* StateName(QueuedPhoto::State s) {
    return s == QueuedPhoto::State::Read         ? "read"
           : s == QueuedPhoto::State::Unreadable ? "unreadable"
                                                 : "reading";
}

QueuedPhoto ReadOne(AndroidOCR& ocr, const std::string& path) {
    QueuedPhoto entry;
    entry.path = path;
    // Without a date, taken stays a default DateTime, which tells Poll to keep the date the entry
    // had before.
    if (auto date = ReadPhotoDate(path)) entry.taken = date->date;
    std::optional<Picture> photo = LoadUprightPhoto(path, kWholePhotoLongSide);
    if (!photo || !ocr.HasNetwork()) {
        entry.state = QueuedPhoto::State::Unreadable;
        return entry;
    }
    PhotoReading reading = ReadPhoto(ocr, *photo, PhotoPath::Gallery, true);
    entry.state = QueuedPhoto::State::Read;
    entry.values = reading.values;
    entry.columnFound = reading.column.has_value();
    // A name that is no score value gives a negative index and is passed over.
    for (const std::string& name : reading.doubtful)
        if (int i = CaptureRecognizer::ValueIndexOfName(name); i >= 0)
            entry.doubtful[static_cast<size_t>(i)] = true;
    return entry;
}

}  // namespace

ReviewQueue::ReviewQueue(fs::path file, int readers) : file_(std::move(file)) {
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. With
    // readers at 0, 8 cores give 4 readers and 2 cores give 2.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    readerCount_ = readers > 0 ? readers : std::min(4, cores);
    // Loaded before any thread exists, so the loop below sees the whole list and queues again what
    // was still Reading when the file was written.
    Load();
    saver_ = std::thread([this] { SaverLoop(); });
    for (const QueuedPhoto& e : entries_)
        if (e.state == QueuedPhoto::State::Reading) Start(e.path);
}

ReviewQueue::~ReviewQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Photos not yet begun are dropped. Their entries stay Reading in the file, so the next
        // start reads them.
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined with mutex_ released, since a reader needs it to hand in the photo it is working on.
    for (std::thread& t : readers_) t.join();
    {
        std::lock_guard lock(saveMutex_);
        saverStopping_ = true;
    }
    saveWake_.notify_all();
    saver_.join();
}

void ReviewQueue::SaverLoop() {
    for (;;) {
        std::optional<std::string> text;
        {
            std::unique_lock lock(saveMutex_);
            saveWake_.wait(lock, [&] { return savePending_ || saverStopping_; });
            if (!savePending_) return;  // stopping, nothing left to write
            // There is one slot, not a list: three Saves during one slow write leave only the
            // newest text to be written. saving_ goes up under the lock that clears savePending_,
            // so Flush never sees both false while a write is still to come.
            text = std::move(saveText_);
            savePending_ = false;
            saving_ = true;
        }
        // Written with saveMutex_ free, so Save can leave newer text without waiting for the disk.
        Write(text);
        {
            std::lock_guard lock(saveMutex_);
            saving_ = false;
        }
        saved_.notify_all();
    }
}

void ReviewQueue::Flush() {
    std::unique_lock lock(saveMutex_);
    saved_.wait(lock, [&] { return !savePending_ && !saving_; });
}

std::shared_ptr<Picture> ReviewQueue::KeptPhoto(const fs::path& photo) {
    std::optional<Picture> picture = LoadUprightPhoto(photo, kWholePhotoLongSide);
    if (!picture) return nullptr;
    if (auto column = ColumnFinder::Find(*picture)) {
        // A found column whose area comes out empty gives null; the whole photo is used only when
        // no column was found.
        Picture area = ColumnFinder::ColumnArea(*picture, *column, 800);
        if (area.empty()) return nullptr;
        return std::make_shared<Picture>(KeptPhotoArea(area, false));
    }
    return std::make_shared<Picture>(KeptPhotoArea(*picture, false));
}

// Separators and NUL become underscores so that the name stays a single file in storageDir: "a/b"
// gives "a_b.queue.json".
fs::path ReviewQueue::FileFor(const fs::path& storageDir, const std::string& profileName) {
    std::string safe;
    for (char c : profileName) safe += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    return storageDir / (safe + ".queue.json");
}

void ReviewQueue::Add(const std::vector<fs::path>& photos) {
    for (const fs::path& p : photos) {
        std::error_code ec;
        // The path is the entry's key, so a relative path is made absolute before the duplicate
        // check. If that fails, it is used as given.
        fs::path abs = fs::absolute(p, ec);
        const std::string path = (ec ? p : abs).string();
        if (Find(path)) continue;
        // Dated by its reader: the main thread opens no file here.
        QueuedPhoto entry;
        entry.path = path;
        entries_.push_back(entry);
        Start(path);
    }
    Sort();
    Save();
}

// Readers are created with the first job and then kept, so a queue with nothing to read starts
// none. busy_ counts the photos waiting as well as those being read.
void ReviewQueue::Start(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(path);
        ++busy_;
        while (static_cast<int>(readers_.size()) < readerCount_)
            readers_.emplace_back([this] { ReaderLoop(); });
    }
    wake_.notify_one();
}

void ReviewQueue::ReaderLoop() {
    AndroidOCR ocr;
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            path = jobs_.front();
            jobs_.pop_front();
        }
        QueuedPhoto entry = ReadOne(ocr, path);
        {
            std::lock_guard lock(mutex_);
            // The reading is stored and busy_ lowered under one lock, so a waiter that sees busy_
            // at 0 knows the last reading has been handed in.
            finished_.push_back(std::move(entry));
            --busy_;
        }
        done_.notify_all();
    }
}

bool ReviewQueue::Poll() {
    std::vector<QueuedPhoto> finished;
    {
        std::lock_guard lock(mutex_);
        finished.swap(finished_);
    }
    if (finished.empty()) return false;
    for (QueuedPhoto& f : finished) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const QueuedPhoto& e) { return e.path == f.path; });
        if (it == entries_.end()) continue;  // removed while it was read
        if (f.taken == DateTime{}) f.taken = it->taken;
        *it = std::move(f);
    }
    Sort();
    Save();
    return true;
}

// The entries still say Reading when this returns; a Poll must follow to bring the readings in.
void ReviewQueue::WaitUntilRead() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
}

int ReviewQueue::StillReading() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const QueuedPhoto& e) {
        return e.state == QueuedPhoto::State::Reading;
    }));
}

// The pointer leads into entries_ and holds only until the next Add, Poll or Remove, which may
// move or erase entries.
const QueuedPhoto* ReviewQueue::Find(const std::string& path) const {
    for (const QueuedPhoto& e : entries_)
        if (e.path == path) return &e;
    return nullptr;
}

// The path must not refer to an entry's own string, because erasing shifts the entries while it is
// still being compared.
void ReviewQueue::Remove(const std::string& path) {
    const auto before = entries_.size();
    std::erase_if(entries_, [&](const QueuedPhoto& e) { return e.path == path; });
    if (entries_.size() != before) Save();
}

void ReviewQueue::Sort() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const QueuedPhoto& a, const QueuedPhoto& b) {
        // Equal dates fall back to the path, so photos of the same minute keep a fixed order.
        return a.taken != b.taken ? a.taken < b.taken : a.path < b.path;
    });
}

void ReviewQueue::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    auto text = ReadFile(file_, 16u * 1024 * 1024);
    if (!text) {
        LogWarning("Review queue: {0} cannot be read; the queue starts empty", file_.string());
        return;
    }
    JsonReadResult read = ReadJson(*text);
    if (!read.value || !read.value->IsObject()) {
        LogWarning("Review queue: {0} is damaged; the queue starts empty", file_.string());
        return;
    }
    for (const Json& item : (*read.value)["photos"].Items()) {
        QueuedPhoto e;
        e.path = item["path"].AsString();
        if (e.path.empty() || Find(e.path)) continue;
        if (auto d = ParseDateMinutes(item["taken"].AsString())) e.taken = *d;
        const std::string state = item["state"].AsString();
        e.state = state == "read"         ? QueuedPhoto::State::Read
                  : state == "unreadable" ? QueuedPhoto::State::Unreadable
                                          : QueuedPhoto::State::Reading;
        const Json& values = item["values"];
        // Both lengths bound the loop, so a shorter or longer list in the file does no harm:
        // missing values keep their defaults and extra ones are ignored.
        for (size_t i = 0; i < values.Items().size() && i < e.values.array.size(); ++i)
            e.values.array[i] = values[i].AsInt(-1);
        const Json& doubtful = item["doubtful"];
        for (size_t i = 0; i < doubtful.Items().size() && i < e.doubtful.size(); ++i)
            e.doubtful[i] = doubtful[i].AsBool();
        e.columnFound = item["columnFound"].AsBool();
        entries_.push_back(std::move(e));
    }
    Sort();
}

void ReviewQueue::Save() {
    // Left empty for an empty queue, which Write takes as the order to remove the file.
    std::optional<std::string> text;
    if (!entries_.empty()) {
        Json doc = Json::MakeObject();
        Json& photos = doc.Add("photos", Json::MakeArray());
        for (const QueuedPhoto& e : entries_) {
            Json item = Json::MakeObject();
            item.Add("path", e.path);
            item.Add("taken", FormatDateMinutes(e.taken));
            item.Add("state", StateName(e.state));
            Json values = Json::MakeArray();
            for (int v : e.values.array) values.Push(v);
            item.Add("values", std::move(values));
            Json doubtful = Json::MakeArray();
            for (bool d : e.doubtful) doubtful.Push(d);
            item.Add("doubtful", std::move(doubtful));
            item.Add("columnFound", e.columnFound);
            photos.Push(std::move(item));
        }
        text = WriteJson(doc);
    }
    {
        std::lock_guard lock(saveMutex_);
        saveText_ = std::move(text);
        savePending_ = true;
    }
    saveWake_.notify_one();
}

bool ReviewQueue::Write(const std::optional<std::string>& text) const {
    std::error_code ec;
    if (!text) {
        fs::remove(file_, ec);
        return !ec;
    }
    fs::create_directories(file_.parent_path(), ec);
    if (!WriteFileAtomic(file_, *text)) {
        LogWarning("Review queue: {0} cannot be written; the queue lives on until the app closes",
                   file_.string());
        return false;
    }
    return true;
}

}  // namespace steplog
