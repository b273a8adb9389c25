// The packaged sample catalogue: loads without a problem, has the shape the app expects, and the
// fast loader reads it exactly as the tree reader does.

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/Tracklist.h"
#include "catalogue/TracklistLoader.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace steplog {
namespace {

// STEPLOG_TEST_DATA_DIR comes from the build. Climbing two folders from it has to reach the folder
// that holds data/, so moving the test data breaks both tests here.
std::filesystem::path SamplePath() {
    return std::filesystem::path(STEPLOG_TEST_DATA_DIR) / ".." / ".." / "data" / "Tracklist.json";
}

// Every value a chart or track carries, in order, as one text.
std::string Digest(const Tracklist& tl) {
    std::string d;
    for (const Track* t : tl.tracks()) {
        d += t->ID + "|" + t->title + "|" + t->shortTitle + "|" + t->sortingID + "|" + t->bpm + "|" +
             std::to_string(t->fromMixT) + "|" + std::to_string(t->headers.size()) + "\n";
        for (const auto& [id, s] : t->sharedCharts)
            d += std::to_string(id) + ":" + std::to_string(s.modeT) + ":" + std::to_string(s.players) + ":" +
                 std::to_string(s.tags.size()) + ":" + std::to_string(s.notes.size()) + " ";
        // Mix numbers run from 0 to 25. A new mix has to raise this bound, or its charts drop out
        // of the comparison; a null list, for a mix without charts of this track, adds nothing.
        for (int m = 0; m < 26; ++m)
            if (const auto* charts = t->ChartsInMix(m))
                for (const Chart& c : *charts)
                    d += c.text + "/" + c.bpm + "/" + std::to_string(c.indicatedLevel) + "/" +
                         std::to_string(c.unlockVersionIndex) + "/" + std::to_string(c.fromVersionIndex) +
                         "/" + (c.isUCS ? "U" : "") + " ";
        d += "\n";
    }
    return d;
}

TEST(SampleCatalogue, LoadsCleanlyAtTheScaleOfTheGame) {
    TracklistLoadReport report;
    auto tl = Tracklist::LoadFile(SamplePath(), &report);
    ASSERT_TRUE(report.readOk) << report.error;
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(tl->mixes().size(), 26u);
    EXPECT_GE(tl->tracks().size(), 1000u);
    EXPECT_GE(tl->ChartCount(), 8000u);
    EXPECT_LE(tl->ChartCount(), 10000u);
    EXPECT_TRUE(tl->tags().count("IPF-2019.male"));
    EXPECT_TRUE(tl->tags().count("IPF-2019.female"));
    // Both start outside the expected range: if no chart had a positive level they would stay 99
    // and 0, and the two checks after the loop would fail.
    int lowest = 99, highest = 0;
    for (const Track* t : tl->tracks())
        for (const auto& slot : t->mixCharts)
            if (slot)
                for (const Chart& c : *slot)
                    if (c.indicatedLevel > 0) {
                        lowest = std::min(lowest, c.indicatedLevel);
                        highest = std::max(highest, c.indicatedLevel);
                    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 28);
}

TEST(SampleCatalogue, FastLoaderReadsWhatTheTreeReaderReads) {
    LogCapture quiet;
    auto text = ReadFile(SamplePath());
    ASSERT_TRUE(text);
    // Both catalogues come from the same bytes: LoadText() reads them directly, while Build()
    // walks the tree that ReadJson() made.
    auto fast = Tracklist::LoadText(*text);
    auto parsed = ReadJson(*text);
    ASSERT_TRUE(parsed);
    Tracklist tree;
    TracklistLoader::Build(tree, *parsed.value, nullptr);
    EXPECT_EQ(Digest(*fast), Digest(tree));
    // Tag names are compared here because the digest holds a shared chart's tags only by count.
    EXPECT_EQ(fast->tags(), tree.tags());
}

}  // namespace
}  // namespace steplog
