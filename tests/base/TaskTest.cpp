/*
 * Steps coroutine tasks by hand and reads a shared log to see how far each one got. A task starts
 * suspended, an awaited task runs inside its caller's step, destroying a task drops its remaining
 * frames, and an exception ends the task instead of reaching the caller.
 */
#include "platform/base/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace steplog {
namespace {

// The log is held by reference across suspensions, so it must outlive the task.
Task Count(std::vector<int>& log, int from, int frames) {
    for (int i = 0; i < frames; ++i) {
        log.push_back(from + i);
        co_await NextFrame{};
    }
}

Task Outer(std::vector<int>& log) {
    log.push_back(0);
    co_await Count(log, 10, 2);
    log.push_back(99);
}

TEST(Task, StepsOncePerFrameAndRunsAwaitedTasksInline) {
    std::vector<int> log;
    Task task = Outer(log);
    EXPECT_TRUE(log.empty());  // nothing runs before the first step
    EXPECT_TRUE(task.Step());
    EXPECT_EQ(log, (std::vector<int>{0, 10}));
    EXPECT_TRUE(task.Step());
    EXPECT_EQ(log, (std::vector<int>{0, 10, 11}));
    EXPECT_FALSE(task.Step());  // the inner task ends and the outer goes on in the same step
    EXPECT_EQ(log, (std::vector<int>{0, 10, 11, 99}));
    EXPECT_TRUE(task.Done());
}

TEST(Task, DestroyingCancels) {
    std::vector<int> log;
    {
        Task task = Count(log, 0, 100);
        task.Step();
    }
    EXPECT_EQ(log.size(), 1u);
}

Task Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

TEST(Task, ExceptionsEndTheTask) {
    Task task = Throws();
    EXPECT_TRUE(task.RunToCompletion(10));
    EXPECT_TRUE(task.Failed());
}

}  // namespace
}  // namespace steplog
