/*
 * Fills a profile with made-up charts, notes and results, all drawn from one seeded generator, so
 * the same seed, options and tracklist give the same draws. It picks a random set of charts, gives
 * each a record and sometimes one in an older mix, then spreads results over dated play sessions.
 * Only when all results are in does it rebuild the result lists, mark the records as changed, set
 * roll dates and parse tags from the notes. Adding, removing or moving a random draw changes
 * everything drawn after it.
 */
#include "tools/large-profile/LargeProfileGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "catalogue/Tracklist.h"
#include "platform/base/Random.h"
#include "profile/Profile.h"

namespace steplog {

namespace {

// The draws below repeat the length of each of these tables as a number (9 here), and Range leaves
// out its upper end. An entry added to a table is not used until that number is raised as well.
constexpr const char* kTagWords[] = {"stamina", "tech",    "fun", "bracket", "twist",
                                     "drill",   "gimmick", "run", "jack"};
constexpr const char* kSubTags[] = {"long", "short", "hard", "left", "right"};
constexpr const char* kConditions[] = {"x2",   "x2.5 AV",   "x3 AV 600", "AV 550 FL",
                                       "x1.5", "AV 600 NS", "x4 RV"};
constexpr const char* kGrades[] = {"SSS", "SS", "S", "A", "B", "C", "D", "F"};
constexpr const char* kRemarks[] = {"slipped at the end", "tired",
                                    "new shoes",          "good timing \"finally\"",
                                    "pad 3 sticky",       "left foot \\ right foot mixup"};

}  // namespace

// When results are asked for, at least one chart must pass the filter and options.charts must be
// above zero, because each result picks from the records made here.
LargeProfileCounts FillLargeProfile(Profile& profile, const LargeProfileOptions& options) {
    Random random(options.seed);
    Tracklist& tracklist = profile.tracklist();
    // One entry per shared chart: its chart in the newest mix that lists it.
    std::vector<Chart*> candidates;
    for (Track* track : tracklist.tracks()) {
        for (auto& [id, shared] : track->sharedCharts) {
            // Mixes are tried from the newest down, and the search ends at the first that has the
            // chart.
            Chart* chosen = nullptr;
            for (int m = static_cast<int>(Tracklist::MixIDs.size()) - 1;
                 m >= Tracklist::FirstChartsMixT && !chosen; --m)
                chosen = shared.FindChartInMix(m);
            // A chart whose text another chart of the mix also has cannot be told apart by its key.
            if (chosen && track->FindChart(chosen->mixID(), chosen->text) == chosen)
                candidates.push_back(chosen);
        }
    }
    // A full shuffle before the cut below makes the kept charts a random choice from the whole
    // tracklist, not its first tracks.
    for (size_t i = candidates.size(); i > 1; --i)
        std::swap(candidates[i - 1], candidates[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
    // Asking for more charts than there are keeps them all; counts.charts tells how many were
    // really used.
    candidates.resize(std::min(candidates.size(), static_cast<size_t>(options.charts)));

    LargeProfileCounts counts;
    // These pointers are kept while further profiles are created, so GetOrCreateProfile has to
    // return records that don't move.
    std::vector<ChartProfile*> records;
    for (Chart* chart : candidates) {
        ChartProfile& record = profile.GetOrCreateProfile(*chart);
        records.push_back(&record);
        // Some charts were also played in the mix before.
        if (random.Uniform() < 0.25) {
            // Takes the nearest older mix where the chart can be found by its text. That record
            // receives results too, but is not added to counts.charts.
            for (int m = chart->mixT - 1; m >= Tracklist::FirstSelectableMixT; --m) {
                Chart* older = chart->shared->FindChartInMix(m);
                if (older && chart->track()->FindChart(older->mixID(), older->text) == older) {
                    records.push_back(&profile.GetOrCreateProfile(*older));
                    break;
                }
            }
        }
        SharedChartProfile& shared = *record.sharedChartProfile();
        double u = random.Uniform();
        // 60% keep the default, 10% are banned, and the other 30% get one of the values 1 to 4.
        shared.SetPriority(u < 0.6   ? ChartPriority::Default
                           : u < 0.7 ? ChartPriority::Ban
                                     : static_cast<ChartPriority>(random.Range(1, 5)));
        if (random.Uniform() < 0.4) shared.SetAttitude(static_cast<Attitude>(random.Range(1, 7)));
        if (random.Uniform() < 0.2)
            shared.estimatedLevel = std::max(1, chart->indicatedLevel + random.Range(-2, 3));
        if (random.Uniform() < 0.35) {
            // Builds text such as "Practice #tech.long, #run", with one to three tags and a comma
            // only between them.
            std::string notes = random.Uniform() < 0.5 ? "Practice " : "";
            int tags = random.Range(1, 4);
            for (int t = 0; t < tags; ++t) {
                notes += "#";
                notes += kTagWords[random.Range(0, 9)];
                if (random.Uniform() < 0.4) {
                    notes += ".";
                    notes += kSubTags[random.Range(0, 5)];
                }
                notes += t + 1 < tags ? ", " : "";
            }
            if (random.Uniform() < 0.3) notes += "\nwatch the \"double\" jump \\ crossover";
            shared.notes = notes;
            ++counts.notes;
        }
        if (chart->unlockCondition && random.Uniform() < 0.5) record.SetUnlockedQuietly(true);
        ++counts.charts;
    }

    // Results in play sessions: a session every few days, each on a few charts; 20,000 results
    // take about five years from 2020. A larger profile is of more years and longer sessions, both
    // by the square root of its size, and starts as much earlier, so that its stored dates (whose
    // two-digit years are read within a window around the present) stay before the present.
    const double scale = std::sqrt(std::max(1.0, options.results / 20000.0));
    constexpr int kDaysOf20000 = 1820;  // from 2020 to the end of 2024
    // For 80,000 results the scale is 2: the start moves back 1820 days and sessions have 16 to 78
    // charts. Up to 20,000 results the scale stays 1, so small profiles start on the date given
    // here.
    DateTime day = DateTime{2020, 1, 4, 18, 0, 0}.AddDays(-std::lround(kDaysOf20000 * (scale - 1)));
    int made = 0;
    while (made < options.results) {
        int sessionCharts = static_cast<int>(std::lround(random.Range(8, 40) * scale));
        DateTime time = day.AddMinutes(random.Range(0, 180));
        // The count is checked here too, so the last session stops as soon as the wanted number is
        // reached.
        for (int s = 0; s < sessionCharts && made < options.results; ++s) {
            ChartProfile& record =
                *records[static_cast<size_t>(random.Range(0, static_cast<int>(records.size())))];
            auto result = std::make_unique<Result>(record);
            // The running time keeps its seconds and only the stored date is cut to the minute.
            // Steps of at least two minutes give the results of one session different dates.
            time = time.AddSeconds(random.Range(120, 420));
            result->SetDate(time.TruncatedToMinute());
            if (random.Uniform() < 0.6) result->SetConditions(kConditions[random.Range(0, 7)]);
            if (random.Uniform() < 0.08) result->SetNotes(kRemarks[random.Range(0, 6)]);
            double m = random.Uniform();
            result->SetMark(m < 0.25 ? ResultMark::Bad : m < 0.7 ? ResultMark::Avg : ResultMark::Good);
            // The remaining tenth keep the values a new Result starts with.
            if (random.Uniform() < 0.9) {
                int notesCount = random.Range(300, 1500);
                ResultValues v = result->values();
                v.set_misses(random.Range(0, 40));
                v.set_bads(random.Range(0, 15));
                v.set_goods(random.Range(0, 30));
                v.set_greats(random.Range(10, 120));
                // Half get -1 in place of a count. For the others the perfects are what the rest
                // leave: 300 notes with the highest draws, 39 + 14 + 29 + 119 = 201, still leave
                // 99.
                v.set_perfects(random.Uniform() < 0.5 ? -1
                                                      : std::max(0, notesCount - v.misses() - v.bads() -
                                                                        v.goods() - v.greats()));
                v.set_maxCombo(random.Range(50, notesCount));
                // Score and grade are drawn separately, so they need not fit each other.
                v.set_score(random.Range(300000, 1000000));
                v.gradeText = kGrades[random.Range(0, 8)];
                result->SetValues(std::move(v));
            }
            // Hands the result over to the record, so it must be complete by now; the pointer is
            // empty afterwards.
            record.AddResult(std::move(result));
            record.SetChangedResults(true);
            ++made;
        }
        day = day.AddDays(random.Range(1, 4));
    }
    counts.results = made;
    for (ChartProfile* record : records) {
        record->sharedChartProfile()->RebuildAllResults();
        record->SetChangedDetails(true);
        record->sharedChartProfile()->SetChangedDetails(true);
    }
    for (auto& track : profile.tracks())
        for (auto& [id, shared] : track->sharedCharts) {
            // Rolled after the last play for some charts, so "rolled" is written.
            if (random.Uniform() < 0.3 && shared->lastResult())
                shared->lastTimeRolled = shared->lastResult()->date().AddDays(random.Range(1, 30));
            // Runs for every shared chart, after the notes have been assigned directly above, so
            // that the tags match the text.
            shared->ParseNotesTags();
        }
    profile.allowTags = true;
    profile.currentScreenName = "tracklist";
    return counts;
}

}  // namespace steplog
