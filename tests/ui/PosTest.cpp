/*
 * Tests Pos as plain arithmetic, with no app or object tree behind it. ResolvePos turns a Pos into
 * a Placement of anchors, offsets and pivot, treating the horizontal and vertical axes separately
 * and warning when an axis is given too much. The gap methods derive a neighbour's placement from
 * a finished one, and the call operator, LWR and THB build new values from old ones. Unset fields
 * must survive all of these without being treated as numbers.
 */
#include "ui/Pos.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Log.h"

namespace steplog {
namespace {

// Results are compared with this marker through EXPECT_EQ, which uses ==, so it cannot be a NaN.
constexpr double Unset = Pos::kUnset;

// Anchors are fractions of the parent, with y counted from the bottom, and offsets are units from
// those anchors.
struct PlaceCase {
    const char* what;
    Pos pos;
    Placement::V2 anchorMin, anchorMax, offsetMin, offsetMax, pivot;
};

TEST(Pos, ResolvesEachAxisByPrecedence) {
    // On each axis an edge with a size anchors to that edge, a size alone is centred, and anything
    // else stretches with missing insets as 0. Offsets from the right or top come out negative:
    // right 62 with width 56 gives -62 - 56 = -118 and -62. Top 3 with height 20 gives -23 and -3.
    // The pivot follows the anchored side and is 0.5 on a centred or stretched axis.
    const PlaceCase cases[] = {
        {"nothing set fills", Pos(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
        {"Full fills", Pos::Full(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
        {"width alone is centred",
         Pos(Unset, Unset, 56),
         {0.5f, 0},
         {0.5f, 1},
         {-28, 0},
         {28, 0},
         {0.5f, 0.5f}},
        {"left and width anchor left", Pos(3, Unset, 56), {0, 0}, {0, 1}, {3, 0}, {59, 0}, {0, 0.5f}},
        {"right and width anchor right", Pos(Unset, 62, 56), {1, 0}, {1, 1}, {-118, 0}, {-62, 0}, {1, 0.5f}},
        {"top and height anchor top",
         Pos(Unset, Unset, Unset, 3, Unset, 20),
         {0, 1},
         {1, 1},
         {0, -23},
         {0, -3},
         {0.5f, 1}},
        {"bottom and height anchor bottom",
         Pos(Unset, Unset, Unset, Unset, 2, 18),
         {0, 0},
         {1, 0},
         {0, 2},
         {0, 20},
         {0.5f, 0}},
        {"height alone is centred",
         Pos(Unset, Unset, Unset, Unset, Unset, 10),
         {0, 0.5f},
         {1, 0.5f},
         {0, -5},
         {0, 5},
         {0.5f, 0.5f}},
        {"insets stretch", Pos(2, 2), {0, 0}, {1, 1}, {2, 0}, {-2, 0}, {0.5f, 0.5f}},
        {"negative inset moves outward",
         Pos(2, -0.5, Unset, 1, -1.5),
         {0, 0},
         {1, 1},
         {2, -1.5f},
         {0.5f, -1},
         {0.5f, 0.5f}},
        {"top wins over bottom",
         Pos(Unset, Unset, Unset, 4, 7, 10),
         {0, 1},
         {1, 1},
         {0, -14},
         {0, -4},
         {0.5f, 1}},
    };
    for (const auto& c : cases) {
        Placement p = ResolvePos(c.pos, "obj");
        EXPECT_EQ(p.anchorMin, c.anchorMin) << c.what;
        EXPECT_EQ(p.anchorMax, c.anchorMax) << c.what;
        EXPECT_EQ(p.offsetMin, c.offsetMin) << c.what;
        EXPECT_EQ(p.offsetMax, c.offsetMax) << c.what;
        EXPECT_EQ(p.pivot, c.pivot) << c.what;
    }
}

TEST(Pos, ConflictLogsOneWarningPerAxisAndDropsTheFarEdge) {
    LogCapture log;
    // Left, width and right are all set, so right is dropped and the result equals the same Pos
    // without it.
    Placement conflicting = ResolvePos(Pos(3, 9, 56), "button");
    EXPECT_EQ(conflicting, ResolvePos(Pos(3, Unset, 56), "button"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Conflicting 'button' pos constraints: L = 3, w = 56, R = 9");

    log.Clear();
    ResolvePos(Pos(Unset, Unset, Unset, 1, 2, 3), "row");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Conflicting 'row' pos constraints"));
    log.Clear();
    // Two edges without a size are no conflict, even when they are 0, because they simply stretch.
    ResolvePos(Pos(0, 0, Unset, 0, 0, Unset), "full");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Pos, GapArithmetic) {
    Pos leftAnchored(10, Unset, 50);
    // 10 + 50 + 5 = 65. The result holds the new left inset alone, and the width is not passed on.
    EXPECT_EQ(leftAnchored.AtRight(5), Pos(65));
    EXPECT_EQ(leftAnchored.LeftGap(1), 11);
    EXPECT_EQ(leftAnchored.RightGap(), 60);

    Pos rightAnchored(Unset, 4, 20);
    // For a right-anchored Pos the distances count from the right edge: 4 + 20 + 2 = 26, and
    // LeftGap() without a gap is 24.
    EXPECT_EQ(rightAnchored.AtLeft(2), Pos(Unset, 26));
    EXPECT_EQ(rightAnchored.LeftGap(), 24);

    Pos bottomAnchored(Unset, Unset, Unset, Unset, 3, 14);
    EXPECT_EQ(bottomAnchored.AtTop(1), Pos(Unset, Unset, Unset, Unset, 18));  // just above it
    EXPECT_EQ(bottomAnchored.BottomGap(2), 5);
    Pos topAnchored(Unset, Unset, Unset, 6, Unset, 30);
    EXPECT_EQ(topAnchored.AtBottom(4), Pos(Unset, Unset, Unset, 40));  // just below it

    // Nothing set to compute from: the result stays unset, the marker never enters arithmetic.
    Pos widthOnly(Unset, Unset, 56);
    EXPECT_EQ(widthOnly.AtRight(5), Pos());
    EXPECT_EQ(widthOnly.LeftGap(5), Unset);
    EXPECT_EQ(Pos().TopGap(3), Unset);
}

TEST(Pos, IndexerUsesItsOwnParameterOrderAndIgnoresTheReceiver) {
    // The constructor takes left, right, width, top, bottom, height, so this receiver has width 3
    // and height 6. The call operator orders them differently, and mixing up the two swaps values
    // without any type error.
    Pos receiver(1, 2, 3, 4, 5, 6);
    Pos made = receiver(10, 20, 30, 40, 50, 60);  // left, width, right, top, height, bottom
    EXPECT_EQ(made.left, 10);
    EXPECT_EQ(made.width, 20);
    EXPECT_EQ(made.right, 30);
    EXPECT_EQ(made.top, 40);
    EXPECT_EQ(made.height, 50);
    EXPECT_EQ(made.bottom, 60);
    // Omitted arguments become unset; the receiver's width of 3 does not leak in.
    EXPECT_FALSE(receiver(7).HasWidth());
    // LWR replaces the horizontal fields and keeps the vertical ones, and THB does the reverse.
    EXPECT_EQ(receiver.LWR(Unset, 8, Unset), Pos(Unset, Unset, 8, 4, 5, 6));
    EXPECT_EQ(receiver.THB(0, Unset, Unset), Pos(1, 2, 3, 0));
    EXPECT_TRUE(Pos(0).HasLeft());  // 0 and negatives are set values
    EXPECT_TRUE(Pos(-1).HasLeft());
}

}  // namespace
}  // namespace steplog
