#pragma once
// A user tag: a catalogue tag, an attitude tag or a "#tag" found in a chart's notes. Tags belong to
// their profile (Profile::FindOrCreateTag); records and filters point at them.

#include <string>

namespace steplog {

struct Tag {
    static constexpr int kCatalogueOrder = 0;
    static constexpr int kAttitudeOrder = 10;
    static constexpr int kNotesOrder = 100;

    int order = kNotesOrder;  // sort group: 0 catalogue tags, 10 attitude tags, 100 tags from notes
    std::string name;         // hierarchical parts joined by "."
    std::string descr;        // shown label; the name when none was given
    int counter = 0;          // shared chart records that carry the tag now

    Tag() = default;
    Tag(int tagOrder, std::string tagName, std::string tagDescr)
        : order(tagOrder), name(std::move(tagName)), descr(std::move(tagDescr)) {}
};

}  // namespace steplog
