#pragma once
// The tracklist screen's filter: mode, duration, level range and required user tags (the tags are
// only applied while the profile's allowTags preference is on, but stay stored either way). A pass
// also records the nearest levels just outside the range that had matching charts, shown as hints
// by the level selector.
//
// JSON adds {"requiredTags": ["tag", "tag.sub"]} (only when a tag is required).

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "selection/ChartFilter.h"

namespace steplog {

class WorkoutFilter : public ChartFilter {
public:
    WorkoutFilter(Profile& profile, MixFilter& mixFilter);

    // Results of the last pass: the highest level below the range and the lowest above it that had
    // a chart passing mode and tags; INT_MIN / INT_MAX when none.
    int closestLower = INT_MIN;
    int closestHigher = INT_MAX;

    // --- Required tags: ordered, no duplicates
    const std::vector<Tag*>& requiredTags() const { return requiredTags_; }
    // Their names, with those of the tags a partly read profile has not met yet.
    std::vector<std::string> requiredTagNames() const;
    void ClearRequiredTags();
    // Looks the tag up by name in the profile's tags; an unknown name does nothing.
    void RequireTag(std::string_view tagName, bool on);
    // on: appended when not yet required; off: removed.
    void RequireTag(Tag& tag, bool on);
    bool TagIsRequired(const Tag& tag) const;
    // Looks up again the required tags that no record read so far held (a profile read for a
    // few tracks only, whose other records are now read).
    void ResolveUnreadTags();

    void Reset() override;
    bool ChartCondition(const Chart& chart) override;
    void JLoad(const Json* json) override;
    void JSave(Json& json) const override;

private:
    std::vector<Tag*> requiredTags_;
    // Required tags of a partly read profile that only records not read yet may hold: kept by
    // name and written back, so that a save of the part read does not drop them.
    std::vector<std::string> unreadTags_;
};

}  // namespace steplog
