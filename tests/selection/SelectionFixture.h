#pragma once
// A small catalogue and a linked profile for the selection tests.
//
// Mixes: Exceed, NX, Fiesta, Fiesta2, Prime (1.00, 2.00), Prime2, XX (1.00, 1.50, 2.00).
// Tracks:
//   A "Alpha Beat"        K-Pop,    arcade 1501, Prime: S-10 D-18;  XX: S-10 D-18, S-18 from 2.00, S-25 locked
//   B "Bravo"             Original, arcade 1603, NX: S-12;          XX: S-12 S-18
//   C "Charlie  [REMIX]"  World,    Remix,       XX: S-18
//   D "Delta"             K-Pop,    region Asia, XX: S-18  (a regional track: never listed)
//   E "Echo"              Original, Fiesta: S-18; XX: S-18 (tagged IPF-2019.male), CoOp x2
//   F "Foxtrot"           Original, from Fiesta2, Fiesta2: S-18 D-18, XX: S-18 D-18 D-24 (locked until 1.50)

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

inline constexpr std::string_view kSelectionCatalogue = R"({
  "mixes": {
    "Exceed": {"versions": ["1.00"]},
    "NX": {"versions": ["1.00"]},
    "Fiesta": {"versions": ["1.00"]},
    "Fiesta2": {"versions": ["1.00"]},
    "Prime": {"versions": ["1.00", "2.00"]},
    "Prime2": {"versions": ["1.00"]},
    "XX": {"versions": ["1.00", "1.50", "2.00"]}
  },
  "tracklist": {
    "A": {"title": "Alpha Beat", "artist": "Art", "channel": "K-Pop", "arcadeID": "1501",
          "Prime": {"1": "S-10", "2": "D-18"},
          "XX": {"1": "S-10", "2": "D-18", "3": {"text": "S-18", "fromVer": "2.00"},
                 "4": {"text": "S-25", "unlockDescr": "Play it five times"}}},
    "B": {"title": "Bravo", "channel": "Original", "arcadeID": "1603",
          "NX": {"1": "S-12"}, "XX": {"1": "S-12", "2": "S-18"}},
    "C": {"title": "Charlie  [REMIX]", "duration": "Remix", "channel": "World", "XX": {"1": "S-18"}},
    "D": {"title": "Delta", "channel": "K-Pop", "region": "Asia", "XX": {"1": "S-18"}},
    "E": {"title": "Echo", "channel": "Original", "Fiesta": {"1": "S-18"}, "XX": {"1": "S-18", "2": "CoOp x2"},
          "charts": {"1": {"tags": "IPF-2019.male"}}},
    "F": {"title": "Foxtrot", "channel": "Original", "arcadeID": "1502",
          "Fiesta2": {"1": "S-18", "2": "D-18"},
          "XX": {"1": "S-18", "2": "D-18", "3": {"text": "D-24", "unlockDescr": "Reach level 10", "unlockVer": "1.50"}}}
  }
})";

// The catalogue is loaded once per test program and made the process-wide one.
inline Tracklist& SelectionTracklist() {
    static Tracklist& tracklist = Tracklist::ReplaceInstance(Tracklist::LoadText(kSelectionCatalogue));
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
        result->date_ = date;
        result->mark_ = mark;
        if (!values.empty()) result->values_ = ResultValues(values);
        return record.AddResult(std::move(result));
    }

    Tracklist* tracklist = nullptr;
    std::filesystem::path storage;
    std::unique_ptr<Profile> profile;

private:
    MixSelectionSource previousSource_;
};

}  // namespace steplog::testing
