#pragma once
// A small catalogue (tests/data/selection/Tracklist.json) and a linked profile for the selection tests.
//
// Mixes: Exceed, NX, Fiesta, Fiesta2, Prime (1.00, 2.00), Prime2, XX (1.00, 1.50, 2.00).
// Tracks:
//   A "Alpha Beat"        K-Pop,    arcade 1501, Prime: S-10 D-18;  XX: S-10 D-18, S-18 from 2.00, S-25
//   locked B "Bravo"             Original, arcade 1603, NX: S-12;          XX: S-12 S-18 C "Charlie  [REMIX]"
//   World,    Remix,       XX: S-18 D "Delta"             K-Pop,    region Asia, XX: S-18  (a regional track:
//   never listed) E "Echo"              Original, Fiesta: S-18; XX: S-18 (tagged IPF-2019.male), CoOp x2 F
//   "Foxtrot"           Original, from Fiesta2, Fiesta2: S-18 D-18, XX: S-18 D-18 D-24 (locked until 1.50)

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"

namespace steplog::testing {

// The catalogue is loaded once per test program and made the process-wide one.
inline Tracklist& SelectionTracklist() {
    static Tracklist& tracklist =
        Tracklist::ReplaceInstance(Tracklist::LoadFile(STEPLOG_TEST_DATA_DIR "/selection/Tracklist.json"));
    return tracklist;
}

inline DateTime At(std::string_view text) {
    auto parsed = ParseDateMinutes(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(DateTime{});
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tracklist = &SelectionTracklist();
        storage = std::filesystem::temp_directory_path() / "steplog-selection-tests";
        profile = std::make_unique<Profile>(*tracklist, "Tester", storage);
        profile->LinkCharts(true);
        previousSource_ = SetMixSelectionSource([this] { return profile->CurrentMixSelection(); });
    }
    void TearDown() override {
        profile->LinkCharts(false);
        SetMixSelectionSource(previousSource_);
    }

    Track& T(std::string_view id) {
        Track* track = tracklist->FindTrack(id);
        EXPECT_NE(track, nullptr) << id;
        return *track;
    }
    Chart& C(std::string_view trackID, std::string_view chartText, std::string_view mixID = "XX") {
        Chart* chart = T(trackID).FindChart(mixID, chartText);
        EXPECT_NE(chart, nullptr) << trackID << " " << mixID << ":" << chartText;
        return *chart;
    }
    SharedChartProfile& Record(Chart& chart) { return profile->GetOrCreateSharedProfile(chart); }
    Result& AddResult(Chart& chart, const DateTime& date, ResultMark mark = ResultMark::Avg,
                      std::string_view values = {}) {
        ChartProfile& record = profile->GetOrCreateProfile(chart);
        auto result = std::make_unique<Result>(record);
        result->SetDate(date);
        result->SetMark(mark);
        if (!values.empty()) result->SetValues(ResultValues(values));
        return record.AddResult(std::move(result));
    }

    Tracklist* tracklist = nullptr;
    std::filesystem::path storage;
    std::unique_ptr<Profile> profile;

private:
    MixSelectionSource previousSource_;
};

}  // namespace steplog::testing
