/*
 * Checks that HandlerGen and ArgHandlerGen attach listeners to an event and hand the builder back,
 * so that calls can be chained. The first passes on an argument fixed in Do, the second whatever
 * the event is raised with.
 */
#include "ui/Handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace steplog {
namespace {

struct FakeBuilder {
    int id = 0;
};

TEST(HandlerGen, ListenersGetFixedArgumentsAndTheChainGoesOn) {
    UIEvent<> clicked;
    std::vector<std::string> calls;
    HandlerGen<FakeBuilder> handler(FakeBuilder{7}, &clicked);
    EXPECT_EQ(handler.Do([&] { calls.push_back("plain"); }).id, 7);
    handler.Do([&](bool b) { calls.push_back(b ? "true" : "false"); }, true);
    handler.Do([&](float f) { calls.push_back(std::to_string(f)); }, 0.5f);
    handler.Do([&](int i) { calls.push_back(std::to_string(i)); }, -1);
    handler.Do([&](const std::string& s) { calls.push_back(s); }, std::string("tag"));
    // Each Invoke runs all five listeners in the order they were added; std::to_string writes 0.5f
    // with six decimals, as 0.500000.
    clicked.Invoke();
    clicked.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "true", "0.500000", "-1", "tag", "plain", "true",
                                               "0.500000", "-1", "tag"}));
}

TEST(ArgHandlerGen, ListenersReceiveTheEventsArguments) {
    Event<const std::string&> changed;  // a plain event serves as well as a widget's
    std::string seen;
    ArgHandlerGen<FakeBuilder, const std::string&> handler(FakeBuilder{3}, &changed);
    EXPECT_EQ(handler.Do([&](const std::string& s) { seen = s; }).id, 3);
    EXPECT_FALSE(handler.evt);
    changed.Raise("abc");
    EXPECT_EQ(seen, "abc");

    UIEvent<int, int> pair;
    int sum = 0;
    // This handler is a temporary, gone before Invoke; the listener lives on in the event.
    ArgHandlerGen<FakeBuilder, int, int>(FakeBuilder{}, &pair).Do([&](int a, int b) { sum = a + b; });
    pair.Invoke(2, 3);
    EXPECT_EQ(sum, 5);
}

}  // namespace
}  // namespace steplog
