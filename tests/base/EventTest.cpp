/*
 * Checks that Subscriptions removes just the listeners added through it, and that copying it takes
 * none along.
 */
#include <gtest/gtest.h>

#include "platform/base/Event.h"

namespace steplog {
namespace {

TEST(Subscriptions, ClearRemovesTheirListenersOnlyAndACopyStartsEmpty) {
    Event<> a, b;
    int calls = 0;
    a.Add([&] { calls += 100; });  // somebody else's listener
    Subscriptions mine;
    mine.Add(a, [&] { ++calls; });
    mine.Add(b, [&] { ++calls; });
    const Subscriptions copy = mine;
    EXPECT_EQ(copy.Count(), 0u);
    a();
    b();
    // 100 from the other listener and 1 from each of the two subscribed here.
    EXPECT_EQ(calls, 102);
    mine.Clear();
    a();
    b();
    EXPECT_EQ(calls, 202);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(b.Count(), 0u);
}

}  // namespace
}  // namespace steplog
