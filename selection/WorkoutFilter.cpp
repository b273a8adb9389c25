/*
 * Accepts or rejects charts by mode, required tags and level, and gathers level hints as a side
 * effect. Hints build up across ChartCondition calls, so Reset has to run before each pass.
 * Required tags are held as pointers to the profile's tags, or as plain names while a partly read
 * profile lacks them; JLoad sorts them into the two lists, ResolveUnreadTags turns names into
 * pointers, and JSave writes both.
 */
#include "selection/WorkoutFilter.h"

#include <algorithm>

#include "catalogue/Chart.h"
#include "profile/JSU.h"
#include "profile/Profile.h"
#include "profile/SharedChartProfile.h"
#include "selection/MixFilter.h"

namespace steplog {

WorkoutFilter::WorkoutFilter(Profile& owner, MixFilter& sharedMixFilter)
    : ChartFilter(owner, sharedMixFilter) {}

void WorkoutFilter::ClearRequiredTags() {
    requiredTags_.clear();
    unreadTags_.clear();
}

std::vector<std::string> WorkoutFilter::requiredTagNames() const {
    std::vector<std::string> names;
    for (const Tag* tag : requiredTags_) names.push_back(tag->name);
    names.insert(names.end(), unreadTags_.begin(), unreadTags_.end());
    return names;
}

// Call once the remaining records are read: a name the profile still does not know is dropped
// here, not kept for another try.
void WorkoutFilter::ResolveUnreadTags() {
    std::vector<std::string> names = std::move(unreadTags_);
    unreadTags_.clear();
    for (const std::string& name : names) RequireTag(name, true);
}

void WorkoutFilter::RequireTag(std::string_view tagName, bool on) {
    if (Tag* tag = profile.FindTag(tagName)) RequireTag(*tag, on);
}

void WorkoutFilter::RequireTag(Tag& tag, bool on) {
    // Tags are matched by address, not by name, so each Tag must outlive its place in this list.
    auto it = std::find(requiredTags_.begin(), requiredTags_.end(), &tag);
    if (!on) {
        if (it != requiredTags_.end()) requiredTags_.erase(it);
    } else if (it == requiredTags_.end()) {
        requiredTags_.push_back(&tag);
    }
}

bool WorkoutFilter::TagIsRequired(const Tag& tag) const {
    return std::find(requiredTags_.begin(), requiredTags_.end(), &tag) != requiredTags_.end();
}

void WorkoutFilter::Reset() {
    // These extremes lose to any real level in the max and min of ChartCondition.
    closestLower = INT_MIN;
    closestHigher = INT_MAX;
}

bool WorkoutFilter::ChartCondition(const Chart& chart) {
    if (!ChartModeIsOk(chart)) return false;
    if (profile.allowTags && !requiredTags_.empty()) {
        // Every required tag must be present; a chart without a record has none and fails.
        const SharedChartProfile* record = chart.sharedProfile();
        if (!record) return false;
        for (const Tag* tag : requiredTags_)
            if (std::find(record->userTags.begin(), record->userTags.end(), tag) == record->userTags.end())
                return false;
    }
    int v = ActualLevel(chart);
    if (levels.Contains(v)) return true;
    // Only charts that passed mode and tags get here. With a range of 10 to 12, rejected levels 7,
    // 9 and 15 leave closestLower at 9 and closestHigher at 15.
    if (v < levels.from) {
        closestLower = std::max(closestLower, v);
    } else if (v > levels.to) {
        closestHigher = std::min(closestHigher, v);
    }
    return false;
}

void WorkoutFilter::JLoad(const Json* json) {
    ChartFilter::JLoad(json);
    const Json* tags = JSU::OptionalField(json, "requiredTags");
    if (!tags || !tags->IsArray()) return;
    requiredTags_.clear();
    unreadTags_.clear();
    for (const Json& item : tags->Items()) {
        std::string name = JSU::Decode(item.AsString());
        Tag* tag = profile.FindTag(name);
        if (tag && !TagIsRequired(*tag)) {
            // Repeated names are skipped. An unknown name is kept only while records remain
            // unread; with all of them read it is discarded.
            requiredTags_.push_back(tag);
        } else if (!tag && !profile.hasAllRecords() &&
                   std::find(unreadTags_.begin(), unreadTags_.end(), name) == unreadTags_.end()) {
            unreadTags_.push_back(std::move(name));
        }
    }
}

void WorkoutFilter::JSave(Json& json) const {
    ChartFilter::JSave(json);
    if (requiredTags_.empty() && unreadTags_.empty()) return;
    Json names = Json::MakeArray();
    // Tag names come from the player's notes: encoded like every free text.
    for (const Tag* tag : requiredTags_) names.Push(JSU::Encode(tag->name));
    for (const std::string& name : unreadTags_) names.Push(JSU::Encode(name));
    json.Add("requiredTags", std::move(names));
}

}  // namespace steplog
