#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

using test_support::Box;

// Counts pixels of the frame close to a colour inside a world rectangle.
int CountColor(const PixelImage& img, Rect world, float screenHeight, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    // The rectangle's top edge gives the first row: for y = 300, height 60 and a screen of 400,
    // rows 40 to 99 are read.
    for (int y = static_cast<int>(screenHeight - world.YMax());
         y < static_cast<int>(screenHeight - world.YMin()); ++y)
        for (int x = static_cast<int>(world.XMin()); x < static_cast<int>(world.XMax()); ++x) {
            const uint8_t* p = img.Pixel(x, y);
            // The bytes are promoted to int before subtracting, so a negative difference is fine.
            // Blended edge pixels further than the tolerance from the colour are not counted.
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++n;
        }
    return n;
}

class TextTest : public ::testing::Test {
protected:
    Harness h{400, 400};
    // Each call adds another object under the root, and it keeps being drawn and rasterised until
    // destroyed.
    Text& Label(Rect r, std::string text, int size = 20) {
        UIObject& o = Box(h.Root(), "label", r);
        auto& t = o.AddComponent<Text>();
        t.SetFont(Resources::LoadFont("Fonts/Eurostile"));
        t.SetFontSize(size);
        t.SetText(std::move(text));
        return t;
    }
};

TEST_F(TextTest, FontsResolveAndSymbolsHaveGlyphs) {
    Font* regular = Resources::LoadFont("Fonts/Eurostile");
    Font* bold = Resources::LoadFont("Fonts/EurostileBold");
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(Resources::DefaultFont(), nullptr);
    LogCapture log;
    EXPECT_EQ(Resources::LoadFont("Fonts/NoSuchFont"), nullptr);
    // Null alone would not show that the failure is reported; the name must appear in an error.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchFont"));
    for (uint32_t cp : {0x2605u, 0x2611u, 0x25A6u, 0x25C0u, 0x25B6u, 0x2197u, 0x2198u, 0x21D2u, 0x2192u}) {
        EXPECT_TRUE(regular->HasGlyph(cp)) << std::hex << cp;
        EXPECT_TRUE(bold->HasGlyph(cp)) << std::hex << cp;
    }
}

// The ink of one character drawn alone in a 40 x 40 box, as grey levels.
std::vector<uint8_t> InkOf(Harness& h, Text& t, const std::string& character) {
    // The text must be set and a frame run before the capture, or the picture shows the previous
    // character. Anything else drawn in the same box would be read as ink as well.
    t.SetText(character);
    h.Frames(1);
    PixelImage frame = h.Capture();
    Rect r = t.Transform().WorldRect();
    std::vector<uint8_t> ink;
    for (int y = 400 - static_cast<int>(r.YMax()); y < 400 - static_cast<int>(r.YMin()); ++y)
        for (int x = static_cast<int>(r.XMin()); x < static_cast<int>(r.XMax()); ++x)
            ink.push_back(frame.Pixel(x, y)[1]);
    return ink;
}

TEST_F(TextTest, TitlesInHangulKanjiAndSymbolsRenderWithoutBoxes) {
    // A character no face has is drawn as the primary face's box; none of the title's may be.
    const std::string title = "상남자 恋愛 ♪ ★";
    for (const char* family : {"Fonts/Eurostile", "Fonts/EurostileBold"}) {
        Font* font = Resources::LoadFont(family);
        ASSERT_NE(font, nullptr);
        Text& t = Label({10, 10, 40, 40}, "", 24);
        t.SetFont(font);
        t.SetColor(Color::White());
        // A private-use code point, taken as one that no face has, so its ink is the box the
        // title's characters are compared with.
        std::vector<uint8_t> box = InkOf(h, t, "\U0010FFFD");
        for (size_t i = 0; i < title.size();) {
            size_t start = i;
            // Steps over the lead byte, then over continuation bytes, which have the form
            // 10xxxxxx. A Hangul syllable is thus taken as one piece of three bytes.
            do ++i;
            while (i < title.size() && (static_cast<unsigned char>(title[i]) & 0xC0) == 0x80);
            std::string ch = title.substr(start, i - start);
            if (ch == " ") continue;
            // Decodes UTF-8: the mask keeps the lead byte's payload bits, 0x0F for three bytes.
            // The star E2 98 85 gives 2, then 0x98, then 0x2605.
            uint32_t cp =
                static_cast<unsigned char>(ch[0]) & (ch.size() == 1 ? 0x7F : 0x3F >> (ch.size() - 1));
            for (size_t k = 1; k < ch.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
            EXPECT_TRUE(font->HasGlyph(cp, 24)) << family << " " << ch;
            // HasGlyph is only the font's answer; comparing the ink shows that the drawing finds
            // the glyph as well.
            EXPECT_NE(InkOf(h, t, ch), box) << family << " draws a box for " << ch;
        }
        // Without this the first family's last character would stay in the same box and mix with
        // the ink of the second family.
        t.Object().Destroy();
    }
    // A script none of the listed faces covers (Khmer, in fonts-noto-core) comes from the system's font
    // configuration, asked once for the code point.
    Font* regular = Resources::LoadFont("Fonts/Eurostile");
    // Skipped on a machine where no installed font covers the character.
    if (SystemFontFor(0x1780, false)) {
        // Read after the call above, which may itself look up the font. From here neither the
        // default size nor size 40 may cause another lookup.
        uint64_t lookups = SystemFontLookups();
        EXPECT_TRUE(regular->HasGlyph(0x1780));
        EXPECT_TRUE(regular->HasGlyph(0x1780, 40));
        EXPECT_EQ(SystemFontLookups(), lookups);
    }
    // Drawn as one text, every character on one line with its own ink.
    Text& whole = Label({10, 100, 380, 40}, title, 24);
    h.Frames(1);
    EXPECT_EQ(whole.CaretPositions().back().line, 0);
}

TEST_F(TextTest, RichTextColoursAndTagsAreNotShown) {
    Text& t = Label({10, 300, 380, 60},
                    "<color=red>RED</color> <b>bold</b> <size=30>big</size> <color=#0000FFFF>b</color>");
    // Untagged words are black, so they add nothing to the red and blue counts.
    t.SetColor({0, 0, 0, 1});
    EXPECT_EQ(t.PlainText(), "RED bold big b");
    h.Frames(1);
    PixelImage img = h.Capture();
    EXPECT_GT(CountColor(img, {10, 300, 380, 60}, 400, 255, 0, 0), 20);
    EXPECT_GT(CountColor(img, {10, 300, 380, 60}, 400, 0, 0, 255), 5);
    t.SetSupportRichText(false);
    // With rich text off the tags are ordinary characters and stay in the plain text.
    EXPECT_EQ(t.PlainText(), t.GetText());
}

TEST_F(TextTest, BestFitShrinksButNeverGrows) {
    Text& t = Label({10, 10, 100, 30}, "a rather long caption that cannot fit", 24);
    t.SetResizeTextForBestFit(true);
    t.SetResizeTextMinSize(1);
    t.SetResizeTextMaxSize(24);
    h.Frames(1);
    int shrunk = t.RenderedFontSize();
    EXPECT_LT(shrunk, 24);
    EXPECT_GE(shrunk, 1);
    t.SetText("ok");
    // The size is right straight after SetText, without a frame. The short text would fit at a
    // larger size, but 24 is the maximum, and the earlier shrinking must not stick.
    EXPECT_EQ(t.RenderedFontSize(), 24);
}

// A text that does not fit at its smallest size: with an ellipsis it is cut to its box and says so;
// without, it is drawn over its box's edge (and the layout check reports it).
TEST_F(TextTest, ACutTextEndsInAnEllipsisInsideItsBox) {
    const struct {
        const char* text;
        float height;  // one line, or two
        bool ellipsis;
        bool fits, cut;
    } cases[] = {
        {"Unbelievably Long Song Title That Goes On", 24, true, true, true},
        {"Unbelievably Long Song Title That Goes On", 24, false, false, false},
        {"Unbelievably Long Song Title That Goes On And On", 44, true, true, true},  // two lines, then cut
        {"\ub108\uc5d0\uac8c \ub2ff\uae30\ub97c \ubc14\ub77c\ub294 \uc544\uc8fc \uae34 \ub178\ub798", 24,
         true, true, true},  // Hangul from the fallback face
        {"Short", 24, true, true, false},
    };
    for (const auto& c : cases) {
        Text& t = Label({10, 10, 120, c.height}, c.text, 16);
        t.SetResizeTextForBestFit(true);
        t.SetResizeTextMinSize(14);
        t.SetResizeTextMaxSize(16);
        t.SetEllipsis(c.ellipsis);
        h.Frames(1);
        Text::Placement placed = t.Place();
        EXPECT_EQ(placed.fits, c.fits) << c.text;
        EXPECT_EQ(placed.cut, c.cut) << c.text;
        if (c.fits) {
            EXPECT_LE(placed.box.width, 120.5f) << c.text;
            EXPECT_LE(placed.box.height, c.height + 0.5f) << c.text;
        }
        t.Object().Destroy();
    }
}

TEST_F(TextTest, WrappingGrowsThePreferredHeight) {
    Text& t = Label({10, 10, 100, 200}, "one two three four five six seven", 16);
    // The box is wide enough not to wrap, which gives the height of a single line to compare with.
    float oneLine = Label({10, 10, 1000, 200}, "one", 16).PreferredHeight();
    h.Frames(1);
    EXPECT_GT(t.PreferredHeight(), 3 * oneLine);
    // The preferred width is that of the unwrapped text, so it exceeds the box even though the
    // text is wrapped to fit.
    EXPECT_GT(t.PreferredWidth(), 100);
}

TEST_F(TextTest, AWordLongerThanTheLineBreaksBetweenCharacters) {
    Text& t = Label({10, 10, 60, 200}, "Supercalifragilistic", 16);
    Text& one = Label({10, 10, 1000, 200}, "S", 16);
    h.Frames(1);
    EXPECT_GT(t.PreferredHeight(), 2 * one.PreferredHeight());
    // Caret positions still cover every character, in order.
    auto carets = t.CaretPositions();
    // One caret before each character and one after the last: 20 letters give 21. Comparing with
    // the byte length works because the word is ASCII.
    ASSERT_EQ(carets.size(), t.GetText().size() + 1);
    EXPECT_GT(carets.back().line, 0);
}

TEST_F(TextTest, UnchangedTextIsNotRasterisedAgain) {
    Text& t = Label({10, 10, 200, 40}, "steady", 16);
    h.Frames(1);
    // The counter is not reset for a test, so it is compared with its value after the first frame,
    // when the label has already been rasterised once.
    uint64_t before = RenderContext::TextRasterizationCount();
    h.Frames(5);
    EXPECT_EQ(RenderContext::TextRasterizationCount(), before);
    // Moving it does not re-render either; changing the text does.
    t.Transform().SetAnchoredPosition({50, 50});
    h.Frames(2);
    EXPECT_EQ(RenderContext::TextRasterizationCount(), before);
    t.SetText("changed");
    h.Frames(2);
    // Exactly one more, although two frames ran after the change.
    EXPECT_EQ(RenderContext::TextRasterizationCount(), before + 1);
}

}  // namespace
}  // namespace steplog
