// Any text as the catalogue: loading never crashes or hangs, every lookup works on whatever loaded,
// and the tree reader builds the same catalogue as the fast loader.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/Tracklist.h"
#include "catalogue/TracklistLoader.h"
#include "catalogue/TracklistResources.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace {

using namespace steplog;

// Flattens a catalogue into one string, so that two of them can be compared with a single ==. The
// text follows the order of the containers, so a different order of tracks or headers counts as a
// difference. A field left out here is not compared, so a new field of the catalogue has to be
// added to take part.
std::string Digest(const Tracklist& tl) {
    std::string d;
    for (const auto& [mixT, mix] : tl.mixes())
        d += std::to_string(mixT) + mix.id() + std::to_string(mix.versions.size());
    for (const Track* t : tl.tracks()) {
        d += t->ID + '|' + t->title + '|' + t->shortTitle + '|' + t->titleWithoutDuration + '|' +
             t->sortingID + '|' + t->artist + '|' + t->bpm + '|' + std::to_string(t->fromMixT) + '|' +
             std::to_string(t->durationT) + '|';
        for (const auto& h : t->headers)
            d += std::to_string(h.mixT) + '@' + std::to_string(h.mixVersionIndex) + h.region + h.bannerName +
                 std::to_string(h.channelT) + ';';
        for (const auto& [id, s] : t->sharedCharts) {
            d += std::to_string(id) + ':' + std::to_string(s.modeT) + ':' + std::to_string(s.players) + ':' +
                 std::to_string(s.fromMixT) + ':' + std::to_string(s.suggestedLevel) + ':';
            for (const auto& tag : s.tags) d += tag + ',';
            for (const auto& n : s.notes) d += std::to_string(static_cast<int>(n.kind)) + n.text + ',';
            if (s.oldStyleTypeTag) d += *s.oldStyleTypeTag;
        }
        // Mixes 0 to 25 are asked one by one, and those with no charts give null and add nothing.
        // The mix number goes before each chart, so the same chart under another mix changes the
        // digest.
        for (int m = 0; m < 26; ++m)
            if (const auto* charts = t->ChartsInMix(m))
                for (const Chart& c : *charts)
                    d += std::to_string(m) + c.text + '/' + c.tag + '/' + c.levelText.value_or("-") + '/' +
                         c.bpm + '/' + std::to_string(c.indicatedLevel) + '/' +
                         std::to_string(c.unlockVersionIndex) + '/' + c.unlockCondition.value_or("-") + '/' +
                         std::to_string(c.fromVersionIndex) + (c.isUCS ? "U" : "");
        d += '\n';
    }
    for (const auto& tag : tl.tags()) d += tag + ' ';
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the empty sink is in place before the first
    // input is loaded and stays for all later ones.
    static const bool quiet = [] {
        SetLogSink([](LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    // A view over the input bytes without a copy; it is not null-terminated, and may be empty.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TracklistLoadReport report;
    auto tl = Tracklist::LoadText(text, &report);

    // The second route: the same text is read into a Json tree and given to Build, to be held
    // against what LoadText made.
    auto parsed = ReadJson(text);
    if (parsed && parsed.value->IsObject()) {
        Tracklist tree;
        std::vector<std::string> problems;
        TracklistLoader::Build(tree, *parsed.value, &problems);
        // The problem lists must match too, in wording and in order, so a message changed in one
        // reader has to change in the other.
        if (Digest(tree) != Digest(*tl) || problems != report.problems) std::abort();
    } else if (report.readOk) {
        // Text that is not JSON, or whose root is not an object, such as "[1]", must be refused by
        // LoadText as well.
        std::abort();
    }

    // Runs even when the text was refused, so tl has to point to a usable catalogue then too.
    for (Track* t : tl->tracks()) {
        // -1 and 26 lie just outside the range 0 to 25 that Digest walks; HeaderFor returns a
        // reference, so it needs an answer for these as well.
        for (int mixT : {-1, 14, 22, 23, 25, 26}) {
            const TrackHeader& h = t->HeaderFor({mixT, 1, false});
            (void)h;
        }
        (void)t->channel();
        (void)t->duration();
        (void)t->fromMixID();
        (void)t->ToString();
        (void)TracklistResources::bannerPath(*t);
        // Each listed track must be found by its own ID; the check takes any track found, not
        // necessarily this same one.
        if (tl->FindTrack(t->ID) == nullptr) std::abort();
        for (auto& [id, s] : t->sharedCharts) {
            (void)s.GlobalKey();
            (void)s.modeID();
            for (int m = 14; m < 26; ++m) (void)s.FindChartInMix(m);
        }
        // Slots can be empty. In a filled one, each chart must have its shared data set, since
        // c.shared is dereferenced below without a check.
        for (const auto& slot : t->mixCharts)
            if (slot)
                for (const Chart& c : *slot) {
                    (void)t->FindChart(c.mixID(), c.text);
                    (void)c.ToString();
                    (void)c.IsLockedOnArcade({c.mixT, 0, false});
                    (void)TracklistResources::LevelIconPath(c.shared->players, c.tag, c.indicatedLevel);
                }
    }
    // Reading the ID goes through to the track itself, so an alternative ID that led to a
    // destroyed track could show up under a memory checker.
    for (const auto& [id, t] : tl->tracksByAltID()) (void)id, (void)t->ID;
    return 0;
}
