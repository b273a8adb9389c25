/*
 * Tests text styles and the short descriptors that select them. A descriptor is a registered style
 * name, possibly empty, followed by dot-separated pieces: a number sets the size, i sets italic
 * and # starts a colour. ByDescr looks up the name and applies the pieces to a copy, while the
 * modifier methods likewise return changed copies, so one style can be the base of many. Broken
 * pieces are logged and skipped or replaced, but an unknown name gives no style at all.
 */
#include "ui/TextStyle.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/Resources.h"

namespace steplog {
namespace {

TEST(TextStyle, RegistryHoldsTheNamedStyles) {
    TextStyle plain;
    EXPECT_EQ(plain.font, Resources::DefaultFont());
    EXPECT_EQ(plain.size, 10);
    EXPECT_EQ(plain.color, Color32(50, 50, 50, 255));
    EXPECT_EQ(plain.align, TextAlign::MiddleCenter);
    EXPECT_EQ(plain.fontStyle, FontStyle::Normal);

    const Res& res = Res::Instance();
    // Comparing the pointers shows that both names share one style object, not two equal ones.
    EXPECT_EQ(res.styles.at("user").get(), res.styles.at("").get());
    EXPECT_EQ(res.Find("normal")->font, Resources::LoadFont("Fonts/Eurostile"));
    EXPECT_EQ(res.Find("bold")->font, Resources::LoadFont("Fonts/EurostileBold"));
    // This rules out both names ending up with the same font, which the two checks above would not
    // notice if the loads returned one font.
    EXPECT_NE(res.Find("bold")->font, res.Find("normal")->font);
    EXPECT_EQ(*res.Find("whiteBold"),
              plain.ResFont("Fonts/EurostileBold").Color(Color32(255, 255, 255, 255)));
    EXPECT_EQ(*res.Find("blackBold"), plain.ResFont("Fonts/EurostileBold").Color(Color32(0, 0, 0, 255)));
    EXPECT_EQ(*TextStyle::ByDescr("button"), *TextStyle::ByDescr("bold.18"));
    EXPECT_EQ(TextStyle::ByDescr("button")->size, 18);
    EXPECT_EQ(*TextStyle::ByDescr("user"), plain);
    EXPECT_EQ(res.baseSt, nullptr);
}

TEST(TextStyle, DescriptorsApplyModifiersLeftToRight) {
    LogCapture log;
    const TextStyle normal = *TextStyle::ByDescr("normal");
    struct Case {
        const char* descr;
        TextStyle expected;
    };
    // The expected styles are built with the modifier methods, so both routes must agree. Hex
    // pairs map to bytes, so #32323280 is (50, 50, 50, 128). Using A(128) in the fourth row works
    // because the normal style already has the colour 50, 50, 50.
    const Case cases[] = {
        {".16", TextStyle().Size(16)},
        {".i.#32323280", TextStyle().Italic().Color(Color32(50, 50, 50, 128))},
        {"normal.14.#323232FF", normal.Size(14)},
        {"normal.22.i.#32323280", normal.Size(22).Italic().A(128)},
        {"normal.12.30", normal.Size(30)},                                    // the later size wins
        {"normal.#FF0000.#00ff0080", normal.Color(Color32(0, 255, 0, 128))},  // the later colour wins
        {"normal. +7 ", normal.Size(7)},                                      // sign and blanks around a size
        {"normal.-3", normal.Size(-3)},
    };
    for (const auto& c : cases) {
        auto style = TextStyle::ByDescr(c.descr);
        ASSERT_TRUE(style) << c.descr;
        EXPECT_EQ(*style, c.expected) << c.descr;
    }
    EXPECT_TRUE(log.Lines().empty());
    // Registered styles are never changed by a resolution.
    EXPECT_EQ(*TextStyle::ByDescr("normal"), normal);
    // Italic is applied on top of the unnamed style, so looking that one up again must still give
    // an upright font.
    EXPECT_EQ(TextStyle::ByDescr(".i")->fontStyle, FontStyle::Italic);
    EXPECT_EQ(TextStyle::ByDescr("")->fontStyle, FontStyle::Normal);
}

TEST(TextStyle, BadPiecesAreReportedAndTheRestStillApplies) {
    LogCapture log;
    // Two dots in a row make an empty piece, which is read as a size and fails. The message quotes
    // the piece, here nothing between two blanks, and then the rest of the descriptor that follows
    // it.
    auto emptyPiece = TextStyle::ByDescr("normal..i.20");
    ASSERT_TRUE(emptyPiece);
    EXPECT_EQ(*emptyPiece, TextStyle::ByDescr("normal")->Italic().Size(20));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "Can't parse size  from .i.20");

    log.Clear();
    auto badSize = TextStyle::ByDescr("bold.big.14");
    // The bad size is passed over, and the valid 14 after it still counts.
    EXPECT_EQ(badSize->size, 14);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Can't parse size big from big.14"));

    log.Clear();
    auto badColor = TextStyle::ByDescr("bold.#12345G.i");
    EXPECT_EQ(badColor->color, Color32(0, 0, 0, 0));  // the all-zero colour is applied
    EXPECT_EQ(badColor->fontStyle, FontStyle::Italic);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error parsing color '#12345G'"));

    log.Clear();
    // Without a known base the result is empty, so callers must test it before use, even though
    // the size piece is valid.
    EXPECT_FALSE(TextStyle::ByDescr("fancy.12"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknown text style 'fancy' in 'fancy.12'"));
}

TEST(TextStyle, ColorAndAlphaModifiers) {
    LogCapture log;
    TextStyle s;
    // A fractional argument is a share of 255 and is cut down, 0.5 * 255 = 127.5 to 127, while an
    // integer is the alpha byte itself. The argument's type therefore changes the meaning.
    EXPECT_EQ(s.A(0.5).color.a, 127);
    EXPECT_EQ(s.A(200).color, Color32(50, 50, 50, 200));
    EXPECT_EQ(s.Color("#102030").color, Color32(16, 32, 48, 255));
    // Unlike a bad colour inside a descriptor, which turns to all zeros, this one leaves the style
    // unchanged and logs only at Info level.
    EXPECT_EQ(s.Color("red"), s);  // kept
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Can't parse color red"));
    EXPECT_EQ(s.Italic().Italic(false).fontStyle, FontStyle::Normal);
    EXPECT_EQ(s.LowerRight().align, TextAlign::LowerRight);
    // The index operator takes modifiers without a style name in front, since s itself is the
    // base.
    EXPECT_EQ(s["i.18"], s.Italic().Size(18));
}

}  // namespace
}  // namespace steplog
