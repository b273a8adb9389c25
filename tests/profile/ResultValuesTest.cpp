/*
 * Pins down the text form of a result's values: seven numbers and a grade parted by single spaces,
 * with -1 standing for a number that is absent or unreadable. One table runs each text through the
 * constructor, JSaved and the constructor again, and a second list holds ReadStored to the answers
 * of the constructor and IsReadable.
 */
#include <gtest/gtest.h>

#include "profile/ResultValues.h"

using namespace steplog;

TEST(ResultValues, TextFormRoundTrips) {
    // An absent number is written as nothing between its spaces. "1 2 3 4 5 6 B" has no seventh
    // number, so it reads as -1 and comes back with two spaces before B.
    const struct {
        const char* text;
        std::array<int, 7> values;
        const char* grade;
        const char* written;  // the text form written back
    } cases[] = {
        {"1000 50 0 0 1 2 47 A", {1000, 50, 0, 0, 1, 2, 47}, "A", "1000 50 0 0 1 2 47 A"},
        {"1000  0 0 1 2 47 A", {1000, -1, 0, 0, 1, 2, 47}, "A", "1000  0 0 1 2 47 A"},  // empty field
        {"1 2 3 4 5 6 B", {1, 2, 3, 4, 5, 6, -1}, "B", "1 2 3 4 5 6  B"},               // older six values
        {"1 2 3 4 5 6", {1, 2, 3, 4, 5, 6, -1}, "", "1 2 3 4 5 6  "},
        {"", {-1, -1, -1, -1, -1, -1, -1}, "", "       "},
        {"x 2 3x 4 5 6 7 SSS", {-1, 2, -1, 4, 5, 6, 7}, "SSS", " 2  4 5 6 7 SSS"},  // not numbers
        {"2147483647 0 0 0 0 0 0 F", {2147483647, 0, 0, 0, 0, 0, 0}, "F", "2147483647 0 0 0 0 0 0 F"},
    };
    for (const auto& c : cases) {
        ResultValues v(c.text);
        EXPECT_EQ(v.array, c.values) << c.text;
        EXPECT_EQ(v.gradeText, c.grade) << c.text;
        EXPECT_EQ(v.JSaved(), c.written) << c.text;
        // Written text may differ from what was read, but reading it again must give equal values,
        // so repeated saves do not drift.
        EXPECT_EQ(ResultValues(v.JSaved()), v) << c.text;
    }
}

TEST(ResultValues, EmptyOnlyWithoutValuesAndGrade) {
    EXPECT_TRUE(ResultValues().empty());
    ResultValues graded;
    graded.gradeText = "A";
    EXPECT_FALSE(graded.empty());
    ResultValues scored;
    // Zero is a real value, so one zero makes the result non-empty.
    scored.set_misses(0);
    EXPECT_FALSE(scored.empty());
    EXPECT_EQ(ResultValues::numberToText(-1), "");
    EXPECT_EQ(ResultValues::numberToText(0), "0");
}

// The one-pass reader of loading reads every text as the constructor does and tells readability
// as IsReadable does.
TEST(ResultValues, ReadStoredAgreesWithTheGeneralReaders) {
    // The numbers straddle the int limit: 2147483647 fits and 2147483648 is one too many.
    const char* texts[] = {
        "",
        "1000 50 0 0 1 2 47 A",
        "1000  0 0 1 2 47 A",
        "1 2 3 4 5 6 B",
        "1 2 3 4 5 6",
        "1 2 3",
        "0 0 0 0 0 0 0 ",
        "2147483647 0 0 0 0 0 0 F",
        "2147483648 0 0 0 0 0 0 F",
        "9999999999 0 0 0 0 0 0 F",
        "05 1 2 3 4 5 6 A",
        "+5 1 2 3 4 5 6 A",
        "-5 1 2 3 4 5 6 A",
        "-0 1 2 3 4 5 6 A",
        "1e999 0 0 0 0 0 0 A",
        "\t7 0 0 0 0 0 0 A",
        "1 2 3 4 5 6 7 A B",
        "1 2 3 4 5 6 7 A ",
        "x 2 3x 4 5 6 7 SSS",
        " ",
    };
    for (const char* text : texts) {
        bool readable = false;
        ResultValues stored = ResultValues::ReadStored(text, readable);
        EXPECT_EQ(stored, ResultValues(text)) << '"' << text << '"';
        EXPECT_EQ(readable, ResultValues::IsReadable(text)) << '"' << text << '"';
    }
}
