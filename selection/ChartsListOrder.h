#pragma once
// The order and colours of chart lists, and the "3 days ago" texts of result rows:
//  - playable charts first, by span rating descending (long unplayed, high priority, bad recent
//    marks first; recently rolled charts dampened), then unlocked before locked, newer first mix,
//    newer first version, "Standard" duration first, title;
//  - banned charts after them, by title;
//  - a row's background goes from the short-span colour (played within 2 weeks, weighted) through
//    the medium-span colour (10 weeks) to the large-span colour (24 weeks and more, or never).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/DateTime.h"
#include "selection/Forward.h"

namespace steplog {

struct SpanColors {
    Color shortSpan{0xCF / 255.0f, 0xEF / 255.0f, 0xD6 / 255.0f, 1.0f};   // "#CFEFD6" played recently
    Color mediumSpan{0xF3 / 255.0f, 0xE7 / 255.0f, 0xB5 / 255.0f, 1.0f};  // "#F3E7B5" getting stale
    Color largeSpan{0xF6 / 255.0f, 0xC6 / 255.0f, 0xB8 / 255.0f, 1.0f};   // "#F6C6B8" long unplayed or never
    Color banned{0xB8 / 255.0f, 0xB8 / 255.0f, 0xB8 / 255.0f, 1.0f};      // "#B8B8B8"
};

class ChartsListOrder {
public:
    // Spans in minutes.
    static constexpr int64_t MINUTE = 1;
    static constexpr int64_t HOUR = 60;
    static constexpr int64_t DAY = 1440;
    static constexpr int64_t WEEK = 10080;
    static constexpr int64_t shortSpan = 20160;    // 2 weeks
    static constexpr int64_t mediumSpan = 100800;  // 10 weeks
    static constexpr int64_t largeSpan = 241920;   // 24 weeks

    // Sorts the playable charts with one "now" for the whole sort. `mixFilter` decides lock state.
    static void SortCharts(std::vector<Chart*>& charts, const MixFilter& mixFilter, const DateTime& now);
    // Sorts banned charts by title.
    static void SortBannedCharts(std::vector<Chart*>& charts);
    // Splits found charts into playable and banned ones, both in found order.
    static void SplitBanned(const std::vector<Chart*>& found, std::vector<Chart*>& charts,
                            std::vector<Chart*>& bannedCharts);

    // What the random pick draws from: the playable charts that are not locked, in list order.
    static std::vector<Chart*> RandomPool(const std::vector<Chart*>& charts, const MixFilter& mixFilter);

    // Banned charts get the banned colour; others the colour of their last result.
    static Color GetBackgroundColor(const Chart& chart, const DateTime& now, const SpanColors& colors = {});
    static Color GetBackgroundColor(const Result* result, bool applyPriority, const DateTime& now,
                                    const SpanColors& colors = {});

    // Seconds from the chart's last play to now; none when never played.
    static std::optional<int64_t> PlayedSpan(const Chart& chart, const DateTime& now);
    // "5 months ago", "3 weeks ago", "4 days ago", "29 hrs ago", "12 min ago", "just now"; "" for none.
    static std::string PlaySpanDescr(std::optional<int64_t> spanSeconds);
};

}  // namespace steplog
