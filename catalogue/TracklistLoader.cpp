/*
 * Turns the catalogue's JSON text into the mixes, tracks, charts and tags of a Tracklist. LoadText
 * tries the flat tape first and falls back to the Json tree; both feed the same builder template,
 * so the reading rules exist once. The builder reads the mixes before the tracks, because headers
 * and charts look up their mix. Within a track, the chart lists come before the shared details,
 * which only refine charts already listed. Format problems go to the log and the optional problem
 * list, and reading goes on with the item skipped or defaulted.
 */
#include "catalogue/TracklistLoader.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <chrono>

#include <fmt/format.h>

#include "catalogue/ChartReader.h"
#include "catalogue/JsonNodeView.h"
#include "catalogue/JsonTape.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace steplog {

// The message is logged before it is moved into the list; the other order would log a moved-from
// string.
void ReportTracklistProblem(std::vector<std::string>* problems, std::string message) {
    LogWarning("{0}", message);
    if (problems) problems->push_back(std::move(message));
}

namespace {

// Gives no value for empty text, trailing characters or a number that does not fit an int. Leading
// zeros are accepted, so "07" and "7" name the same chart.
std::optional<int> ParseChartNumber(std::string_view text) {
    // Chart numbers are short runs of digits: read those directly, anything else the long way.
    if (!text.empty() && text.size() <= 9) {
        // Nine digits reach at most 999999999, which fits an int, so the sum needs no overflow
        // check. For "12" it goes from 0 to 1 to 12.
        int digits = 0;
        bool plain = true;
        for (char c : text) {
            if (c < '0' || c > '9') {
                plain = false;
                break;
            }
            digits = digits * 10 + (c - '0');
        }
        if (plain) return digits;
    }
    int value = 0;
    // Reached by ten or more characters or by a non-digit. A minus sign is accepted here,
    // "2147483648" fails as out of range, and "12a" fails because the parse stops before the end.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gives the position that the T fields store, or -1 when the name is not in the list. The
// comparison is exact, including case.
template <size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // Empty text is found at every position, so with an empty replacement the loop would never
    // advance.
    if (what.empty()) return;
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        // Continuing after the inserted text keeps the replacement from being searched again,
        // which could otherwise loop forever when it contains the searched text.
        at += with.size();
    }
}

// The members of a track object, found in one pass (the first of a repeated name counts).
template <class Node>
struct TrackMembers {
    // A member missing from the object leaves its Node at the default, which tests false.
    // ReadTrack depends on this to tell an absent member from one of the wrong type.
    Node title, artist, bpm, duration, shortTitle, arcadeID, sortingID, altID, channel, region, banner,
        changes, charts, fromMix;
    std::array<Node, Track::MIX_COUNT> mixes{};

    explicit TrackMembers(Node track) {
        track.ForEachMember([this](std::string_view name, Node value) {
            Node* slot = Slot(name);
            if (slot && !*slot) *slot = value;
        });
    }

    // Gives the place for a member name, or null for a name that is not used. Switching on the
    // first character avoids comparing each name with all the others. A new member needs both a
    // field and a case here, or it is silently ignored.
    Node* Slot(std::string_view n) {
        switch (n.empty() ? '\0' : n[0]) {
            case 'a':
                if (n == "artist") return &artist;
                if (n == "arcadeID") return &arcadeID;
                if (n == "altID") return &altID;
                break;
            case 'b':
                if (n == "bpm") return &bpm;
                if (n == "banner") return &banner;
                break;
            case 'c':
                if (n == "channel") return &channel;
                if (n == "changes") return &changes;
                if (n == "charts") return &charts;
                break;
            case 'd':
                if (n == "duration") return &duration;
                break;
            case 'f':
                if (n == "fromMix") return &fromMix;
                break;
            case 'r':
                if (n == "region") return &region;
                break;
            case 's':
                if (n == "shortTitle") return &shortTitle;
                if (n == "sortingID") return &sortingID;
                break;
            case 't':
                if (n == "title") return &title;
                break;
            default:
                break;
        }
        // Names that match no fixed member may be mixes. Those before FirstChartsMixT are dropped
        // without a problem: "Prex3" is 13 and gives null, "Exceed" is 14 and gets its slot.
        int mixT = Tracklist::MixByID(n);
        if (mixT >= Tracklist::FirstChartsMixT) return &mixes[static_cast<size_t>(mixT)];
        return nullptr;
    }
};

}  // namespace

// Friend of Tracklist: fills its maps. Node is JsonNodeView (over a Json value) or JsonTape::Node.
template <class Node>
class TracklistBuilderT {
public:
    TracklistBuilderT(Tracklist& tracklist, std::vector<std::string>* problems)
        : tl_(tracklist), problems_(problems) {}

    void Build(Node root) {
        // The mixes have to be complete before any track is read, since ReadHeaders resolves
        // version names through them and ReadMixCharts hands them to ReadChart. Without a "mixes"
        // object the tracks are still read.
        Node mixes = root.Find("mixes");
        if (!mixes.IsObject()) {
            Problem("the catalogue has no \"mixes\" object");
        } else {
            mixes.ForEachMember([this](std::string_view name, Node value) { ReadMix(name, value); });
        }
        Node tracklist = root.Find("tracklist");
        if (!tracklist.IsObject()) {
            Problem("the catalogue has no \"tracklist\" object");
            return;
        }
        tl_.tracks_.reserve(tracklist.size());
        tl_.trackOrder_.reserve(tracklist.size());
        tl_.tracksByID_.reserve(tracklist.size());
        // A track may be entered under its arcade ID and several others, so there is room for a
        // quarter more: 800 tracks reserve 1000 places.
        tl_.tracksByAltID_.reserve(tracklist.size() + tracklist.size() / 4);
        tracklist.ForEachMember([this](std::string_view id, Node value) { ReadTrack(id, value); });
    }

private:
    void Problem(std::string message) { ReportTracklistProblem(problems_, std::move(message)); }

    void ReadMix(std::string_view name, Node value) {
        int mixT = Tracklist::MixByID(name);
        if (mixT < 0) return Problem(fmt::format("Unknown mix '{0}' in \"mixes\" skipped", name));
        if (tl_.mixes_.count(mixT))
            return Problem(fmt::format("Mix '{0}' is listed twice; the first counts", name));
        Mix mix(std::string(name), {});
        Node versions = value.Find("versions");
        if (!versions.IsArray()) {
            Problem(fmt::format("Mix '{0}' has no \"versions\" list", name));
        } else {
            mix.versions.reserve(versions.size());
            versions.ForEachItem([&](Node v) {
                if (!v.IsString()) Problem(fmt::format("Mix '{0}': a version name is not a text", name));
                // An entry that is not a text still takes its place in the list, so the versions
                // after it keep their index. Headers compare versions by that index.
                mix.versions.emplace_back(v.AsString());
            });
        }
        tl_.mixes_.emplace(mixT, std::move(mix));
    }

    // The member as text; "" (and a problem) when it is there but not a text, "" when absent.
    std::string_view Text(const Track& track, Node member, std::string_view name) {
        if (member && !member.IsString())
            Problem(fmt::format("Track '{0}': \"{1}\" is not a text", track.ID, name));
        return member.AsString();
    }

    // Builds one track and enters it in the catalogue at the very end. The order of the steps
    // matters: the duration is needed to strip the title, the tempo is passed on to each chart,
    // and the shared details need the charts of the mix lists.
    void ReadTrack(std::string_view id, Node value) {
        if (!value.IsObject()) return Problem(fmt::format("Track '{0}' is not an object; skipped", id));
        if (tl_.tracksByID_.count(id))
            return Problem(fmt::format("Track '{0}' is listed twice; the first counts", id));
        auto owned = std::make_unique<Track>(std::string(id));
        Track& track = *owned;
        TrackMembers<Node> m(value);

        ReadHeaders(track, m);

        if (m.arcadeID) track.arcadeID.emplace(Text(track, m.arcadeID, "arcadeID"));
        if (m.sortingID) {
            track.sortingID = Text(track, m.sortingID, "sortingID");
        } else if (track.arcadeID) {
            const std::string& a = *track.arcadeID;
            // Arcade IDs that are shorter than four characters or do not start with a digit get a
            // leading space, which sorts before digits: "101" becomes " 101" and comes before
            // "1234".
            track.sortingID = a.size() >= 4 && a[0] >= '0' && a[0] <= '9' ? a : " " + a;
        } else {
            track.sortingID = track.ID;
        }
        if (m.altID) {
            if (!m.altID.IsArray()) {
                Problem(fmt::format("Track '{0}': \"altID\" is not a list", id));
            } else {
                m.altID.ForEachItem([&](Node alt) {
                    if (alt.IsString())
                        track.altIDs.emplace_back(alt.AsString());
                    else
                        Problem(fmt::format("Track '{0}': an \"altID\" entry is not a text", id));
                });
            }
        }
        // Without the member, durationT keeps its default 0, "Standard"; an unknown name gives -1.
        if (m.duration) {
            track.durationT = IndexOf(Tracklist::TrackDurations, Text(track, m.duration, "duration"));
            if (track.durationT < 0)
                Problem(fmt::format("Track '{0}': unknown duration '{1}'", id, m.duration.AsString()));
        }
        track.title = Text(track, m.title, "title");
        track.titleWithoutDuration = track.title;
        if (track.durationT >= 0) {
            // The label is the duration as written in titles, with two spaces before the bracket:
            // for "Remix" it is "  [REMIX]", so "Song  [REMIX]" becomes "Song".
            std::string label = "  [";
            label += Tracklist::TrackDurationUILabels[static_cast<size_t>(track.durationT)];
            label += ']';
            ReplaceAll(track.titleWithoutDuration, label, "");
        }
        // The words come from the full title, so the duration label can be searched for as well:
        // "Song  [REMIX]" gives "song" and "remix".
        track.titleSearchWords = Track::GetSearchWords(track.title);
        if (m.shortTitle)
            track.shortTitle = Text(track, m.shortTitle, "shortTitle");
        else
            track.shortTitle = track.titleWithoutDuration;
        // This replaces the two characters backslash and n, not a line break.
        ReplaceAll(track.shortTitle, "\\n", " ");
        track.artist = Text(track, m.artist, "artist");
        track.bpm = Text(track, m.bpm, "bpm");

        // Also sets fromMixT to the first mix that lists the track; an explicit "fromMix" below
        // then replaces that value.
        ReadMixCharts(track, m);
        if (m.charts) ReadSharedDetails(track, m.charts);
        if (m.fromMix) {
            std::string_view mixID = Text(track, m.fromMix, "fromMix");
            track.fromMixT = Tracklist::MixByID(mixID);
            if (track.fromMixT < 0)
                Problem(fmt::format("Track '{0}': unknown mix '{1}' in \"fromMix\"", id, mixID));
        }

        // The key is a view, so it must refer to the track's own ID and not to the id parameter,
        // which belongs to the text being read. The ID must not change afterwards.
        tl_.tracksByID_.emplace(track.ID, &track);
        // Assignment lets a later track take over an ID that an earlier one already holds, unlike
        // the main ID, where the first track counts.
        if (track.arcadeID) tl_.tracksByAltID_[*track.arcadeID] = &track;
        for (const auto& alt : track.altIDs) tl_.tracksByAltID_[alt] = &track;
        tl_.trackOrder_.push_back(&track);
        // Moving the owner leaves the Track where it is, so the pointers just stored in the maps
        // and the order list stay valid.
        tl_.tracks_.push_back(std::move(owned));
    }

    int ChannelIndex(const Track& track, Node channel) {
        std::string_view name = Text(track, channel, "channel");
        int index = IndexOf(Tracklist::TrackChannels, name);
        if (index < 0) Problem(fmt::format("Track '{0}': unknown channel '{1}'", track.ID, name));
        return index;
    }

    // Fills the headers that Track::HeaderFor searches. The base has mix 0 and version 0, and each
    // change starts as a copy of the header before it in the file, so a change only has to name
    // what differs.
    void ReadHeaders(Track& track, const TrackMembers<Node>& m) {
        TrackHeader base;
        if (!m.channel) {
            Problem(fmt::format("Track '{0}' has no \"channel\"", track.ID));
        } else {
            base.channelT = ChannelIndex(track, m.channel);
        }
        base.region = Text(track, m.region, "region");
        if (m.banner)
            base.bannerName = Text(track, m.banner, "banner");
        else
            base.bannerName = track.ID;
        // The base goes in before the changes are read, because each change copies the last header
        // of the list.
        track.headers.push_back(std::move(base));
        if (!m.changes) return;
        if (!m.changes.IsObject())
            return Problem(fmt::format("Track '{0}': \"changes\" is not an object", track.ID));
        m.changes.ForEachMember([&](std::string_view name, Node v) {
            if (!v.IsObject()) {
                Problem(fmt::format("Track '{0}': change '{1}' is not an object; skipped", track.ID, name));
                return;
            }
            // A change is named by a mix alone or by mix, '@' and version. Without '@' the whole
            // name is the mix and the header applies from its first version, index 0.
            size_t at = name.find('@');
            std::string_view mixName = name.substr(0, at);
            TrackHeader header = track.headers.back();  // inherits from the change read before
            header.mixT = Tracklist::MixByID(mixName);
            header.mixVersionIndex = 0;
            if (header.mixT < 0)
                Problem(
                    fmt::format("Track '{0}': unknown mix '{1}' in change '{2}'", track.ID, mixName, name));
            if (at != std::string_view::npos) {
                std::string_view version = name.substr(at + 1);
                const Mix* mix = tl_.FindMix(header.mixT);
                header.mixVersionIndex = mix ? mix->VersionByID(version) : -1;
                if (header.mixVersionIndex < 0)
                    Problem(fmt::format("Track '{0}': unknown version '{1}' in change '{2}'", track.ID,
                                        version, name));
            }
            // Members that are absent keep the inherited value; a present but empty region clears
            // it.
            if (Node region = v.Find("region")) header.region = Text(track, region, "region");
            if (Node channel = v.Find("channel")) header.channelT = ChannelIndex(track, channel);
            if (Node banner = v.Find("banner")) header.bannerName = Text(track, banner, "banner");
            track.headers.push_back(std::move(header));
        });
        // HeaderFor walks from the end and takes the first match, so the list must ascend by mix
        // and version. The sort is stable, so of two changes for the same mix and version the
        // later one in the file wins. Sorting waits until all changes are read, since inheritance
        // follows file order.
        std::stable_sort(
            track.headers.begin(), track.headers.end(), [](const TrackHeader& a, const TrackHeader& b) {
                return a.mixT != b.mixT ? a.mixT < b.mixT : a.mixVersionIndex < b.mixVersionIndex;
            });
    }

    // Goes through the mixes in ascending order, so the first one present gives the track's
    // fromMixT and each shared chart is created with its earliest mix.
    void ReadMixCharts(Track& track, const TrackMembers<Node>& m) {
        for (int mixT = Tracklist::FirstChartsMixT; mixT < static_cast<int>(Track::MIX_COUNT); ++mixT) {
            Node list = m.mixes[static_cast<size_t>(mixT)];
            if (!list) continue;
            if (track.fromMixT < 0) track.fromMixT = mixT;
            if (!list.IsObject()) continue;  // counts for fromMixT only
            const Mix* mix = tl_.FindMix(mixT);
            // The flags belong to the builder and not to the track, so an undefined mix is
            // reported once for the whole catalogue. Its charts are read all the same, with a null
            // mix passed to ReadChart.
            if (!mix && !undefinedMixReported_[static_cast<size_t>(mixT)]) {
                undefinedMixReported_[static_cast<size_t>(mixT)] = true;
                Problem(fmt::format("Charts are listed for mix '{0}', which \"mixes\" does not define",
                                    Tracklist::MixIDs[static_cast<size_t>(mixT)]));
            }
            auto& charts = track.mixCharts[static_cast<size_t>(mixT)].emplace();
            // With room for every member the list does not grow while it is filled, so charts
            // already added keep their address.
            charts.reserve(list.size());
            list.ForEachMember([&](std::string_view name, Node value) {
                auto number = ParseChartNumber(name);
                if (!number) {
                    Problem(fmt::format(
                        "Track '{0}', mix {1}: chart number '{2}' is not a decimal number; skipped", track.ID,
                        Tracklist::MixIDs[static_cast<size_t>(mixT)], name));
                    return;
                }
                // The same number in several mixes leads to one shared record, while each mix gets
                // a Chart of its own.
                SharedChart& shared = track.GetSharedChart(*number, mixT);
                ReadChart(charts.emplace_back(), shared, mixT, value, mix, track.bpm, problems_);
            });
        }
    }

    void ReadSharedDetails(Track& track, Node details) {
        if (!details.IsObject())
            return Problem(fmt::format("Track '{0}': \"charts\" is not an object", track.ID));
        details.ForEachMember([&](std::string_view name, Node v) {
            auto number = ParseChartNumber(name);
            // The lookup does not create charts: details for a number that no mix list mentions
            // are reported and dropped. A name that is not a number ends the same way.
            SharedChart* shared = number ? track.FindSharedChart(*number) : nullptr;
            if (!shared) {
                Problem(fmt::format("Track '{0}': \"charts\" names chart '{1}', which no mix lists; skipped",
                                    track.ID, name));
                return;
            }
            if (!v.IsObject()) {
                Problem(fmt::format("Track '{0}': details of chart {1} are not an object; skipped", track.ID,
                                    *number));
                return;
            }
            v.ForEachMember([&](std::string_view n, Node f) {
                if (n == "suggestedLevelNum") {
                    if (!f.IsNumber())
                        Problem(fmt::format("Track '{0}', chart {1}: \"suggestedLevelNum\" is not a number",
                                            track.ID, *number));
                    shared->suggestedLevel = static_cast<float>(f.AsDouble(0));
                } else if (n == "players") {
                    // Zero, a negative count or a value that is not a number is reported and
                    // stored as 1, so the loader never sets players below 1.
                    int players = f.AsInt(1);
                    if (!f.IsNumber() || players < 1) {
                        Problem(fmt::format("Track '{0}', chart {1}: \"players\" is not a count of players",
                                            track.ID, *number));
                        players = 1;
                    }
                    shared->players = players;
                } else if (n == "tags") {
                    ReadTags(track, *shared, f);
                } else if (n == "notes") {
                    ReadNotes(track, *shared, f);
                }
            });
        });
    }

    void ReadTags(const Track& track, SharedChart& shared, Node tags) {
        std::string_view text = Text(track, tags, "tags");
        // The tags read here replace those the chart had, while the catalogue's own set only
        // grows.
        shared.tags.clear();
        size_t start = 0;
        // Splits at single spaces and skips empty pieces. For "a  b" the pieces are "a" at 0, an
        // empty one at 2 and "b" at 3; start then becomes 5, beyond the size of 4, and the loop
        // ends. Advancing past the end is what stops it after the last piece.
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string_view::npos) end = text.size();
            if (end > start) {
                std::string_view name = text.substr(start, end - start);
                // The set compares views directly, so a string is only built for a tag seen for
                // the first time.
                if (tl_.tags_.find(name) == tl_.tags_.end()) tl_.tags_.emplace(name);
                shared.tags.emplace_back(name);
            }
            start = end + 1;
        }
    }

    void ReadNotes(const Track& track, SharedChart& shared, Node notes) {
        if (!notes.IsArray())
            return Problem(
                fmt::format("Track '{0}', chart {1}: \"notes\" is not a list", track.ID, shared.ID));
        notes.ForEachItem([&](Node note) {
            // "crit" is looked for first, so a note with both members is kept as critical only.
            if (Node crit = note.Find("crit")) {
                shared.notes.push_back({SharedChart::Note::Kind::Critical, std::string(crit.AsString())});
            } else if (Node warn = note.Find("warn")) {
                shared.notes.push_back({SharedChart::Note::Kind::Warning, std::string(warn.AsString())});
            } else {
                Problem(
                    fmt::format("Track '{0}', chart {1}: a note has neither \"crit\" nor \"warn\"; skipped",
                                track.ID, shared.ID));
            }
        });
    }

    Tracklist& tl_;
    // May be null; problems are then only logged.
    std::vector<std::string>* problems_;
    std::bitset<Track::MIX_COUNT> undefinedMixReported_;
};

void TracklistLoader::Build(Tracklist& tracklist, const Json& root, std::vector<std::string>* problems) {
    // The view points at root instead of copying it, so root has to live until Build returns.
    TracklistBuilderT<JsonNodeView>(tracklist, problems).Build(JsonNodeView(&root));
}

// Gives true once the text is a JSON object, even if "mixes" or "tracklist" is missing from it;
// such gaps appear only as problems. On false the catalogue has not been touched. The problem list
// is appended to, not cleared.
bool TracklistLoader::LoadText(Tracklist& tracklist, std::string_view text, TracklistLoadReport* report) {
    std::vector<std::string>* problems = report ? &report->problems : nullptr;
    // The flat tape reads the catalogue without a tree of allocations; the Json reader gives the
    // reason when the tape rejects the text.
    JsonTape tape;
    if (tape.Read(text) && tape.Root().IsObject()) {
        if (report) report->readOk = true;
        TracklistBuilderT<JsonTape::Node>(tracklist, problems).Build(tape.Root());
        return true;
    }
    auto parsed = ReadJson(text);
    std::string error;
    if (!parsed) {
        error = "cannot parse the catalogue: " + parsed.error;
    } else if (!parsed.value->IsObject()) {
        error = "the catalogue is not a JSON object";
    }
    if (!error.empty()) {
        LogError("{0}", error);
        if (report) {
            report->readOk = false;
            report->error = error;
        }
        return false;
    }
    if (report) report->readOk = true;
    // Text that the tape rejects but the Json reader accepts as an object is still loaded, through
    // the slower tree.
    Build(tracklist, *parsed.value, problems);
    return true;
}

}  // namespace steplog
