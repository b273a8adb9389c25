// tracklist-gen: writes the sample "Tracklist.json" packaged with Steplog. Every title, artist and
// note is invented from syllables and word lists; nothing names a real song.
//
// usage: tracklist-gen [OUTPUT]   (stdout without OUTPUT)
//
// The catalogue has the shape of the real one: all 26 mixes with their versions, about 1,100
// tracks, chart lists for every mix from "Exceed" to "XX" (about 9,000 charts in all), levels 1 to
// 28 in single, double, co-op and performance modes, the old-style type tags of the early mixes,
// user-made (UCS) charts, unlock rules, per-chart tempi, header changes by mix and version,
// arcade and alternative IDs of every form the sorting rule knows, and shared chart notes and tags.
// A fixed seed and our own random generator keep the output identical on every platform.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// SplitMix64: small, fast and the same everywhere (unlike the standard distributions).
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed odd step, and the shifts and multiplications scramble a copy
    // of it. Unsigned 64-bit arithmetic wraps by definition, which the mixing relies on.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Needs lo <= hi: a range with hi = lo - 1 would divide by zero. Int(0, 9) takes the remainder
    // by 10 and so returns 0 to 9.
    int Int(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }  // inclusive
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // below 1. Chance(0) is thus never true and Chance(1) always.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    bool Chance(double p) { return Unit() < p; }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        // The list must not be empty. An entry that appears several times is picked more often,
        // and several lists below use this as a simple weighting.
        return items[static_cast<size_t>(Int(0, static_cast<int>(items.size()) - 1))];
    }

private:
    uint64_t state_;
};

// The position in this list is the mix number used throughout, and comparisons such as m >=
// kFiesta treat a higher number as a later mix. An insertion would shift the constants below, the
// numbers written out in Versions and the weights in DebutMix.
const std::array<std::string_view, 26> kMixes = {
    "1st",       "2nd",     "OBG",    "OBG_SE",    "Collection", "Perfect", "Extra",   "Premiere", "Prex",
    "Premiere2", "Rebirth", "Prex2",  "Premiere3", "Prex3",      "Exceed",  "Exceed2", "Zero",     "NX",
    "NX2",       "NXA",     "Fiesta", "FiestaEX",  "Fiesta2",    "Prime",   "Prime2",  "XX"};
constexpr int kExceed = 14, kZero = 16, kNX = 17, kFiesta = 20, kFiesta2 = 22, kPrime = 23, kPrime2 = 24,
              kXX = 25;

// Lists a mix's versions from first to last and is never empty. Entry 0 is the version the mix
// starts with, so code that needs a later change draws from entry 1 on and first checks that there
// is one.
std::vector<std::string> Versions(int mixT) {
    auto series = [](int majors, int minorsPerMajor, bool twoDigits) {
        std::vector<std::string> v;
        for (int major = 1; major <= majors; ++major)
            for (int minor = 0; minor < minorsPerMajor; ++minor) {
                char buf[16];
                // The two forms differ in what the minor number means: minor 3 gives "1.03" with
                // two digits and "1.30" without, where the final zero belongs to the format.
                std::snprintf(buf, sizeof buf, twoDigits ? "%d.%02d" : "%d.%d0", major,
                              twoDigits ? minor : minor);
                v.push_back(buf);
            }
        return v;
    };
    switch (mixT) {
        case kPrime:
            return series(2, 6, true);  // 1.00 .. 2.05
        case kPrime2:
            return series(2, 4, true);  // 1.00 .. 2.03
        case kXX:
            return series(2, 9, true);  // 1.00 .. 2.08
        case kFiesta2:
            return series(1, 6, false);  // 1.00 .. 1.50
        // 21 is "FiestaEX" in kMixes; 18 and 19 below are "NX2" and "NXA".
        case 21:
            return series(1, 4, false);
        case kFiesta:
            return series(1, 5, false);
        case 19:
        case 18:
        case kNX:
            return {"1.00", "1.10"};
        default:
            return {"1.00"};
    }
}

// --- Invented words

const std::vector<std::string> kOnsets = {"k", "v", "s",  "t",  "m",  "n",  "r",  "l", "z", "d",
                                          "b", "h", "dr", "st", "kr", "pl", "sh", "y", "f", "g"};
const std::vector<std::string> kVowels = {"a", "e", "i", "o", "u", "ai", "ea", "io", "ou", "y"};
// Three of the eleven entries are empty, so about a quarter of the words end in a vowel.
const std::vector<std::string> kCodas = {"", "", "", "n", "r", "x", "l", "s", "th", "m", "k"};
const std::vector<std::string> kWords = {
    "Comet",   "Harbor",    "Velvet",  "Neon",   "Lantern",   "Circuit",  "Orbit",   "Mirage",  "Cascade",
    "Ember",   "Prism",     "Quartz",  "Signal", "Tundra",    "Vortex",   "Zephyr",  "Canyon",  "Glacier",
    "Meadow",  "Pulse",     "Rocket",  "Shadow", "Spiral",    "Thunder",  "Voyage",  "Whisper", "Falcon",
    "Ivory",   "Jade",      "Lotus",   "Marble", "Nimbus",    "Oasis",    "Pixel",   "Riddle",  "Saffron",
    "Tempest", "Umbra",     "Willow",  "Yonder", "Clockwork", "Daydream", "Firefly", "Gravity", "Horizon",
    "Kaleido", "Labyrinth", "Monsoon", "Nebula", "Origami"};
const std::vector<std::string> kTails = {"Parade", "Protocol", "Express", "Theory", "Garden",  "Engine",
                                         "Drive",  "Anthem",   "Run",     "Dance",  "Machine", "Code",
                                         "Motion", "Step",     "Line",    "Rush"};
const std::vector<std::string> kArtistForms = {"DJ ", "MC ", "", "", "", "Team ", "The "};

// Changes ASCII lower-case letters only and returns an empty word as it is.
std::string Capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Each syllable is an onset and a vowel, and only the last may get a coda: "kr" + "ai", then "v" +
// "o" + "n", gives "Kraivon".
std::string InventedWord(Rng& rng, int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i)
        w += rng.Pick(kOnsets) + rng.Pick(kVowels) + (i + 1 == syllables ? rng.Pick(kCodas) : "");
    return Capitalised(w);
}

// Ten equally likely patterns. Q does not escape its text, so a new pattern or word must contain
// no double quote and no backslash. Titles can repeat; Track draws again when one does.
std::string Title(Rng& rng) {
    switch (rng.Int(0, 9)) {
        case 0:
            return InventedWord(rng, 3);
        case 1:
            return InventedWord(rng, 2) + " " + rng.Pick(kWords);
        case 2:
            return rng.Pick(kWords) + " of " + InventedWord(rng, 2);
        case 3:
            return InventedWord(rng, 2) + "'s " + rng.Pick(kTails);
        case 4:
            return rng.Pick(kWords) + " " + InventedWord(rng, 2) + "!";
        case 5:
            return InventedWord(rng, 2) + "-" + InventedWord(rng, 2);
        case 6:
            return rng.Pick(kWords) + " " + rng.Pick(kTails) + " " + InventedWord(rng, 2);
        case 7:
            return InventedWord(rng, 1) + " & " + InventedWord(rng, 2);
        case 8:
            return InventedWord(rng, 2) + " (" + rng.Pick(kWords) + " Mix)";
        default:
            return InventedWord(rng, 2) + " " + InventedWord(rng, 2) + " " + rng.Pick(kTails);
    }
}

// The second test is made only when the first fails, so about 12% are "feat." pairs, 9% are "&"
// pairs, and the rest are single names with an optional prefix.
std::string Artist(Rng& rng) {
    if (rng.Chance(0.12)) return InventedWord(rng, 2) + " feat. " + InventedWord(rng, 2);
    if (rng.Chance(0.1)) return InventedWord(rng, 2) + " & " + InventedWord(rng, 1);
    return rng.Pick(kArtistForms) + InventedWord(rng, rng.Int(1, 3));
}

// --- Output helpers: the file is written by hand so that one track reads as one block.

std::string Q(std::string_view text) {
    // Adds the quotes and nothing else, so the text must already be valid inside a JSON string.
    // The short title depends on this: its backslash and n pass through as a JSON line break.
    return "\"" + std::string(text) + "\"";
}

// A chart as the track owns it, before any mix rates it. The id is the key in each mix's list and
// again in the track's "charts" member, which is how the two are joined.
struct SharedPlan {
    int id = 0;
    char mode = 'S';  // S, D, C (co-op); performance charts are S/D with perf = true
    bool perf = false;
    int level = 10;   // base level; mixes may rate it a little differently
    int players = 2;  // co-op only
    int firstMix = kExceed;
    int lastMix = kXX;
};

struct Generator {
    // Fixed seed, and all choices come from this one generator. An added or removed draw therefore
    // changes the rest of the catalogue after it.
    Rng rng{0x5EED5EEDull};
    // The whole JSON text grows here, since Track, Changes and SharedDetails append to it
    // directly. Their calls must follow the order wanted in the output.
    std::string out;
    // Counts entries written to mix lists, so a chart offered in five mixes counts five times.
    int chartTotal = 0;
    std::set<std::string> usedIDs;
    std::set<std::string> usedTitles;
    // Advanced by ArcadeID alone, so tracks without an arcade ID leave no gap in the series.
    int arcadeSerial = 0;

    static bool OldStyleMix(int mixT) { return mixT <= kZero; }

    // Builds the label from mode and level: a single of level 7 is "HD-7" in "Zero" and "S-7" in
    // "NX", and a performance double of level 13 is "aNM-13" or "Dp-13". Co-op labels carry the
    // number of players and no level, so two co-op charts for equal players would get the same
    // text.
    std::string ChartText(const SharedPlan& s, int mixT, int level) {
        if (s.mode == 'C') return "CoOp x" + std::to_string(s.players);
        std::string lv = std::to_string(level);
        if (OldStyleMix(mixT)) {
            // The early mixes name difficulty classes instead of S and D.
            if (s.mode == 'S') {
                const char* tag = level <= 6 ? "NL" : level <= 14 ? "HD" : "CZ";
                if (s.perf) tag = level <= 6 ? "aNL" : level <= 14 ? "aHD" : "aCZ";
                return std::string(tag) + "-" + lv;
            }
            const char* tag = level <= 12 ? "FS" : "NM";
            if (s.perf) tag = level <= 12 ? "aFS" : "aNM";
            return std::string(tag) + "-" + lv;
        }
        return std::string(s.mode == 'S' ? "S" : "D") + (s.perf ? "p" : "") + "-" + lv;
    }

    // Keeps ASCII letters and digits only, then adds a number until the ID is new: "Kavo's Run"
    // gives "KavosRun", and the next title that reduces to it gives "KavosRun2". This is needed
    // although titles are unique, because "Ka-Vo" and "KaVo" reduce to the same letters apart from
    // case or punctuation.
    std::string UniqueID(std::string base) {
        std::string clean;
        for (char c : base)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) clean += c;
        if (clean.empty()) clean = "Track";
        std::string id = clean;
        for (int n = 2; usedIDs.count(id); ++n) id = clean + std::to_string(n);
        usedIDs.insert(id);
        return id;
    }

    int DebutMix() {
        // Weighted like the real game: a large early catalogue, then steady additions.
        static const std::array<int, 26> weights = {14, 10, 9, 4, 3, 8, 9, 7, 6, 7, 6,  6,  7,
                                                    6,  7,  6, 6, 6, 5, 6, 8, 6, 8, 14, 10, 16};
        // Weighted choice: r falls somewhere in the sum of the weights, and each weight is
        // subtracted until r lies within one. With r = 20, 14 is taken off, and the remaining 6 is
        // below 10, so the result is mix 1. As r is below the total, the loop always finds a mix.
        int total = 0;
        for (int w : weights) total += w;
        int r = rng.Int(0, total - 1);
        for (int i = 0; i < 26; ++i) {
            if (r < weights[static_cast<size_t>(i)]) return i;
            r -= weights[static_cast<size_t>(i)];
        }
        return kXX;
    }

    // One call in six gives the letter form, one in six the three digits and the rest the usual
    // form. The remainders keep the serial within its digits, so the IDs can repeat and must not
    // serve as keys.
    std::string ArcadeID(int debut) {
        ++arcadeSerial;
        char buf[16];
        switch (rng.Int(0, 5)) {
            case 0:  // letter first: sorts after a leading space
                std::snprintf(buf, sizeof buf, "%c%02d", "ABCDE"[rng.Int(0, 4)], arcadeSerial % 100);
                return buf;
            case 1:  // three digits: too short to sort as it is
                std::snprintf(buf, sizeof buf, "%03d", arcadeSerial % 1000);
                return buf;
            default:  // the usual form: mix digit(s) then a hexadecimal serial ("15A1")
                // A debut in mix 23 gives 21, which is 15 in hexadecimal, and serial 161 is A1,
                // hence "15A1". The lower limit of 1 keeps the earliest mixes from giving zero or
                // a negative number.
                std::snprintf(buf, sizeof buf, "%X%02X", std::max(1, debut - 2), arcadeSerial % 256);
                return buf;
        }
    }

    // Appends one member of the "tracklist" object. The basic fields come first, then the charts
    // are planned, the mixes chosen, and each mix given its list. The closing brace has no comma
    // or line end after it; Run adds those.
    void Track(int index) {
        int debut = DebutMix();
        std::string base = Title(rng);
        while (usedTitles.count(base)) base = Title(rng);
        usedTitles.insert(base);

        int durationT = 0;
        // One draw split by running limits: 8% Short, 7% Remix, 6% Full, and the remaining 79%
        // Standard, which writes no "duration".
        double d = rng.Unit();
        if (d < 0.08)
            durationT = 1;  // Short
        else if (d < 0.15)
            durationT = 2;  // Remix
        else if (d < 0.21)
            durationT = 3;  // Full
        static const char* durations[] = {"Standard", "Short", "Remix", "Full"};
        static const char* labels[] = {"", "SHORT", "REMIX", "FULL"};
        std::string title = durationT ? base + "  [" + labels[durationT] + "]" : base;
        // The label goes into the ID as well, but UniqueID drops the underscore, so the ID simply
        // ends in "SHORT", "REMIX" or "FULL".
        std::string id = UniqueID(base + (durationT ? std::string("_") + labels[durationT] : ""));

        // The repeats set the odds: Original and K-Pop 30% each, World 20%, J-Music and Xross 10%
        // each.
        static const std::vector<std::string> channels = {"Original", "Original", "Original", "K-Pop",
                                                          "K-Pop",    "K-Pop",    "World",    "World",
                                                          "J-Music",  "Xross"};
        std::string channel = rng.Pick(channels);

        out += "    " + Q(id) + ": {\n";
        // The value must already be JSON, quoted where needed. Every line ends in a comma, and the
        // last one is removed when the track is closed.
        auto line = [&](const std::string& name, const std::string& value) {
            out += "      " + Q(name) + ": " + value + ",\n";
        };
        line("title", Q(title));
        line("artist", Q(Artist(rng)));
        int bpmLow = rng.Int(80, 200);
        // About one track in eight has a range whose low end is half the drawn tempo: 120 may give
        // "60-150". ChartValue later reads only the number before the dash.
        std::string bpm = rng.Chance(0.12)
                              ? std::to_string(bpmLow / 2) + "-" + std::to_string(bpmLow + rng.Int(10, 60))
                              : std::to_string(bpmLow);
        line("bpm", Q(bpm));
        if (durationT) line("duration", Q(durations[durationT]));
        if (title.size() > 22 && rng.Chance(0.6)) {
            // Breaks at the first space from a third of the way on, so the first line is not too
            // short: "Clockwork Protocol Kraivon" has 26 characters, the search starts at 8, and
            // the break falls after "Clockwork". A title with no space there is cut to 14
            // characters.
            size_t space = base.find(' ', base.size() / 3);
            std::string shortTitle = space == std::string::npos
                                         ? base.substr(0, 14)
                                         : base.substr(0, space) + "\\n" + base.substr(space + 1);
            line("shortTitle", Q(shortTitle));
        }
        if (!rng.Chance(0.06)) line("arcadeID", Q(ArcadeID(debut)));
        if (rng.Chance(0.02)) line("sortingID", Q("Z" + id));
        if (rng.Chance(0.08)) {
            // The index makes this number different for every track. The optional second entry is
            // built from the start of the ID.
            std::string alts = "[" + Q(std::to_string(1000 + index));
            if (rng.Chance(0.3)) alts += ", " + Q(id.substr(0, std::min<size_t>(id.size(), 6)) + "_old");
            line("altID", alts + "]");
        }
        line("channel", Q(channel));
        if (rng.Chance(0.05)) line("region", Q(rng.Chance(0.5) ? "KR" : "LatAm"));
        if (rng.Chance(0.15)) line("banner", Q("b_" + id));
        // Appends its own line, comma included, so it has to be called between two complete lines.
        Changes(debut, channel, id);

        // Shared charts of the track.
        int firstChartsMix = std::max(debut, kExceed);
        std::vector<SharedPlan> plans;
        int count = rng.Int(2, 6);
        int baseLevel = rng.Int(2, 14);
        for (int i = 0; i < count; ++i) {
            SharedPlan s;
            // IDs count from 1 in the order of the plans. They stay the same in every mix, even
            // where a mix leaves some of the charts out.
            s.id = static_cast<int>(plans.size()) + 1;
            s.mode = i % 2 == 0 ? 'S' : 'D';
            // Each step draws its own factor, so the levels tend to rise but need not. The upper
            // limit takes effect easily: 14 + 5 * 4 = 34 becomes 26.
            s.level = std::clamp(baseLevel + i * rng.Int(1, 4), 1, 26);
            s.firstMix = firstChartsMix;
            plans.push_back(s);
        }
        if (rng.Chance(0.25)) {  // a chart added in a later mix, often a hard one
            SharedPlan s;
            s.id = static_cast<int>(plans.size()) + 1;
            s.mode = rng.Chance(0.5) ? 'S' : 'D';
            s.level = rng.Int(18, 28);
            // The limit keeps a late addition within the last mix, so that it can still be listed
            // there.
            s.firstMix = std::min(kXX, firstChartsMix + rng.Int(1, 5));
            plans.push_back(s);
        }
        if (rng.Chance(0.18)) {
            SharedPlan s;
            s.id = static_cast<int>(plans.size()) + 1;
            s.mode = 'C';
            s.players = rng.Int(2, 4);
            s.firstMix = std::max(firstChartsMix, kFiesta);
            plans.push_back(s);
        }
        if (rng.Chance(0.1)) {
            SharedPlan s;
            s.id = static_cast<int>(plans.size()) + 1;
            s.mode = rng.Chance(0.5) ? 'S' : 'D';
            s.perf = true;
            s.level = rng.Int(8, 24);
            s.firstMix = firstChartsMix;
            plans.push_back(s);
        }

        // The mixes that list the track: runs of consecutive mixes from its first chart mix on; old
        // songs often leave and come back in a recent mix, recent mixes keep more of their songs.
        bool noCharts = rng.Chance(0.01);
        std::vector<int> listed;
        if (!noCharts) {
            bool old = debut < kExceed;
            int m = firstChartsMix;
            // Half of the tracks from before "Exceed" start at their first chart mix. Of the
            // others, 45% appear only from "Prime" or later, and the rest get a start beyond the
            // last mix, so the loop below does not run for them.
            if (old && !rng.Chance(0.5)) m = rng.Chance(0.45) ? rng.Int(kPrime, kXX) : kXX + 1;
            while (m <= kXX) {
                listed.push_back(m);
                double keep = m >= kFiesta2 ? 0.85 : old ? 0.5 : 0.6;
                ++m;
                // By now m is the next mix. If the track is not kept there, it either ends or
                // returns after a gap of at least one mix. A track last seen in mix 16 has m = 17
                // and can return from max(18, 22) = 22 on; drawing kXX + 1 means that it does not
                // return after all.
                if (!rng.Chance(keep)) {
                    if (m > kXX || !rng.Chance(old ? 0.25 : 0.35)) break;
                    m = rng.Int(std::max(m + 1, kFiesta2), kXX + 1);  // back in a later mix
                }
            }
        }
        // Collects the plans that reached at least one mix, so that SharedDetails writes nothing
        // about a chart that is listed nowhere.
        std::set<int> usedPlans;
        for (int m : listed) {
            std::string list;
            // A profile keys a chart by its mix and text, so one mix never lists a text twice.
            std::set<std::string> textsInMix;
            for (const SharedPlan& s : plans) {
                if (s.firstMix > m) continue;
                if (s.mode == 'C' && m < kFiesta) continue;
                if (rng.Chance(0.06)) continue;  // not offered in this mix
                // A fifth of the entries differ from the base level by -1 to 2, and mixes from
                // "Prime" on rate charts above 20 one level higher. A base of 27 in "Prime" gives
                // 28, and a further increase is held at 28.
                int level = std::clamp(
                    s.level + (rng.Chance(0.2) ? rng.Int(-1, 2) : 0) + (m >= kPrime && s.level > 20 ? 1 : 0),
                    1, 28);
                std::string text = ChartText(s, m, level);
                if (textsInMix.count(text)) continue;
                std::string shownText;
                std::string value = ChartValue(text, m, level, s, bpm, shownText);
                if (shownText != text && !textsInMix.insert(shownText).second) {
                    shownText = text;
                    value = ChartValue(text, m, level, s, bpm, shownText, false);
                }
                textsInMix.insert(text);
                list += (list.empty() ? "" : ", ") + Q(std::to_string(s.id)) + ": " + value;
                usedPlans.insert(s.id);
                ++chartTotal;
            }
            // A mix whose charts were all skipped gets no member rather than an empty object.
            if (!list.empty()) line(std::string(kMixes[static_cast<size_t>(m)]), "{" + list + "}");
        }
        SharedDetails(plans, usedPlans);
        // The mix lists cannot show a debut before "Exceed", so such tracks always name it. Of the
        // later ones, about 5% name it too.
        if (debut < kExceed || (rng.Chance(0.05) && debut > kExceed))
            line("fromMix", Q(kMixes[static_cast<size_t>(debut)]));

        // Drop the comma after the last member.
        if (out.size() >= 2 && out[out.size() - 2] == ',') out.erase(out.size() - 2, 1);
        out += "    }";
    }

    // The text written is left in shownText; without allowUnrated it is always `text`.
    std::string ChartValue(const std::string& text, int mixT, int level, const SharedPlan& s,
                           const std::string& trackBpm, std::string& shownText, bool allowUnrated = true) {
        // Collects the optional members first, because their presence decides the form: a chart
        // without any is written as a plain string, the others as an object with "text" first.
        std::vector<std::string> members;
        const auto versions = Versions(mixT);
        int lastVersion = static_cast<int>(versions.size()) - 1;
        shownText = text;
        if (allowUnrated && s.mode != 'C' && mixT >= kPrime && level >= 26 && rng.Chance(0.2)) {
            // Unrated on the machine's banner: the level comes as a number.
            shownText = text.substr(0, text.find('-')) + "-??";
            members.push_back(Q("levelNum") + ": " + std::to_string(level));
        }
        // A co-op text names only the players, so a level can be given here alone.
        if (s.mode == 'C' && rng.Chance(0.3))
            members.push_back(Q("levelNum") + ": " + std::to_string(rng.Int(10, 20)));
        // Draws from entry 1, since a chart present from the first version needs no "fromVer". A
        // mix with a single version is excluded, as the range would be empty.
        if (mixT >= kFiesta && lastVersion > 0 && rng.Chance(0.05))
            members.push_back(Q("fromVer") + ": " +
                              Q(versions[static_cast<size_t>(rng.Int(1, lastVersion))]));
        if (mixT >= kFiesta2 && level >= 17 && rng.Chance(0.08)) {
            static const std::vector<std::string> conditions = {
                "Clear 30 stages with the song",  "Reach player level 50",
                "Finish the mission map",         "Buy in the shop",
                "Get an S on the single version", "Event reward"};
            members.push_back(Q("unlockDescr") + ": " + Q(rng.Pick(conditions)));
            // The version in which the lock ends is optional, so a chart can have a condition
            // without one.
            if (lastVersion > 0 && rng.Chance(0.6))
                members.push_back(Q("unlockVer") + ": " +
                                  Q(versions[static_cast<size_t>(rng.Int(1, lastVersion))]));
        }
        // atoi stops at the dash, so a track tempo of "60-150" counts as 60 and gives a chart
        // tempo of 120.
        if (rng.Chance(0.02))
            members.push_back(Q("bpm") + ": " +
                              Q(std::to_string(std::max(60, std::atoi(trackBpm.c_str()) * 2))));
        if (mixT >= kPrime && s.mode != 'C' && rng.Chance(0.02)) members.push_back(Q("isUCS") + ": true");
        if (members.empty()) return Q(shownText);
        std::string value = "{" + Q("text") + ": " + Q(shownText);
        for (const auto& m : members) value += ", " + m;
        return value + "}";
    }

    void Changes(int debut, const std::string& channel, const std::string& id) {
        if (!rng.Chance(0.08)) return;
        std::vector<std::string> changes;
        // Starts in the mix after the debut, but not before "Fiesta". For a debut in the last mix,
        // 26 is brought back to 25, so that there is always a valid mix to name.
        int mixT = std::clamp(std::max(debut + 1, kFiesta), kFiesta, kXX);
        static const std::vector<std::string> channels = {"Original", "K-Pop", "World", "J-Music", "Xross"};
        for (int n = rng.Int(1, 2); n > 0 && mixT <= kXX; --n) {
            auto versions = Versions(mixT);
            std::string name(kMixes[static_cast<size_t>(mixT)]);
            if (versions.size() > 1 && rng.Chance(0.5))
                name +=
                    "@" + versions[static_cast<size_t>(rng.Int(1, static_cast<int>(versions.size()) - 1))];
            std::string body;
            if (rng.Chance(0.5)) {
                std::string next = rng.Pick(channels);
                // A change to the channel the track already has would say nothing, so another name
                // replaces it.
                if (next == channel) next = "Xross";
                body += Q("channel") + ": " + Q(next);
            }
            // The banner is forced when no channel was written, so the body is never empty. The
            // region after it can therefore always begin with a comma.
            if (rng.Chance(0.5) || body.empty())
                body += (body.empty() ? "" : ", ") + Q("banner") + ": " + Q(id + "_" + std::to_string(mixT));
            if (rng.Chance(0.15)) body += ", " + Q("region") + ": " + Q("KR");
            changes.push_back(Q(name) + ": {" + body + "}");
            // Moves on by at least one mix, so the keys of one track cannot repeat and stay in
            // order of mix.
            mixT += rng.Int(1, 3);
        }
        std::string all;
        for (const auto& c : changes) all += (all.empty() ? "" : ", ") + c;
        out += "      " + Q("changes") + ": {" + all + "},\n";
    }

    // Writes what holds for a chart in every mix, keyed by the same IDs as the mix lists. Charts
    // without details are left out, and with none at all the whole member is omitted.
    void SharedDetails(const std::vector<SharedPlan>& plans, const std::set<int>& used) {
        static const std::vector<std::string> tags = {"drill", "twist",   "bracket", "gimmick",
                                                      "run",   "stamina", "jump",    "half"};
        static const std::vector<std::string> crit = {
            "Speed changes in the middle", "Notes hidden behind the banner",
            "Sudden stop before the last part", "Fake notes at the end"};
        static const std::vector<std::string> warn = {"Long stamina part", "Hard for the level",
                                                      "Easy for the level", "Twists on the last third",
                                                      "Drills near the end"};
        std::vector<std::string> entries;
        for (const SharedPlan& s : plans) {
            if (!used.count(s.id)) continue;
            std::vector<std::string> members;
            if (s.mode == 'C') members.push_back(Q("players") + ": " + std::to_string(s.players));
            std::string tagText;
            if (s.mode != 'C' && s.level >= 17 && rng.Chance(0.12))
                tagText = s.mode == 'S' ? "IPF-2019.male" : "IPF-2019.female";
            // Tags share one string with spaces between them, so a tag itself must not contain a
            // space.
            if (rng.Chance(0.1)) tagText += (tagText.empty() ? "" : " ") + rng.Pick(tags);
            if (!tagText.empty()) members.push_back(Q("tags") + ": " + Q(tagText));
            if (rng.Chance(0.06)) {
                std::string notes = "[";
                notes += "{" + Q(rng.Chance(0.4) ? "crit" : "warn") + ": " +
                         Q(rng.Chance(0.4) ? rng.Pick(crit) : rng.Pick(warn)) + "}";
                // A second note is always a warning, whatever the kind of the first.
                if (rng.Chance(0.3)) notes += ", {" + Q("warn") + ": " + Q(rng.Pick(warn)) + "}";
                members.push_back(Q("notes") + ": " + notes + "]");
            }
            if (s.mode != 'C' && rng.Chance(0.08)) {
                char buf[16];
                // Up to half a level above or below the base level, with one decimal: level 18 and
                // a draw of -3 give 17.7. It is written as a JSON number, without quotes.
                std::snprintf(buf, sizeof buf, "%.1f", s.level + rng.Int(-5, 5) / 10.0);
                members.push_back(Q("suggestedLevelNum") + ": " + buf);
            }
            if (members.empty()) continue;
            std::string e = Q(std::to_string(s.id)) + ": {";
            for (size_t i = 0; i < members.size(); ++i) e += (i ? ", " : "") + members[i];
            entries.push_back(e + "}");
        }
        if (entries.empty()) return;
        out += "      " + Q("charts") + ": {";
        for (size_t i = 0; i < entries.size(); ++i) out += (i ? ", " : "") + entries[i];
        out += "},\n";
    }

    // Writes the mixes with their versions first and the tracks after them. Meant to be called
    // once per Generator: the text, the used titles and IDs and the serial all carry over, so a
    // second call would append a second document.
    std::string Run(int trackCount) {
        out += "{\n  \"mixes\": {\n";
        for (size_t m = 0; m < kMixes.size(); ++m) {
            out += "    " + Q(kMixes[m]) + ": {\"versions\": [";
            auto v = Versions(static_cast<int>(m));
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Q(v[i]);
            out += m + 1 < kMixes.size() ? "]},\n" : "]}\n";
        }
        out += "  },\n  \"tracklist\": {\n";
        for (int i = 0; i < trackCount; ++i) {
            Track(i);
            // Track leaves its closing brace bare, so the comma is added here for all but the last
            // track.
            out += i + 1 < trackCount ? ",\n" : "\n";
        }
        out += "  }\n}\n";
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Generator generator;
    std::string text = generator.Run(1100);
    // The summary goes to stderr because stdout may be carrying the JSON itself.
    std::fprintf(stderr, "tracklist-gen: 1100 tracks, %d charts, %zu bytes\n", generator.chartTotal,
                 text.size());
    if (argc > 1) {
        // Binary mode stops Windows from turning line ends into two characters, which would make
        // the file differ between platforms.
        std::ofstream file(argv[1], std::ios::binary);
        file << text;
        // One test covers a failed open too, since writing to a stream that did not open leaves it
        // in the failed state.
        if (!file) {
            std::fprintf(stderr, "tracklist-gen: cannot write %s\n", argv[1]);
            return 1;
        }
    } else {
        std::cout << text;
    }
    return 0;
}
