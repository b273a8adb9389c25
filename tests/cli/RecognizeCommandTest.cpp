// steplog-cli recognize --json, run as a separate process: one standard JSON object per file and
// line, also for files it cannot read. Read back by a standard parser (nlohmann::json).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Files.h"
#include "platform/pictures/PictureFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(RecognizeCommand, JsonHasOneObjectPerFileWithEscapedNamesAndErrors) {
    const fs::path dir = fs::temp_directory_path() / ("steplog-recognize-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path photo = fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / "typical-camera.jpg";
    // A name with a quote, a backslash, a line break and a byte that is not UTF-8.
    const fs::path oddName = dir / "a\"b\\c\nd\xff.jpg";
    fs::copy_file(photo, oddName);
    std::ofstream(dir / "notes.jpg") << "not a picture";
    fs::create_directories(dir / "photos.jpg");
    const std::vector<std::string> files{oddName.string(), (dir / "notes.jpg").string(),
                                         (dir / "missing.jpg").string(), (dir / "photos.jpg").string()};
    std::string command = Quote(STEPLOG_CLI_PATH) + " recognize --json";
    for (const auto& f : files) command += " " + Quote(f);
    const fs::path out = dir / "out.txt";
    command += " >" + Quote(out.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // some file could not be read

    std::istringstream lines(steplog::ReadFile(out).value_or(""));
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << line;
        ASSERT_TRUE(json.is_object()) << line;
        objects.push_back(json);
    }
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]["file"], (dir / "a\"b\\c\nd\xef\xbf\xbd.jpg").string());
    EXPECT_EQ(objects[0]["score"], 7107867);
    EXPECT_EQ(objects[0]["perfects"], 1331);
    ASSERT_TRUE(objects[0].contains("doubtful"));
    EXPECT_TRUE(objects[0]["doubtful"].is_array());
    EXPECT_FALSE(objects[0].contains("error"));
    for (size_t i : {1u, 2u, 3u}) {
        EXPECT_EQ(objects[i]["file"], files[i]);
        ASSERT_TRUE(objects[i].contains("error")) << i;
        EXPECT_FALSE(objects[i].contains("score")) << i;
    }
    EXPECT_EQ(objects[2]["error"], "no such file");
    EXPECT_EQ(objects[3]["error"], "a folder, not a picture");
    fs::remove_all(dir);
}

// The digit network is read beside the first photo's decoding; without one the command says why
// and writes nothing for any photo, a readable one or not.
TEST(RecognizeCommand, NoDigitNetworkReadsNothing) {
    const fs::path dir =
        fs::temp_directory_path() / ("steplog-recognize-nonet-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "resources");
    const fs::path photo = fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / "typical-camera.jpg";
    for (const std::vector<std::string>& files : {std::vector<std::string>{photo.string()},
                                                  std::vector<std::string>{(dir / "missing.jpg").string()}}) {
        std::string command = Quote(STEPLOG_CLI_PATH) + " --resources " +
                              Quote((dir / "resources").string()) + " recognize --json";
        for (const auto& f : files) command += " " + Quote(f);
        command += " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << files[0];
        EXPECT_EQ(steplog::ReadFile(dir / "out.txt").value_or("?"), "") << files[0];
        EXPECT_NE(steplog::ReadFile(dir / "err.txt").value_or("").find("neuralNetwork.json\" cannot be used"),
                  std::string::npos)
            << steplog::ReadFile(dir / "err.txt").value_or("");
    }
    fs::remove_all(dir);
}

TEST(RecognizeCommand, StandardInputAndPhotosWithNothingRead) {
    const fs::path photo = fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / "typical-camera.jpg";
    const fs::path icon = fs::path(STEPLOG_RESOURCES_DIR) / "AppIcon" / "512x512.png";  // no score screen
    const fs::path out =
        fs::temp_directory_path() / ("steplog-recognize-stdin-" + std::to_string(::getpid()));
    auto run = [&](const std::string& args) {
        std::string command = Quote(STEPLOG_CLI_PATH) + " recognize --json " + args + " >" +
                              Quote(out.string()) + " 2>" + Quote(out.string() + ".err");
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("- <" + Quote(photo.string())), 0);
    auto read = nlohmann::json::parse(steplog::ReadFile(out).value_or(""), nullptr, false);
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read["file"], "-");
    EXPECT_EQ(read["score"], 7107867);

    // Nothing read: the object still, every value -1, and exit 1 with the reason.
    EXPECT_EQ(run(Quote(icon.string())), 1);
    read = nlohmann::json::parse(steplog::ReadFile(out).value_or(""), nullptr, false);
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read["score"], -1);
    EXPECT_NE(steplog::ReadFile(out.string() + ".err").value_or("").find("nothing was read on"),
              std::string::npos);
    fs::remove(out);
    fs::remove(out.string() + ".err");
}

}  // namespace

namespace {

// --find on a whole screen (a camera picture, the column off the frame's middle): the values,
// and the column's corners in the photo.
TEST(RecognizeCommand, FindReadsTheColumnOfAWholeScreen) {
    const fs::path photo = fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / "whole-screen-00001.jpg";
    const fs::path out =
        fs::temp_directory_path() / ("steplog-recognize-find-" + std::to_string(::getpid()) + ".txt");
    const std::string command = Quote(STEPLOG_CLI_PATH) + " recognize --find --json " +
                                Quote(photo.string()) + " >" + Quote(out.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto json = nlohmann::json::parse(steplog::ReadFile(out).value_or(""), nullptr, false);
    fs::remove(out);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["perfects"], 612);
    EXPECT_EQ(json["score"], 641995);
    ASSERT_TRUE(json["column"].is_object());
    EXPECT_EQ(json["column"]["turn"], "clockwise");
    ASSERT_EQ(json["column"]["corners"].size(), 4u);
    // The top-left corner of the upright column: near (814, 344) from the generator's labels.
    EXPECT_NEAR(json["column"]["corners"][0][0].get<double>(), 814, 60);
    EXPECT_NEAR(json["column"]["corners"][0][1].get<double>(), 344, 60);
}

// A large gallery photo (3600 x 4800) is decoded at half its size for --find --upright: the
// values are read all the same and the corners are given in the file's own pixels.
TEST(RecognizeCommand, FindOnALargeGalleryPhotoGivesTheColumnInTheFilesPixels) {
    const auto small =
        steplog::LoadPicture(fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / "whole-screen-00000.jpg");
    ASSERT_TRUE(small);
    steplog::Picture large(small->width() * 3, small->height() * 3);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) large.SetPixel32(x, y, small->GetPixel32(x / 3, y / 3));
    const fs::path photo =
        fs::temp_directory_path() / ("steplog-recognize-large-" + std::to_string(::getpid()) + ".jpg");
    const fs::path out = photo.string() + ".txt";
    ASSERT_TRUE(steplog::WriteFileAtomic(photo, steplog::EncodeJpeg(large, 92).value_or("")));
    const std::string command = Quote(STEPLOG_CLI_PATH) + " recognize --find --upright --json " +
                                Quote(photo.string()) + " >" + Quote(out.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    const auto json = nlohmann::json::parse(steplog::ReadFile(out).value_or(""), nullptr, false);
    fs::remove(photo);
    fs::remove(out);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["perfects"], 185);
    EXPECT_EQ(json["maxCombo"], 107);
    EXPECT_EQ(json["score"], 2669011);
    ASSERT_EQ(json["column"]["corners"].size(), 4u);
    // The labels' top-left corner (780, 718) of the 1200 x 1600 photo, three times over.
    EXPECT_NEAR(json["column"]["corners"][0][0].get<double>(), 3 * 780, 3 * 40);
    EXPECT_NEAR(json["column"]["corners"][0][1].get<double>(), 3 * 718, 3 * 40);
}

}  // namespace
