/*
 * Checks that the tuple factory deduces its item types from the arguments, and that a larger tuple
 * derives from the smaller ones and shares their items.
 */
#include "platform/base/Tuple.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace steplog {
namespace {

TEST(Tuple, CreateGivesTheItemsInOrder) {
    auto one = Tuple<>::Create(std::string("x"));
    auto two = Tuple<>::Create(10, 12);
    auto three = Tuple<>::Create(1, 2.5, std::string("c"));
    static_assert(std::is_same_v<decltype(two), Tuple<int, int>>);
    EXPECT_EQ(one.Item1, "x");
    EXPECT_EQ(two.Item1, 10);
    EXPECT_EQ(two.Item2, 12);
    EXPECT_EQ(three.Item3, "c");
    EXPECT_EQ(three, (Tuple<int, double, std::string>(1, 2.5, "c")));
}

TEST(Tuple, ItemsCanBeChangedAndLargerTuplesAreSmallerOnes) {
    auto levels = Tuple<>::Create(10, 12);
    levels.Item2 = 14;
    // Binds to the base part without a copy, so the 11 written through it shows up in levels.
    Tuple<int>& first = levels;  // a pair is a one-item tuple too
    first.Item1 = 11;
    EXPECT_EQ(levels, (Tuple<int, int>(11, 14)));
    static_assert(std::is_base_of_v<Tuple<int, int>, Tuple<int, int, int>>);
}

}  // namespace
}  // namespace steplog
