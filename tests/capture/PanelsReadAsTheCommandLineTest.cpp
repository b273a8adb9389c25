// Every validation photo of both shared sets, read through the real panels: the camera panel on
// a file-backed camera of the photo (what --camera FILE opens) and the gallery panel on the photo
// (what --photo FILE opens), compared value by value and doubt by doubt with steplog-cli
// recognize --find on the same file, and with the photos' labels.

#include <sys/wait.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CaptureTestSupport.h"
#include "capture/CaptureRecognizer.h"
#include "capture/panels/PhotoPanel.h"
#include "capture/panels/RecognizeFromGalleryPanel.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"
#include "tests/SharedTestData.h"

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

// These names serve as keys in the command line's JSON, in labels.jsonl and in Reading, and
// FromFields pairs them with its values by position, so a change of order here needs the same
// change there.
const char* const kNames[] = {"perfects", "greats", "goods", "bads", "misses", "maxCombo", "score"};

// Both routes, command line and panel, are brought into this form so that plain equality compares
// them. Sorting the doubtful names makes the order in which a route reports them irrelevant.
struct Reading {
    std::map<std::string, int> values;
    std::vector<std::string> doubtful;  // sorted
};

// Single quotes keep the shell from expanding anything inside. A single quote in the text closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// recognize --find --json over the files, by file name.
std::map<std::string, Reading> CommandLine(const std::vector<fs::path>& files, bool upright,
                                           const fs::path& out) {
    // One process reads the whole list, so the recognizer starts once per call and not once per
    // photo.
    std::string command =
        Quote(STEPLOG_CLI_PATH) + " recognize --find --json" + (upright ? " --upright" : "");
    for (const fs::path& f : files) command += " " + Quote(f.string());
    command += " >" + Quote(out.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // Only a normal exit is checked, not the exit code. A photo without a reading shows up later,
    // when ReadSet compares the number of readings with the number of photos.
    EXPECT_TRUE(WIFEXITED(status));
    std::map<std::string, Reading> readings;
    std::istringstream lines(ReadFile(out).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a line that is not JSON gives a discarded value, which is no
        // object and is skipped like a line without a score.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object() || !json.contains("score")) continue;
        Reading r;
        for (const char* name : kNames) r.values[name] = json[name].get<int>();
        for (const auto& d : json["doubtful"]) r.doubtful.push_back(d.get<std::string>());
        std::sort(r.doubtful.begin(), r.doubtful.end());
        // The key is the path as the command line prints it; ReadSet looks it up by the path it
        // passed in, so the two must be the same text.
        readings[json["file"].get<std::string>()] = r;
    }
    return readings;
}

Reading FromFields(const ScoreFields& fields) {
    Reading r;
    const ResultValues v = fields.Read();
    // Same order as kNames, since the loop below pairs both arrays by index.
    const int values[] = {v.perfects(), v.greats(), v.goods(), v.bads(), v.misses(), v.maxCombo(), v.score()};
    for (int i = 0; i < 7; ++i) {
        r.values[kNames[i]] = values[i];
        if (fields.IsDoubtful(CaptureRecognizer::ValueIndexOfName(kNames[i])))
            r.doubtful.push_back(kNames[i]);
    }
    std::sort(r.doubtful.begin(), r.doubtful.end());
    return r;
}

// Both panels are created once per test and reused for each photo, so each pass must end with
// OnCancel before the next Show.
class PanelsReadAsTheCommandLineTest : public CaptureTest {
protected:
    Scratch dir;
    PhotoPanel* camera = nullptr;
    RecognizeFromGalleryPanel* gallery = nullptr;
    void SetUp() override {
        SetLogLevel(LogLevel::Error);
        camera = &PhotoPanel::Create(h.Root());
        gallery = &RecognizeFromGalleryPanel::Create(h.Root());
    }
    ~PanelsReadAsTheCommandLineTest() override { SetLogLevel(LogLevel::Info); }

    Reading ThroughTheCameraPanel(const fs::path& photo) {
        CameraOptions options;
        options.framesPerSecond = 60;
        camera->SetCamera(std::make_shared<FileCamera>(photo, options));
        camera->Show([](const ResultValues&) {});
        camera->fields.SetPerfectsVisible(true);
        // The shot waits until the panel has its target rectangle. The limit of 20 frames keeps a
        // camera that never delivers one from hanging the test.
        for (int i = 0; i < 20 && !camera->boundingTargetRect; ++i) h.Frames(1);
        h.Tap(Find(camera->Object(), "beforeShot/takeShot"));
        h.Frames(2);
        Reading r = FromFields(camera->fields);
        camera->OnCancel();
        return r;
    }
    Reading ThroughTheGalleryPanel(const fs::path& photo) {
        EXPECT_TRUE(gallery->Show([](const ResultValues&) {}, photo.string()));
        gallery->fields.SetPerfectsVisible(true);
        h.Frames(2);
        h.Tap(Find(gallery->Object(), "beforeRecognition/recognize"));
        h.Frames(2);
        Reading r = FromFields(gallery->fields);
        gallery->OnCancel();
        return r;
    }

    void ReadSet(const fs::path& set, int expectedPhotos, double minimumRightValues) {
        std::map<std::string, nlohmann::json> labels;
        std::vector<fs::path> cameraFiles, galleryFiles;
        std::istringstream lines(ReadFile(set / "labels.jsonl").value_or(""));
        for (std::string line; std::getline(lines, line);) {
            const auto json = nlohmann::json::parse(line, nullptr, false);
            if (!json.is_object()) continue;
            const fs::path file = set / json["file"].get<std::string>();
            // Keyed by full path, so a file labelled twice counts once and the check of the total
            // below fails.
            labels[file.string()] = json;
            (json["path"] == "gallery" ? galleryFiles : cameraFiles).push_back(file);
        }
        ASSERT_EQ(static_cast<int>(labels.size()), expectedPhotos);
        auto cli = CommandLine(cameraFiles, false, dir.path() / "camera.txt");
        const auto galleryCli = CommandLine(galleryFiles, true, dir.path() / "gallery.txt");
        cli.insert(galleryCli.begin(), galleryCli.end());
        // Checked before the loop because cli[file] would quietly insert an empty reading for a
        // photo the command line left out.
        ASSERT_EQ(static_cast<int>(cli.size()), expectedPhotos);
        int rightValues = 0;
        for (const auto& [file, label] : labels) {
            SCOPED_TRACE(file);
            const bool upright = label["path"] == "gallery";
            const Reading app = upright ? ThroughTheGalleryPanel(file) : ThroughTheCameraPanel(file);
            const Reading& line = cli[file];
            EXPECT_EQ(app.values, line.values);
            EXPECT_EQ(app.doubtful, line.doubtful);
            for (const char* name : kNames) rightValues += app.values.at(name) == label[name].get<int>();
        }
        // Seven values per photo: 120 photos give 840 values, so a floor of 0.98 needs at least
        // 824 right; 60 photos give 420, and 0.93 needs 391.
        const double share = rightValues / (7.0 * expectedPhotos);
        RecordProperty("rightValues", rightValues);
        EXPECT_GE(share, minimumRightValues)
            << rightValues << " of " << 7 * expectedPhotos << " values right";
    }
};

// The floors are well below what the panels read today: they catch a
// panel that reads another picture than the command line, not the recognizer's own faults.
TEST_F(PanelsReadAsTheCommandLineTest, ValidationPhotos) {
    STEPLOG_SHARED_TESTDATA(set, "score-photos");
    ReadSet(set, 120, 0.98);
}

TEST_F(PanelsReadAsTheCommandLineTest, BrowserRenderedValidationPhotos) {
    STEPLOG_SHARED_TESTDATA(set, "score-photos-browser");
    ReadSet(set, 60, 0.93);
}

}  // namespace
}  // namespace steplog
