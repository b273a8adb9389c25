/*
 * Lays out, measures and draws styled text with SDL_ttf. ParseRich turns the markup into styled
 * spans, DoLayout breaks them into words and runs placed on lines, and Fit combines the two and
 * searches for a best-fit size; the measuring, caret and drawing methods start from Fit. Draw
 * keeps the layout and a rasterized texture in Cache and rebuilds them when the key differs or
 * Invalidate was called. Layout works in pixels with y down, while rectangles and carets are in UI
 * units with y up, so results are divided by the scale.
 */
#include "platform/engine/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/Color.h"
#include "platform/base/Log.h"
#include "platform/engine/CanvasScaler.h"
#include "platform/engine/RenderContext.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UIObject.h"

namespace steplog {

namespace {

// --- UTF-8

uint32_t DecodeUtf8(const std::string& s, size_t& i) {
    // Reads one code point at i, which must be inside s, and moves i past it. The lead byte tells
    // how many continuation bytes follow, and each adds six bits: E2 82 AC gives 0x2, then 0x82,
    // then 0x20AC. At least one byte is consumed, so callers' loops advance; a sequence cut short
    // by the end of the string yields the bits read so far.
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else if (c >= 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if (c >= 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// --- Rich text

struct Span {
    std::string text;
    bool bold = false;
    bool italic = false;
    float size = 0;  // UI units
    Color color;
    // Byte offset of this span in the text without its tags, the same count that caret positions
    // use.
    size_t plainStart = 0;
};

struct NamedColor {
    const char* name;
    const char* hex;
};
const NamedColor kColorNames[] = {
    {"aqua", "#00FFFF"},    {"black", "#000000"},    {"blue", "#0000FF"},      {"brown", "#A52A2A"},
    {"cyan", "#00FFFF"},    {"darkblue", "#0000A0"}, {"fuchsia", "#FF00FF"},   {"green", "#008000"},
    {"grey", "#808080"},    {"gray", "#808080"},     {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
    {"magenta", "#FF00FF"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
    {"orange", "#FFA500"},  {"purple", "#800080"},   {"red", "#FF0000"},       {"silver", "#C0C0C0"},
    {"teal", "#008080"},    {"white", "#FFFFFF"},    {"yellow", "#FFFF00"},
};

// Strips the quotes, tries ParseHtmlColor and then the name table without regard to case. An empty
// result makes ParseRich show the tag as ordinary text.
std::optional<Color> ParseTagColor(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    if (auto c = ParseHtmlColor(v)) return c;
    std::string lower = v;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (auto& n : kColorNames)
        if (lower == n.name) return ParseHtmlColor(n.hex);
    return std::nullopt;
}

// Scans the text once. Bold and italic are depth counters, while sizes and colours are stacks
// whose bottom entry is the base style, so nested tags return to the enclosing value. "a<b>b</b>c"
// gives three spans with plainStart 0, 1 and 2. Bold or italic set by the caller stays on whatever
// the tags say.
std::vector<Span> ParseRich(const std::string& text, bool rich, bool bold, bool italic, float size,
                            Color color) {
    std::vector<Span> spans;
    std::vector<float> sizes{size};
    std::vector<Color> colors{color};
    int boldDepth = 0, italicDepth = 0;
    Span current{"", bold, italic, size, color, 0};
    size_t plain = 0;
    auto flush = [&]() {
        // Empty spans are not stored, so tags that stand next to each other leave nothing behind.
        if (!current.text.empty()) spans.push_back(current);
        current =
            Span{"", bold || boldDepth > 0, italic || italicDepth > 0, sizes.back(), colors.back(), plain};
    };
    for (size_t i = 0; i < text.size();) {
        // An unknown tag, or one with an unusable value, falls through: its '<' is added as text
        // and the scan goes on at the next byte, so "<size=abc>" appears as typed.
        if (rich && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b") {
                    flush();
                    // A closing tag without an opener is swallowed and the depth stays at 0.
                    boldDepth = std::max(0, boldDepth - 1);
                } else if (tag == "i") {
                    flush();
                    ++italicDepth;
                } else if (tag == "/i") {
                    flush();
                    italicDepth = std::max(0, italicDepth - 1);
                } else if (tag.rfind("size=", 0) == 0) {
                    char* end = nullptr;
                    float v = std::strtof(tag.c_str() + 5, &end);
                    if (end && *end == '\0' && v > 0) {
                        flush();
                        sizes.push_back(v);
                    } else
                        handled = false;
                } else if (tag == "/size" && sizes.size() > 1) {
                    flush();
                    // The base size stays on the stack: with nothing else to pop, the test above
                    // fails and the closing tag is shown as text, unlike a stray "/b".
                    sizes.pop_back();
                } else if (tag.rfind("color=", 0) == 0) {
                    if (auto c = ParseTagColor(tag.substr(6))) {
                        flush();
                        colors.push_back(*c);
                    } else
                        handled = false;
                } else if (tag == "/color" && colors.size() > 1) {
                    flush();
                    colors.pop_back();
                } else
                    handled = false;
                if (handled) {
                    // flush ran before the depth or stack changed, so the new span still carries
                    // the outer style and is corrected here.
                    current.bold = bold || boldDepth > 0;
                    current.italic = italic || italicDepth > 0;
                    current.size = sizes.back();
                    current.color = colors.back();
                    i = close + 1;
                    continue;
                }
            }
        }
        current.text += text[i];
        ++plain;
        ++i;
    }
    flush();
    return spans;
}

FontStyle StyleOf(bool bold, bool italic) {
    if (bold && italic) return FontStyle::BoldAndItalic;
    if (bold) return FontStyle::Bold;
    if (italic) return FontStyle::Italic;
    return FontStyle::Normal;
}

// --- Layout

struct Segment {
    std::string text;
    TTF_Font* face = nullptr;
    SDL_Color color{};
    float x = 0;  // pixels from the line's left
    float width = 0;
    int line = 0;
    // Byte range in the tag-free text, end exclusive. CaretPositions uses it to find the run that
    // holds a byte.
    size_t plainStart = 0, plainEnd = 0;
    int ascent = 0;
};

struct Line {
    float width = 0;
    int ascent = 0, descent = 0, skip = 0;
    float top = 0;                           // pixels from the block's top
    // The inverted start values mean "no ink yet": the first glyph replaces both, and Draw skips a
    // line whose inkTop is still greater than its inkBottom.
    float inkTop = 1e9f, inkBottom = -1e9f;  // pixels from the block's top
    float inkLeft = 1e9f, inkRight = -1e9f;
};

struct Layout {
    std::vector<Segment> segs;
    std::vector<Line> lines;
    float width = 0, height = 0;  // pixels
    bool fits = true;
    bool brokeWord = false;  // a word had to be split between characters
};

struct Piece {
    std::string text;
    bool space = false;
    bool newline = false;
};

// Cuts text into words, stretches of blanks and line breaks. "ab  c" gives "ab", two blanks and
// "c". A tab becomes one space and a line break stands for one byte, so the pieces add up to the
// length of the input and DoLayout can count offsets from them.
std::vector<Piece> SplitWords(const std::string& s) {
    std::vector<Piece> out;
    std::string cur;
    auto push = [&](bool space) {
        if (!cur.empty()) out.push_back({cur, space, false});
        cur.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            push(false);
            out.push_back({"", false, true});
        } else if (c == ' ' || c == '\t') {
            if (!cur.empty() && cur.back() != ' ') push(false);
            cur += ' ';
        } else {
            if (!cur.empty() && cur.back() == ' ') push(true);
            cur += c;
        }
    }
    if (!cur.empty()) push(cur.back() == ' ');
    return out;
}

SDL_Color ToSdl(Color c) {
    // Clamps first, as an out-of-range float would not fit a byte; adding 0.5 rounds, so 0.5
    // becomes 128.
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Splits a piece by the face that has its glyphs.
void AddRuns(Font& font, int px, FontStyle style, const std::string& text, SDL_Color color, size_t plainStart,
             std::vector<Segment>& out) {
    size_t runFace = static_cast<size_t>(-1);
    std::string run;
    size_t runStart = plainStart, pos = plainStart;
    auto emit = [&]() {
        if (run.empty()) return;
        Segment s;
        s.text = run;
        s.face = font.Face(px, style, runFace);
        s.color = color;
        s.plainStart = runStart;
        s.plainEnd = pos;
        // A run without a face keeps zero width and is skipped when drawing, but it is still
        // stored so that its byte range stays known.
        if (s.face) {
            int w = 0, h = 0;
            TTF_SizeUTF8(s.face, run.c_str(), &w, &h);
            s.width = static_cast<float>(w);
            s.ascent = TTF_FontAscent(s.face);
        }
        out.push_back(std::move(s));
        run.clear();
    };
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        uint32_t cp = DecodeUtf8(text, i);
        // ASCII goes to face 0 without a lookup; other characters are looked up in the font.
        // Neighbours with the same face share a run, so SDL_ttf measures and draws them together.
        size_t face = cp < 0x80 ? 0 : font.FaceForCodepoint(cp, px, style);
        if (face != runFace && !run.empty()) {
            // emit takes pos as the end of the finished run, so it has to come before the new
            // character is appended and counted.
            emit();
            runStart = pos;
        }
        if (run.empty()) runStart = pos;
        runFace = face;
        run.append(text, start, i - start);
        pos += i - start;
    }
    emit();
}

void InkOf(const Segment& s, float lineTopPx, int lineAscent, float lineX, Line& line) {
    // Widens the line's ink box by this run. Glyph metrics count upwards from the baseline while
    // the layout counts downwards, hence the subtraction: with the baseline at 20, maxy 10 and
    // miny -3 give ink from 10 to 23. The line's top and ascent must be final by now.
    if (!s.face) return;
    for (size_t i = 0; i < s.text.size();) {
        uint32_t cp = DecodeUtf8(s.text, i);
        if (cp == ' ') continue;
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(s.face, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
        float baseline = lineTopPx + lineAscent;
        line.inkTop = std::min(line.inkTop, baseline - maxy);
        line.inkBottom = std::max(line.inkBottom, baseline - miny);
        (void)lineX;
    }
    // Sideways, the run's measured width is used rather than the edges of its glyphs.
    line.inkLeft = std::min(line.inkLeft, s.x);
    line.inkRight = std::max(line.inkRight, s.x + s.width);
}

Layout DoLayout(Font& font, const std::vector<Span>& spans, float pxPerUnit, float sizeRatio,
                FontStyle baseStyle, float maxWidthPx, float lineSpacing) {
    (void)baseStyle;
    // Places words from left to right and opens a new line when the next word would pass
    // maxWidthPx; a limit of 0 or less turns wrapping off. Half a pixel of tolerance keeps
    // rounding from wrapping a word that just fits. sizeRatio scales the spans together, which is
    // how Fit tries other sizes.
    Layout L;
    L.lines.push_back({});
    int lineIndex = 0;
    float x = 0;
    auto newLine = [&]() {
        L.lines.push_back({});
        ++lineIndex;
        x = 0;
    };
    // The current line is as tall as the tallest face placed on it.
    auto growLine = [&](TTF_Font* face) {
        if (!face) return;
        Line& ln = L.lines[lineIndex];
        ln.ascent = std::max(ln.ascent, TTF_FontAscent(face));
        // SDL_ttf reports the descent as a negative number, so it is negated to add up with the
        // ascent.
        ln.descent = std::max(ln.descent, -TTF_FontDescent(face));
        ln.skip = std::max(ln.skip, TTF_FontLineSkip(face));
    };
    // Places runs one after another at the end of the current line.
    auto place = [&](std::vector<Segment>& runs) {
        for (auto& r : runs) {
            r.x = x;
            r.line = lineIndex;
            x += r.width;
            growLine(r.face);
            L.segs.push_back(std::move(r));
        }
    };
    int basePx = 1;
    for (const Span& span : spans) {
        // A size of 14 units at ratio 1 and 1.5 pixels per unit gives 21 pixels. The floor of 1
        // covers tiny or zero sizes.
        int px = std::max(1, static_cast<int>(std::lround(span.size * sizeRatio * pxPerUnit)));
        basePx = std::max(basePx, px);
        FontStyle style = StyleOf(span.bold, span.italic);
        SDL_Color color = ToSdl(span.color);
        size_t plain = span.plainStart;
        for (const Piece& piece : SplitWords(span.text)) {
            if (piece.newline) {
                // Keep the metrics of this size for the (possibly empty) line being closed.
                growLine(font.Face(px, style));
                newLine();
                plain += 1;
                continue;
            }
            std::vector<Segment> runs;
            AddRuns(font, px, style, piece.text, color, plain, runs);
            float w = 0;
            for (auto& r : runs) w += r.width;
            // Decided by the first character, because SplitWords pushes blanks that stand right
            // before a line break without the space flag.
            bool isSpace = !piece.text.empty() && piece.text.front() == ' ';
            if (maxWidthPx > 0 && !isSpace && w > maxWidthPx + 0.5f && piece.text.size() > 1) {
                // A word longer than a whole line breaks between characters.
                L.brokeWord = true;
                for (size_t i = 0; i < piece.text.size();) {
                    size_t start = i;
                    DecodeUtf8(piece.text, i);
                    std::vector<Segment> one;
                    AddRuns(font, px, style, piece.text.substr(start, i - start), color, plain + start, one);
                    float cw = 0;
                    for (auto& r : one) cw += r.width;
                    // The x > 0 test puts a character wider than the line at the start of the
                    // current line, instead of leaving an empty line above it.
                    if (x > 0 && x + cw > maxWidthPx + 0.5f) newLine();
                    place(one);
                }
                plain += piece.text.size();
                continue;
            }
            // Counted before the blank piece may be skipped below, so the offsets of later runs
            // still match the tag-free text.
            plain += piece.text.size();
            // Blanks do not cause a wrap; they may hang over the edge, and the width pass below
            // leaves them out.
            if (maxWidthPx > 0 && !isSpace && x > 0 && x + w > maxWidthPx + 0.5f) newLine();
            if (isSpace && x == 0 && lineIndex > 0) continue;  // no leading blanks on wrapped lines
            place(runs);
        }
    }
    // Trailing blanks do not count for alignment: a line is as wide as its last non-blank run.
    for (auto& ln : L.lines) ln.width = 0;
    for (const auto& seg : L.segs) {
        if (seg.text.find_first_not_of(' ') == std::string::npos) continue;
        float& width = L.lines[static_cast<size_t>(seg.line)].width;
        width = std::max(width, seg.x + seg.width);
    }
    for (auto& ln : L.lines) {
        // No face was placed on this line, as with empty text or a trailing line break. It takes
        // the metrics of the largest size met, or of 1 pixel when there are no spans, so that it
        // still has a height.
        if (ln.skip == 0) {
            if (TTF_Font* f = font.Face(basePx, FontStyle::Normal)) {
                ln.ascent = TTF_FontAscent(f);
                ln.descent = -TTF_FontDescent(f);
                ln.skip = TTF_FontLineSkip(f);
            }
        }
    }
    float top = 0;
    for (size_t i = 0; i < L.lines.size(); ++i) {
        Line& ln = L.lines[i];
        ln.top = top;
        // Line spacing applies between lines, not below the last one. Two lines with ascent 12,
        // descent 4 and skip 18 at spacing 1 make a block of 18 + 16 = 34 pixels.
        float h = i + 1 < L.lines.size() ? ln.skip * lineSpacing : static_cast<float>(ln.ascent + ln.descent);
        top += h;
        L.width = std::max(L.width, ln.width);
    }
    L.height = top;
    // Comes last because the ink boxes are built on the line tops and ascents settled above.
    for (auto& s : L.segs) InkOf(s, L.lines[s.line].top, L.lines[s.line].ascent, s.x, L.lines[s.line]);
    return L;
}

float UnitScale() {
    // A missing scale counts as 1, since callers divide by the result.
    float s = ScreenInfo::Current().unitScale;
    return s > 0 ? s : 1;
}

// Blends src over dst (both RGBA32, straight alpha).
void BlendOver(SDL_Surface* src, SDL_Surface* dst, int dx, int dy) {
    // Pixels are read as four bytes in R, G, B, A order, so another format is converted first. The
    // copy is freed at the end, while src stays the caller's. dst must already be RGBA32 with its
    // pixels accessible, as Draw arranges; parts of src outside it are skipped.
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_RGBA32
                         ? src
                         : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= dst->h) continue;
        const uint8_t* sp = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint8_t* dp = static_cast<uint8_t*>(dst->pixels) + ty * dst->pitch;
        for (int x = 0; x < s->w; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= dst->w) continue;
            const uint8_t* a = sp + x * 4;
            uint8_t* b = dp + tx * 4;
            float sa = a[3] / 255.0f;
            if (sa <= 0) continue;
            float da = b[3] / 255.0f;
            // Straight alpha needs the division by oa below, which is above 0 because sa is. A
            // half-opaque source over an empty pixel gives oa = 0.5 and keeps the source colour
            // undarkened.
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                b[k] = static_cast<uint8_t>((a[k] * sa + b[k] * da * (1 - sa)) / oa + 0.5f);
            b[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
        }
    }
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
}

// Drops the lines below `heightPx` (the first line always stays); with `ellipsis`, a text cut that
// way, or a last line wider than `widthPx`, ends its last line with "…" instead. True when the
// text was cut.
bool Truncate(Layout& L, Font& font, float widthPx, float heightPx, bool ellipsis) {
    size_t keep = L.lines.size();
    for (size_t i = 1; i < L.lines.size(); ++i)
        if (L.lines[i].top + L.lines[i].ascent + L.lines[i].descent > heightPx + 0.5f) {
            keep = i;
            break;
        }
    const bool dropped = keep < L.lines.size();
    if (dropped) {
        L.lines.resize(keep);
        // The runs of dropped lines must go too, or their line numbers would index past the end of
        // lines.
        std::erase_if(L.segs, [keep](const Segment& s) { return s.line >= static_cast<int>(keep); });
    }
    const int last = static_cast<int>(keep) - 1;
    auto lineEnd = [&] {
        float end = 0;
        for (const Segment& s : L.segs)
            if (s.line == last) end = std::max(end, s.x + s.width);
        return end;
    };
    // Measured to the end of the last run, blanks included, unlike Line::width.
    const bool tooWide = lineEnd() > widthPx + 0.5f;
    if (ellipsis && (dropped || tooWide)) {
        // The line's last run gives the face (and colour) of the ellipsis.
        auto lastRun = [&]() -> Segment* {
            Segment* found = nullptr;
            for (Segment& s : L.segs)
                if (s.line == last) found = &s;
            return found;
        };
        Segment* tail = lastRun();
        TTF_Font* face = tail && tail->face ? tail->face : font.Face(12, FontStyle::Normal);
        // Face and colour are copied before the loop, which may erase the run that tail points to.
        SDL_Color color = tail ? tail->color : SDL_Color{50, 50, 50, 255};
        const char* kEllipsis = "…";
        int ew = 0, eh = 0;
        if (face) TTF_SizeUTF8(face, kEllipsis, &ew, &eh);
        // Characters come off the end (blanks with them) until the ellipsis fits after them.
        while (Segment* s = lastRun()) {
            // Runs are stored in the order they were placed, so the last one found is the
            // rightmost. A pass that does not stop the loop erases a run or takes at least one
            // character off, so the loop ends, at the latest when the line has no run left.
            bool blank = s->text.find_first_not_of(' ') == std::string::npos;
            if (!blank && s->x + s->width + static_cast<float>(ew) <= widthPx + 0.5f) break;
            if (blank || s->text.size() <= 1) {
                L.segs.erase(L.segs.begin() + (s - L.segs.data()));
                continue;
            }
            // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole character is
            // removed. A run made of one three-byte character becomes empty, counts as blank on
            // the next pass and is erased there.
            size_t cut = s->text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(s->text[cut]) & 0xC0) == 0x80) --cut;
            s->text.resize(cut);
            while (!s->text.empty() && s->text.back() == ' ') s->text.pop_back();
            int w = 0, h = 0;
            if (s->face) TTF_SizeUTF8(s->face, s->text.c_str(), &w, &h);
            // The shortened run is measured anew, as kerning means widths of single characters
            // cannot just be subtracted.
            s->width = static_cast<float>(w);
        }
        Segment dots;
        dots.text = kEllipsis;
        dots.face = face;
        dots.color = color;
        dots.line = last;
        // Taken after the cutting, so the ellipsis sits right behind what is left, or at 0 when
        // nothing is.
        dots.x = lineEnd();
        dots.width = static_cast<float>(ew);
        dots.ascent = face ? TTF_FontAscent(face) : 0;
        // An empty byte range, because the ellipsis stands for no characters of the text.
        if (Segment* s = lastRun()) dots.plainStart = dots.plainEnd = s->plainEnd;
        L.segs.push_back(dots);
        L.lines[static_cast<size_t>(last)].width = dots.x + dots.width;
        // The last line may have been the widest one, so the block width is worked out again from
        // the remaining lines.
        L.width = 0;
        for (const Line& ln : L.lines) L.width = std::max(L.width, ln.width);
    }
    if (dropped) {
        const Line& ln = L.lines.back();
        L.height = ln.top + ln.ascent + ln.descent;
    }
    return dropped || tooWide;
}

}  // namespace

struct Text::Cache {
    // What the current layout and texture were made from.
    struct Key {
        // Compared field by field in Draw. Rectangle size, scale and colour are included, so a
        // change in them is noticed there without a call to Invalidate.
        std::string text;
        Font* font = nullptr;
        int size = 0;
        int style = 0;
        bool rich = false;
        bool bestFit = false;
        int bestMin = 0, bestMax = 0;
        int hWrap = 0, vWrap = 0;
        float lineSpacing = 1;
        float width = 0, height = 0;
        float scale = 0;
        Color color;
        bool ellipsis = false;
        bool operator==(const Key&) const = default;
    };
    Key key;
    bool valid = false;
    Layout layout;
    int renderedSize = 0;
    Texture texture;
    bool textureValid = false;
    // Preferred-size measurements.
    Key prefWKey, prefHKey;
    float prefW = -1, prefH = -1;
};

Text::Text() : cache_(std::make_unique<Cache>()) {
    SetColor({50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1});
}

// The copy gets an empty cache of its own and builds its layout and texture when first used.
Text::Text(const Text& o)
    : Graphic(o),
      text_(o.text_),
      font_(o.font_),
      fontSize_(o.fontSize_),
      fontStyle_(o.fontStyle_),
      alignment_(o.alignment_),
      richText_(o.richText_),
      bestFit_(o.bestFit_),
      bestFitMin_(o.bestFitMin_),
      bestFitMax_(o.bestFitMax_),
      alignByGeometry_(o.alignByGeometry_),
      hWrap_(o.hWrap_),
      vWrap_(o.vWrap_),
      lineSpacing_(o.lineSpacing_),
      ellipsis_(o.ellipsis_),
      cache_(std::make_unique<Cache>()) {}

// Defaulted here because unique_ptr needs the complete Cache type to delete it.
Text::~Text() = default;

void Text::Invalidate() {
    // Called by the setters whose value changes the layout. Both preferred sizes go back to -1, so
    // the next request measures again even if the key looks the same.
    cache_->valid = false;
    cache_->textureValid = false;
    cache_->prefW = cache_->prefH = -1;
    UIObject::MarkLayoutDirty();
}

void Text::SetText(std::string text) {
    // Setting the same text again keeps the finished layout and texture, so callers may do it in
    // each frame at little cost.
    if (text == text_) return;
    text_ = std::move(text);
    Invalidate();
}
void Text::SetFont(Font* font) {
    if (font != font_) {
        font_ = font;
        Invalidate();
    }
}
void Text::SetFontSize(int size) {
    if (size != fontSize_) {
        fontSize_ = size;
        Invalidate();
    }
}
void Text::SetFontStyle(FontStyle style) {
    if (style != fontStyle_) {
        fontStyle_ = style;
        Invalidate();
    }
}
void Text::SetAlignment(TextAnchor alignment) {
    alignment_ = alignment;
}
void Text::SetSupportRichText(bool on) {
    if (on != richText_) {
        richText_ = on;
        Invalidate();
    }
}
void Text::SetResizeTextForBestFit(bool on) {
    if (on != bestFit_) {
        bestFit_ = on;
        Invalidate();
    }
}
void Text::SetResizeTextMinSize(int size) {
    if (size != bestFitMin_) {
        bestFitMin_ = size;
        Invalidate();
    }
}
void Text::SetResizeTextMaxSize(int size) {
    if (size != bestFitMax_) {
        bestFitMax_ = size;
        Invalidate();
    }
}
void Text::SetAlignByGeometry(bool on) {
    // Read when Draw positions the finished block, so neither layout nor texture has to be
    // rebuilt.
    alignByGeometry_ = on;
}
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    if (mode != hWrap_) {
        hWrap_ = mode;
        Invalidate();
    }
}
void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    if (mode != vWrap_) {
        vWrap_ = mode;
        Invalidate();
    }
}
void Text::SetEllipsis(bool on) {
    if (on != ellipsis_) {
        ellipsis_ = on;
        Invalidate();
    }
}
void Text::SetLineSpacing(float spacing) {
    if (spacing != lineSpacing_) {
        lineSpacing_ = spacing;
        Invalidate();
    }
}
// Nothing to do here: Draw and PreferredHeight compare the current rectangle size with the one in
// their keys.
void Text::OnRectTransformDimensionsChange() {}

std::string Text::PlainText() const {
    if (!richText_) return text_;
    std::string out;
    // Runs the same parser as the layout, so byte offsets in the result match those in the
    // segments. Style, size and colour do not affect the text and are placeholders.
    for (auto& s : ParseRich(text_, true, false, false, 1, {})) out += s.text;
    return out;
}

namespace {
struct Fitted {
    Layout layout;
    int size = 0;
};

// Lays the text out at the given size or, with best fit, at the largest size tried between bestMin
// and bestMax that fits the rectangle. If none fits, the result is the layout at the lower limit,
// which may overflow.
Fitted Fit(Font& font, const std::string& text, bool rich, FontStyle style, int fontSize, Color color,
           bool bestFit, int bestMin, int bestMax, HorizontalWrapMode hWrap, float lineSpacing, Vec2 rectSize,
           float scale) {
    bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    // 0 tells DoLayout not to wrap; a rectangle of zero width therefore has the same effect.
    float maxW = hWrap == HorizontalWrapMode::Wrap ? rectSize.x * scale : 0;
    auto layoutAt = [&](int size) {
        auto spans = ParseRich(text, rich, bold, italic, static_cast<float>(fontSize), color);
        // The markup is parsed at the nominal size and scaled afterwards, so sized spans shrink in
        // proportion: with font size 20 and a trial size of 10, a span of size 40 is set at 20.
        float ratio = fontSize > 0 ? static_cast<float>(size) / fontSize : 1;
        return DoLayout(font, spans, scale, ratio, style, maxW, lineSpacing);
    };
    if (!bestFit) return {layoutAt(fontSize), fontSize};
    // Best fit prefers a smaller size to splitting a word.
    auto fits = [&](const Layout& l) {
        return !l.brokeWord && l.width <= rectSize.x * scale + 0.5f && l.height <= rectSize.y * scale + 0.5f;
    };
    // Keeps the limits usable: sizes start at 1, and a maximum below the minimum is raised to it.
    int lo = std::max(1, bestMin), hi = std::max(lo, bestMax);
    Layout best = layoutAt(hi);
    if (fits(best)) return {std::move(best), hi};
    int bestSize = lo;
    Layout bestLayout = layoutAt(lo);
    // Binary search between lo, which fits or is the lower limit, and hi, which did not fit. For
    // 10 to 20 with 14 as the largest fit, it tries 15, 12, 13 and 14 and stops at 14. It relies
    // on sizes above a failing one failing too.
    while (lo < hi - 1) {
        int mid = (lo + hi) / 2;
        Layout l = layoutAt(mid);
        if (fits(l)) {
            lo = mid;
            bestSize = mid;
            bestLayout = std::move(l);
        } else {
            hi = mid;
        }
    }
    return {std::move(bestLayout), bestSize};
}
}  // namespace

int Text::RenderedFontSize() {
    Font* font = font_ ? font_ : Resources::DefaultFont();
    if (!font) return fontSize_;
    // Runs Fit afresh instead of reading the cache, so the answer holds even before the first
    // Draw, at the cost of a full layout.
    Vec2 size = Transform().LocalRect().Size();
    return Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), bestFit_, bestFitMin_, bestFitMax_,
               hWrap_, lineSpacing_, size, UnitScale())
        .size;
}

Text::Placement Text::Place() {
    Placement p;
    Font* font = font_ ? font_ : Resources::DefaultFont();
    Rect rect = Transform().LocalRect();
    // Without a font or a running SDL_ttf nothing can be measured, and the default Placement is
    // returned.
    if (!font || !TTF_WasInit()) return p;
    const float scale = UnitScale();
    Fitted fitted = Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), bestFit_, bestFitMin_,
                        bestFitMax_, hWrap_, lineSpacing_, rect.Size(), scale);
    p.fontSize = fitted.size;
    const float w = fitted.layout.width / scale, h = fitted.layout.height / scale;
    // The anchors are numbered row by row from the upper left. Value 5 gives column 2 and row 1,
    // so x is the full spare width and y half the spare height; row 0 puts all the spare height
    // below the box.
    const int a = static_cast<int>(alignment_);
    const float column = static_cast<float>(a % 3), row = static_cast<float>(a / 3);   // 0 = left / upper
    p.box = {(rect.width - w) * column / 2, (rect.height - h) * (2 - row) / 2, w, h};  // from the lower-left
    p.fits = !fitted.layout.brokeWord && fitted.layout.width <= rect.width * scale + 0.5f &&
             fitted.layout.height <= rect.height * scale + 0.5f;
    if (!p.fits && ellipsis_ && vWrap_ == VerticalWrapMode::Truncate) {
        // Mirrors what Draw does with the ellipsis, so the box describes the shortened text. That
        // text counts as fitting, with cut set to tell it from a text that fitted whole.
        Truncate(fitted.layout, *font, rect.width * scale, rect.height * scale, true);
        p.fits = p.cut = true;
        p.box.width = fitted.layout.width / scale;
        p.box.height = fitted.layout.height / scale;
        p.box.x = (rect.width - p.box.width) * column / 2;
        p.box.y = (rect.height - p.box.height) * (2 - row) / 2;
    }
    return p;
}

float Text::PreferredWidth() const {
    Font* font = font_ ? font_ : Resources::DefaultFont();
    if (!font || !TTF_WasInit()) return 0;
    // Fields that cannot change an unwrapped width hold constants: best fit, wrap modes, rectangle
    // and colour. Resizing or recolouring the text thus keeps the stored value usable.
    Cache::Key k{text_,
                 font,
                 fontSize_,
                 static_cast<int>(fontStyle_),
                 richText_,
                 false,
                 0,
                 0,
                 1,
                 0,
                 lineSpacing_,
                 0,
                 0,
                 UnitScale(),
                 {}};
    if (cache_->prefW >= 0 && cache_->prefWKey == k) return cache_->prefW;
    float scale = UnitScale();
    auto f = Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), false, 0, 0,
                 HorizontalWrapMode::Overflow, lineSpacing_, {0, 0}, scale);
    cache_->prefWKey = k;
    cache_->prefW = f.layout.width / scale;
    return cache_->prefW;
}

float Text::PreferredHeight() const {
    Font* font = font_ ? font_ : Resources::DefaultFont();
    if (!font || !TTF_WasInit()) return 0;
    float width = Transform().LocalRect().width;
    // Unlike the key for the width, this one holds the wrap mode and the rectangle's width, since
    // both decide where lines break. The height of the rectangle and the colour do not matter and
    // stay at their defaults.
    Cache::Key k{text_,
                 font,
                 fontSize_,
                 static_cast<int>(fontStyle_),
                 richText_,
                 false,
                 0,
                 0,
                 static_cast<int>(hWrap_),
                 0,
                 lineSpacing_,
                 width,
                 0,
                 UnitScale(),
                 {}};
    if (cache_->prefH >= 0 && cache_->prefHKey == k) return cache_->prefH;
    float scale = UnitScale();
    auto f = Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), false, 0, 0, hWrap_,
                 lineSpacing_, {width, 0}, scale);
    cache_->prefHKey = k;
    cache_->prefH = f.layout.height / scale;
    return cache_->prefH;
}

std::vector<TextCaretInfo> Text::CaretPositions() {
    // Returns one entry for the start of each character in the tag-free text and one for its end,
    // so "ab" yields three. The layout is not truncated here, so characters on lines that Draw
    // drops get positions as well.
    std::vector<TextCaretInfo> out;
    Font* font = font_ ? font_ : Resources::DefaultFont();
    if (!font || !TTF_WasInit()) return out;
    float scale = UnitScale();
    Rect r = Transform().LocalRect();
    auto fitted = Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), bestFit_, bestFitMin_,
                      bestFitMax_, hWrap_, lineSpacing_, r.Size(), scale);
    const Layout& L = fitted.layout;
    // Block placement as in Draw (in units, y up, relative to the rect's lower-left).
    float blockW = L.width / scale, blockH = L.height / scale;
    int col = AnchorColumn(alignment_), row = AnchorRow(alignment_);
    // Distance from the rectangle's lower edge to the top of the block: the full height for upper
    // rows, half the spare height less for the middle, and the block's own height for lower rows.
    float top = row == 0 ? r.height : row == 1 ? r.height - (r.height - blockH) / 2 : blockH;
    float left = col == 0 ? 0 : col == 1 ? (r.width - blockW) / 2 : r.width - blockW;
    std::string plain = PlainText();
    // A column of 0, 1 or 2 moves a shorter line by none, half or all of the width it lacks
    // against the block.
    auto lineOffset = [&](int line) { return (L.width - L.lines[line].width) * col / 2.0f; };
    auto push = [&](size_t byte, float xPx, int line) {
        const Line& ln = L.lines[line];
        TextCaretInfo c;
        c.byteIndex = byte;
        c.line = line;
        c.height = ln.skip / scale;
        // The caret's origin is the bottom of its line; the scroll offset is applied with the same
        // signs as in Draw.
        c.position = {left + (lineOffset(line) + xPx) / scale - scroll_.x,
                      top - (ln.top + ln.ascent + ln.descent) / scale + scroll_.y};
        out.push_back(c);
    };
    // Bytes and segments both run forward, so one index is enough. lastX and lastLine remember the
    // last place, which serves bytes that belong to no segment, such as a line break or blanks
    // dropped at a wrap.
    size_t segIndex = 0;
    int lastLine = 0;
    float lastX = 0;
    for (size_t b = 0; b <= plain.size();) {
        // Find the segment holding byte b.
        while (segIndex < L.segs.size() && L.segs[segIndex].plainEnd <= b &&
               !(L.segs[segIndex].plainEnd == b && segIndex + 1 == L.segs.size())) {
            // Past a segment: its end is where the caret stands until the next one starts.
            lastX = L.segs[segIndex].x + L.segs[segIndex].width;
            lastLine = L.segs[segIndex].line;
            ++segIndex;
        }
        if (segIndex < L.segs.size() && b >= L.segs[segIndex].plainStart) {
            const Segment& s = L.segs[segIndex];
            int w = 0, h = 0;
            // The whole prefix is measured, not single characters, so kerning within the run is
            // included. At the start of a run it is empty and the caret stands at s.x.
            std::string prefix = s.text.substr(0, b - s.plainStart);
            if (s.face && !prefix.empty()) TTF_SizeUTF8(s.face, prefix.c_str(), &w, &h);
            lastLine = s.line;
            lastX = s.x + w;
        } else if (b > 0 && b <= plain.size() && plain[b - 1] == '\n') {
            lastLine = std::min<int>(lastLine + 1, static_cast<int>(L.lines.size()) - 1);
            lastX = 0;
        }
        push(b, lastX, lastLine);
        if (b == plain.size()) break;
        size_t next = b;
        DecodeUtf8(plain, next);
        b = next;
    }
    return out;
}

void Text::Draw(RenderContext& context, const Affine2D& localToPixels) {
    Font* font = font_ ? font_ : Resources::DefaultFont();
    // Draws in three stages: a layout when the key has changed, a texture when that is stale, then
    // placement of the finished block, which runs on each call.
    if (!font || text_.empty()) return;
    float scale = context.Scale();
    Rect r = Transform().LocalRect();
    Cache::Key k{text_,
                 font,
                 fontSize_,
                 static_cast<int>(fontStyle_),
                 richText_,
                 bestFit_,
                 bestFitMin_,
                 bestFitMax_,
                 static_cast<int>(hWrap_),
                 static_cast<int>(vWrap_),
                 lineSpacing_,
                 r.width,
                 r.height,
                 scale,
                 GetColor(),
                 ellipsis_};
    Cache& c = *cache_;
    if (!c.valid || !(c.key == k)) {
        auto fitted = Fit(*font, text_, richText_, fontStyle_, fontSize_, GetColor(), bestFit_, bestFitMin_,
                          bestFitMax_, hWrap_, lineSpacing_, r.Size(), scale);
        c.layout = std::move(fitted.layout);
        c.renderedSize = fitted.size;
        // Lines below the rectangle are dropped when truncating (the first line always stays).
        if (vWrap_ == VerticalWrapMode::Truncate)
            Truncate(c.layout, *font, r.width * scale, r.height * scale, ellipsis_);
        c.key = k;
        c.valid = true;
        c.textureValid = false;
    }
    const Layout& L = c.layout;
    // Also ends here for text of blanks alone, since blanks do not count towards the line width.
    if (L.width <= 0 || L.height <= 0) return;
    // The texture can be lost while the layout is still good; in that case just the rasterizing is
    // repeated.
    if (!c.textureValid || !c.texture.Valid()) {
        // Rounds up and adds a border of one pixel on each side. The + 1 on the run positions and
        // the 1 / scale in the placement below belong to it and must change with it.
        int w = static_cast<int>(std::ceil(L.width)) + 2;
        int h = static_cast<int>(std::ceil(L.height)) + 2;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) return;
        // Starts fully transparent, which BlendOver needs to keep the glyph colours unmixed.
        SDL_FillRect(surface, nullptr, 0);
        SDL_LockSurface(surface);
        int col = AnchorColumn(alignment_);
        for (const Segment& s : L.segs) {
            if (!s.face || s.text.find_first_not_of(' ') == std::string::npos) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(s.face, s.text.c_str(), s.color);
            if (!glyphs) continue;
            const Line& ln = L.lines[s.line];
            float lineX = (L.width - ln.width) * col / 2.0f;
            // Runs share the line's baseline: with a line ascent of 20, a run with ascent 12
            // starts 8 pixels lower. Blending instead of copying keeps glyphs intact where runs
            // overlap.
            BlendOver(glyphs, surface, static_cast<int>(std::lround(lineX + s.x)) + 1,
                      static_cast<int>(std::lround(ln.top + ln.ascent - s.ascent)) + 1);
            SDL_FreeSurface(glyphs);
        }
        SDL_UnlockSurface(surface);
        c.texture = Texture::FromSurface(surface);
        SDL_FreeSurface(surface);
        c.textureValid = true;
        ++RenderContext::TextRasterizationCount();
        ++context.FrameStats().textRasterizations;
    }
    SDL_Texture* tex = c.texture.Get();
    if (!tex) return;
    // Block position in the rect (units, y up); alignByGeometry uses the ink box of the glyphs.
    float blockW = L.width / scale, blockH = L.height / scale;
    // By default the box to align is the whole block; the branch below narrows it to the glyphs.
    float inkTop = 0, inkBottom = L.height, inkLeft = 0, inkRight = L.width;
    if (alignByGeometry_ && !L.lines.empty()) {
        float t = 1e9f, b = -1e9f, l = 1e9f, rr = -1e9f;
        int col = AnchorColumn(alignment_);
        for (const Line& ln : L.lines) {
            if (ln.inkTop > ln.inkBottom) continue;
            float lineX = (L.width - ln.width) * col / 2.0f;
            t = std::min(t, ln.inkTop);
            b = std::max(b, ln.inkBottom);
            l = std::min(l, lineX + ln.inkLeft);
            rr = std::max(rr, lineX + ln.inkRight);
        }
        // False when no line has ink, in which case the whole block is kept.
        if (t < b) {
            inkTop = t;
            inkBottom = b;
            inkLeft = l;
            inkRight = rr;
        }
    }
    float alignedH = (inkBottom - inkTop) / scale, alignedW = (inkRight - inkLeft) / scale;
    int col = AnchorColumn(alignment_), row = AnchorRow(alignment_);
    // Aligns the ink box, then the texture is shifted so that the ink lands there. With scale 1,
    // ink from 4 to 14 and a 30-unit rectangle aligned to the middle, boxTop is 10 below the upper
    // edge and the texture starts 5 above boxTop.
    float boxTop = row == 0   ? r.YMax()
                   : row == 1 ? r.YMax() - (r.height - alignedH) / 2
                              : r.YMin() + alignedH;
    float boxLeft = col == 0   ? r.XMin()
                    : col == 1 ? r.XMin() + (r.width - alignedW) / 2
                               : r.XMax() - alignedW;
    // The texture's top-left in units (1 pixel border around the block).
    float texLeft = boxLeft - inkLeft / scale - 1 / scale - scroll_.x;
    float texTop = boxTop + inkTop / scale + 1 / scale + scroll_.y;
    (void)blockW;
    (void)blockH;
    float tw = c.texture.Width() / scale, th = c.texture.Height() / scale;
    // Order: lower left, upper left, upper right, lower right, as seen in the local y-up space.
    Vec2 corners[4] = {localToPixels.Apply({texLeft, texTop - th}), localToPixels.Apply({texLeft, texTop}),
                       localToPixels.Apply({texLeft + tw, texTop}),
                       localToPixels.Apply({texLeft + tw, texTop - th})};
    if (localToPixels.IsAxisAligned() && std::abs(std::abs(localToPixels.a) - scale) < 1e-3f) {
        // Snap to whole pixels so glyphs stay crisp.
        float dx = std::round(corners[1].x) - corners[1].x, dy = std::round(corners[1].y) - corners[1].y;
        for (auto& p : corners) p = {p.x + dx, p.y + dy};
    }
    // The text colour is already in the texture's pixels, so the cross-fade colour alone is
    // applied here and a fade needs no new texture.
    Color tint = CrossFadeColor();
    // Scrolling can push the block out of the rectangle, so it is clipped then. Without a scroll
    // offset, overflowing text may show outside. Nothing returns between push and pop, which keeps
    // the clip stack balanced.
    bool clip = scroll_.x != 0 || scroll_.y != 0;
    if (clip) context.PushClip(Transform().WorldRect());
    if (RenderContext::IsUpright(localToPixels) && std::abs(localToPixels.a - scale) < 1e-3f) {
        // Unscaled and upright: a plain copy of the rendered block.
        context.CopyTexture(tex, Rect::FromMinMax(corners[1], corners[3]), tint);
    } else {
        context.DrawQuad(tex, corners, {tint.r, tint.g, tint.b, tint.a * 1.0f});
    }
    if (clip) context.PopClip();
}

void Text::SetScrollOffset(Vec2 offset) {
    // In UI units: positive x moves the text left and positive y moves it up. Draw and
    // CaretPositions apply it after layout, so no rebuild is needed.
    scroll_ = offset;
}

}  // namespace steplog
