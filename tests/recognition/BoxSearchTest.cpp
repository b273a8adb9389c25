#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "recognition/AndroidOCR.h"
#include "recognition/TextureTools.h"

namespace steplog {
namespace {

constexpr int kW = 14, kH = 24, kAdvance = 18, kPitch = 44, kRight = 160;
constexpr int kLinePositions[8] = {4, 3, 3, 3, 3, 4, 8, 7};

void FillRect(Picture& p, int x, int y, int w, int h, uint8_t v) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) p.SetPixel32(i, j, {v, v, v, 255});
}

// A prepared strip with white blocks standing in for digits, right-aligned in eight lines; line i
// holds digits[i] blocks.
Picture Strip(const std::array<int, 8>& digits) {
    Picture p(171, 400, {0, 0, 0, 255});
    for (int line = 0; line < 8; ++line) {
        const int y = 360 - kH - line * kPitch;
        for (int d = 0; d < digits[static_cast<size_t>(line)]; ++d)
            FillRect(p, kRight - kW - d * kAdvance, y, kW, kH, 255);
    }
    return p;
}

// The same with left-aligned lines: line i holds blocks at positions spans[i].first up to
// spans[i].second - 1 (the positions before the first stand for padding zeros too dim to find).
// With a drift, each line above the score moves that many pixels further right, as perspective
// can turn the column while the lines stay level.
constexpr int kLeft = 20;
Picture LeftStrip(const std::array<std::pair<int, int>, 8>& spans, int drift = 0) {
    Picture p(171, 400, {0, 0, 0, 255});
    for (int line = 0; line < 8; ++line) {
        const int y = 360 - kH - line * kPitch;
        const auto [from, to] = spans[static_cast<size_t>(line)];
        for (int d = from; d < to; ++d)
            FillRect(p, kLeft + d * kAdvance + drift * (6 - line), y, kW, kH, 255);
    }
    return p;
}

TEST(BoxSearch, MaxLettersForWord) {
    const int expected[] = {4, 3, 3, 3, 3, 4, 8, 7, 3, 3};
    for (int i = -1; i < 10; ++i) EXPECT_EQ(AndroidOCR::MaxLettersForWord(i), i < 0 ? 3 : expected[i]) << i;
}

TEST(BoxSearch, FindsOneBoxPerBlockAndGroupsLines) {
    Picture p = Strip({4, 3, 3, 3, 3, 4, 6, 7});
    LogCapture log;
    const Words words = AndroidOCR::FindWordsByBlobsSearch(p, false);
    ASSERT_EQ(words.size(), 8u);
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(words[static_cast<size_t>(line)].size(),
                  static_cast<size_t>(line == 6 ? 6 : kLinePositions[line]))
            << line;
    // Highest line first, each line left to right.
    EXPECT_GT(words[0][0].Y, words[1][0].Y);
    EXPECT_LT(words[0][0].X, words[0][1].X);
    EXPECT_NEAR(words[0].back().X + words[0].back().Width, kRight, 2);
}

TEST(BoxSearch, OutlineOfAHoleInsideADigitIsDropped) {
    Picture p(171, 400, {0, 0, 0, 255});
    for (int d = 0; d < 3; ++d) {
        FillRect(p, 20 + d * 30, 200, 24, 44, 255);
        FillRect(p, 26 + d * 30, 209, 12, 26, 0);  // the hole's outline alone would pass the size filter
    }
    const Words words = AndroidOCR::FindWordsByBlobsSearch(p, false);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].size(), 3u);
    EXPECT_GE(words[0][0].Width, 24);
}

TEST(BoxSearch, EmptyPictureGivesNoWords) {
    Picture p(171, 400, {0, 0, 0, 255});
    LogCapture log;
    EXPECT_TRUE(AndroidOCR::FindWordsByBlobsSearch(p, false).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Too small number of rects"));
}

TEST(BoxSearch, SizeDeviationsAreRemoved) {
    std::vector<CharBox> rects{
        {0, 0, 14, 24}, {20, 0, 14, 24}, {40, 0, 3, 24}, {60, 0, 14, 30}, {80, 0, 14, 24}};
    AndroidOCR::RemoveSignificantSizeDeviations(rects);
    ASSERT_EQ(rects.size(), 3u);  // the 3-wide "1" (< 0.25 of 14) and the 30-high box go
    for (const CharBox& r : rects) EXPECT_EQ(r.Height, 24);
}

TEST(BoxSearch, LoneBoxesAreRemoved) {
    const struct {
        std::vector<CharBox> rects;
        size_t kept;
        const char* why;
    } cases[] = {
        {{{10, 100, 14, 24}}, 0, "a line with a single character"},
        {{{10, 100, 14, 24}, {48, 100, 14, 24}}, 0, "gap of 24, the digit height"},
        {{{10, 100, 14, 24}, {47, 100, 14, 24}}, 2, "gap of 23"},
        {{{10, 100, 14, 24}, {28, 100, 14, 24}, {10, 40, 14, 24}}, 2, "the lone box of the lower line"},
    };
    for (const auto& c : cases) {
        std::vector<CharBox> rects = c.rects;
        AndroidOCR::RemoveLoneRects(rects);
        EXPECT_EQ(rects.size(), c.kept) << c.why;
    }
    // Reading order: the higher line first, each left to right.
    std::vector<CharBox> rects{{30, 10, 14, 24}, {10, 10, 14, 24}, {30, 60, 14, 24}, {10, 60, 14, 24}};
    AndroidOCR::RemoveLoneRects(rects);
    EXPECT_EQ(rects,
              (std::vector<CharBox>{{10, 60, 14, 24}, {30, 60, 14, 24}, {10, 10, 14, 24}, {30, 10, 14, 24}}));
    const Words words = AndroidOCR::GroupRectsToWords(rects);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].size(), 2u);
}

TEST(BoxSearch, GridAddsTheSingleDigitLineBack) {
    Picture p = Strip({4, 3, 3, 1, 3, 4, 6, 7});  // bads: one digit, which has no neighbour
    LogCapture log;
    Words words = AndroidOCR::FindWordsByBlobsSearch(p, false);
    ASSERT_EQ(words.size(), 7u);
    AndroidOCR::FindExtraWordsInGrid(words, p);
    ASSERT_EQ(words.size(), 8u);
    ASSERT_EQ(words[3].size(), 1u);
    EXPECT_NEAR(words[3][0].X, kRight - kW, 3);
    EXPECT_NEAR(words[3][0].Y, 360 - kH - 3 * kPitch, 3);
    EXPECT_EQ(words[4].size(), 3u);  // the later lines moved down
    // The added box is outlined in red.
    EXPECT_EQ(p.GetPixel32(words[3][0].X - 1, words[3][0].Y - 1), (Rgba8{255, 0, 0, 255}));
}

TEST(BoxSearch, GridTakesPitchAndDriftFromTheLinesWhenOnlyOneLineReachesTheBorder) {
    // Left-aligned with dim padding zeros: only the score starts in the border column, and one
    // line shows a single digit, which the lone-box filter drops. With a drift the column leans
    // right by 2 pixels a line upward while the lines stay level: the lines' slope says no drift,
    // and a grid without any would place the top digit's box half a digit too far left.
    const struct {
        std::array<std::pair<int, int>, 8> spans;
        int drift, lone, position;
        const char* why;
    } cases[] = {
        {{{{1, 4}, {1, 3}, {1, 3}, {2, 3}, {1, 3}, {1, 4}, {0, 6}, {2, 7}}},
         0,
         3,
         2,
         "bads \"002\", level column"},
        {{{{3, 4}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {0, 6}, {2, 7}}},
         2,
         0,
         3,
         "perfects \"0003\", leaning column"},
    };
    for (const auto& c : cases) {
        Picture p = LeftStrip(c.spans, c.drift);
        LogCapture log;
        Words words = AndroidOCR::FindWordsByBlobsSearch(p, false);
        ASSERT_EQ(words.size(), 7u) << c.why;
        AndroidOCR::FindExtraWordsInGrid(words, p);
        ASSERT_EQ(words.size(), 8u) << c.why;
        for (int line = 0; line < 8; ++line) {
            const auto [from, to] = c.spans[static_cast<size_t>(line)];
            EXPECT_EQ(words[static_cast<size_t>(line)].size(), static_cast<size_t>(to - from))
                << c.why << ", line " << line;
        }
        const CharBox& added = words[static_cast<size_t>(c.lone)][0];
        EXPECT_NEAR(added.X, kLeft + c.position * kAdvance + c.drift * (6 - c.lone), 3) << c.why;
        EXPECT_NEAR(added.Y, 360 - kH - c.lone * kPitch, 3) << c.why;
        EXPECT_TRUE(log.Contains("pitch")) << c.why;
    }
}

TEST(BoxSearch, BoxesSharingMostOfTheirAreaBecomeOne) {
    const struct {
        std::vector<CharBox> rects;
        std::vector<CharBox> merged;
        const char* why;
    } cases[] = {
        {{{123, 284, 13, 20}, {123, 281, 14, 20}}, {{123, 281, 14, 23}}, "an outline broken into two pieces"},
        {{{50, 100, 14, 24}, {50, 100, 14, 24}}, {{50, 100, 14, 24}}, "the same outline twice"},
        {{{50, 100, 14, 24}, {62, 100, 14, 24}},
         {{50, 100, 14, 24}, {62, 100, 14, 24}},
         "neighbours touching"},
        {{{50, 100, 14, 24}, {58, 100, 14, 24}},
         {{50, 100, 14, 24}, {58, 100, 14, 24}},
         "less than half shared"},
        {{{50, 100, 14, 24}, {52, 101, 14, 24}, {51, 99, 14, 24}}, {{50, 99, 16, 26}}, "three pieces"},
    };
    for (const auto& c : cases) {
        std::vector<CharBox> rects = c.rects;
        BoxSearchStage::MergeOverlappingRects(rects);
        EXPECT_EQ(rects, c.merged) << c.why;
    }
}

TEST(BoxSearch, GridLeavesWordsAsTheyStandWhenItCannotBeFitted) {
    const struct {
        Words words;
        const char* why;
    } cases[] = {
        {{}, "no words"},
        {{{{10, 100, 14, 24}}}, "a single box: no spacer pair"},
        {{{{10, 100, 14, 24}, {30, 100, 14, 24}, {50, 100, 14, 24}}}, "one line: no row pitch"},
        {{{{10, 100, 14, 24}, {60, 100, 14, 24}}, {{10, 40, 14, 24}, {60, 40, 14, 24}}},
         "gaps too wide for spacers"},
        {{{{0, 0, 0, 0}, {0, 0, 0, 0}}}, "boxes without size"},
        {{{{20, 300, 8, 24}, {34, 300, 14, 24}, {52, 300, 14, 24}},
          {{20, 256, 8, 24}, {34, 256, 14, 24}, {52, 256, 14, 24}},
          {{20, 212, 8, 24}, {34, 212, 14, 24}, {52, 212, 14, 24}}},
         "left-aligned, a border column of narrow characters only: empty once they are dropped"},
    };
    for (const auto& c : cases) {
        // All white: wherever a grid were placed, its positions would be bright enough to add.
        Picture p(171, 400, {255, 255, 255, 255});
        Words words = c.words;
        LogCapture log;
        AndroidOCR::FindExtraWordsInGrid(words, p);
        EXPECT_EQ(words, c.words) << c.why;
    }
}

TEST(BoxSearch, SecondReadingTakesANarrowBorderColumnAsOneLine) {
    // The empty-column case above: the second reading's grid takes the pitch from the lines and
    // fills the white picture's free positions instead of leaving the lines as found.
    const Words found{{{20, 300, 8, 24}, {34, 300, 14, 24}, {52, 300, 14, 24}},
                      {{20, 256, 8, 24}, {34, 256, 14, 24}, {52, 256, 14, 24}},
                      {{20, 212, 8, 24}, {34, 212, 14, 24}, {52, 212, 14, 24}}};
    Picture p(171, 400, {255, 255, 255, 255});
    Words words = found;
    LogCapture log;
    GridFillStage::Fill(words, p, true);
    EXPECT_GT(words.size(), found.size());
    EXPECT_TRUE(log.Contains("pitch"));
}

TEST(BoxSearch, WideBoxesAreCutIntoCharacters) {
    const std::vector<CharBox> line{
        {10, 100, 14, 24}, {28, 100, 14, 24}, {46, 100, 14, 24}, {64, 100, 14, 24}};
    const struct {
        CharBox wide;
        std::vector<CharBox> cut;
        const char* why;
    } cases[] = {
        {{82, 100, 29, 24}, {{82, 100, 14, 24}, {96, 100, 15, 24}}, "two touching digits"},
        {{82, 100, 43, 24}, {{82, 100, 14, 24}, {96, 100, 14, 24}, {110, 100, 15, 24}}, "three"},
        {{82, 100, 21, 24}, {{82, 100, 21, 24}}, "one and a half: left alone"},
        {{82, 100, 29, 12}, {{82, 100, 29, 12}}, "not a character's height: left alone"},
    };
    for (const auto& c : cases) {
        std::vector<CharBox> rects = line;
        rects.push_back(c.wide);
        BoxSearchStage::SplitWideRects(rects);
        std::vector<CharBox> expected = line;
        expected.insert(expected.end(), c.cut.begin(), c.cut.end());
        EXPECT_EQ(rects, expected) << c.why;
    }
}

TEST(BoxSearch, SecondReadingKeepsSaturatedDigitsTheFirstCutOffBlackens) {
    // A saturated blue block (gray 118, under the cut-off at 140) on a dark background.
    Picture strip(60, 80, {20, 20, 24, 255});
    for (int y = 30; y < 54; ++y)
        for (int x = 20; x < 34; ++x) strip.SetPixel32(x, y, {40, 60, 255, 255});
    Picture first = strip;
    TextureTools::SmoothBrightnessCutoff(first, 140);
    EXPECT_EQ(first.GetPixel32(26, 40).r, 0);
    Picture second = strip;
    PrepareStage::StretchLargestChannel(second);
    EXPECT_EQ(second.GetPixel32(26, 40).r, 255);
    EXPECT_EQ(second.GetPixel32(5, 5).r, 0);
}

TEST(BoxSearch, PiecesOfACharacterSplitAcrossItsHeightAreJoined) {
    // A line of whole characters with a gap where a thin "1" broke into its flag and its foot.
    const std::vector<CharBox> line{
        {100, 100, 14, 24}, {136, 100, 14, 24}, {154, 100, 14, 24}, {100, 144, 14, 24}, {118, 144, 14, 24}};
    const struct {
        std::vector<CharBox> pieces;
        std::vector<CharBox> added;
        const char* why;
    } cases[] = {
        {{{121, 100, 8, 9}, {119, 111, 11, 13}}, {{119, 100, 11, 24}}, "flag and foot of a 1 in the gap"},
        {{{180, 60, 3, 10}, {180, 75, 3, 10}, {180, 90, 3, 10}}, {}, "a frame's dashes beside no line"},
        {{{102, 100, 8, 9}, {102, 112, 8, 9}}, {}, "pieces of a whole character's hole"},
        {{{121, 100, 8, 6}}, {}, "a lone piece"},
    };
    for (const auto& c : cases) {
        std::vector<CharBox> rects = line;
        BoxSearchStage::JoinSplitPieces(rects, c.pieces);
        std::vector<CharBox> expected = line;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(rects, expected) << c.why;
    }
}

TEST(BoxSearch, SecondReadingKeepsLoneCharactersAtTheColumnsEdge) {
    // Goods, bads and misses show one digit each: their padding zeros are too dim to be found.
    Picture p = Strip({4, 3, 1, 1, 1, 4, 6, 7});
    LogCapture log;
    EXPECT_EQ(AndroidOCR::FindWordsByBlobsSearch(p, false).size(), 5u);
    const Words words = BoxSearchStage::Search(p, BoxSearchStage::Wide());
    ASSERT_EQ(words.size(), 8u);
    for (size_t line : {2u, 3u, 4u}) EXPECT_EQ(words[line].size(), 1u) << line;
    // A lone box away from the edge (a label's letter) is not a line.
    Picture q = Strip({4, 3, 3, 3, 3, 4, 6, 7});
    FillRect(q, 20, 360 - kH - 2 * kPitch - 22, kW, kH, 255);  // between lines 2 and 3, far left
    EXPECT_EQ(BoxSearchStage::Search(q, BoxSearchStage::Wide()).size(), 8u);
}

TEST(BoxSearch, LinesAreMendedToTheColumn) {
    // Right-aligned lines of whole blocks; each case takes a box out of (or adds one to) line 1
    // of the words the search found, while the picture still holds every block.
    const std::array<int, 8> digits{4, 3, 3, 3, 3, 4, 6, 7};
    Picture p = Strip(digits);
    const Words all = AndroidOCR::FindWordsByBlobsSearch(p, false);
    ASSERT_EQ(all.size(), 8u);
    const struct {
        int remove;  // index of the box taken out of line 1, -1 for none
        bool addPastEdge;
        const char* why;
    } cases[] = {
        {1, false, "a character lost inside the line"},
        {2, false, "the character at the aligned edge lost"},
        {0, false, "a character with light beside a short line"},
        {-1, true, "a mark past the edge"},
    };
    for (const auto& c : cases) {
        Words words = all;
        Word& line = words[1];
        if (c.remove >= 0) line.erase(line.begin() + c.remove);
        if (c.addPastEdge) line.push_back({kRight - kW + kAdvance, line.back().Y, kW, kH});
        Reading before;
        ChecksStage::MarkColumnFaults(words, p, before);
        EXPECT_TRUE(before.doubtful[1]) << c.why;
        LogCapture log;
        ColumnMendStage::AlignToColumn(words, p);
        EXPECT_EQ(words[1], all[1]) << c.why;
        Reading after;
        ChecksStage::MarkColumnFaults(words, p, after);
        EXPECT_FALSE(after.doubtful[1]) << c.why;
    }
    // A character boxed twice, over itself, puts its line in doubt.
    Words twice = all;
    twice[2].insert(twice[2].begin() + 1, {twice[2][1].X + 3, twice[2][1].Y, kW - 4, kH});
    Reading r;
    ChecksStage::MarkColumnFaults(twice, p, r);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 0, 1, 0, 0, 0, 0}));
    // Nothing is added where the picture is dark: dim padding zeros stay unread.
    Picture dark = Strip({4, 3, 1, 1, 1, 4, 6, 7});
    Words words = BoxSearchStage::Search(dark, BoxSearchStage::Wide());
    const Words found = words;
    ColumnMendStage::AlignToColumn(words, dark);
    EXPECT_EQ(words, found);
}

TEST(BoxSearch, ScoreWithACharactersLightBesideItIsInDoubt) {
    Picture p = Strip({4, 3, 3, 3, 3, 4, 6, 7});
    const Words all = AndroidOCR::FindWordsByBlobsSearch(p, false);
    ASSERT_EQ(all.size(), 8u);
    Reading whole;
    ChecksStage::MarkScoreCutShort(all, p, whole);
    EXPECT_FALSE(whole.doubtful[6]);
    for (bool first : {true, false}) {
        Words cut = all;
        cut[6].erase(first ? cut[6].begin() : cut[6].end() - 1);
        Reading r;
        ChecksStage::MarkScoreCutShort(cut, p, r);
        EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 0, 0, 0, 0, 0, 1})) << (first ? "first" : "last");
    }
}

TEST(BoxSearch, LeftAlignedLinesWhoseEndsStandOffTheColumnAreInDoubt) {
    // Left-aligned lines: counts fill their positions from the edge, the score starts at it.
    auto lines = [](int lostFirstOf, int lostLastOf) {
        Words words;
        const int counts[8] = {4, 3, 3, 3, 3, 4, 6, 7};
        for (int n = 0; n < 8; ++n) {
            Word w;
            for (int i = 0; i < counts[n]; ++i) w.push_back({100 + 18 * i, 340 - 44 * n, 14, 24});
            if (n == lostFirstOf) w.erase(w.begin());
            if (n == lostLastOf) w.pop_back();
            words.push_back(w);
        }
        return words;
    };
    const struct {
        int lostFirstOf, lostLastOf;
        std::array<bool, 7> doubtful;
        const char* why;
    } cases[] = {
        {-1, -1, {}, "every line in the column"},
        {2, -1, {}, "a count's dim padding zero not found"},
        {-1, 1, {0, 1, 0, 0, 0, 0, 0}, "a count's last digit lost"},
        {6, -1, {0, 0, 0, 0, 0, 0, 1}, "the score's first digit lost"},
    };
    for (const auto& c : cases) {
        Reading r;
        ChecksStage::MarkLineEnds(lines(c.lostFirstOf, c.lostLastOf), r);
        EXPECT_EQ(r.doubtful, c.doubtful) << c.why;
    }
}

}  // namespace
}  // namespace steplog
