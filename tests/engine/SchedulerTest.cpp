/*
 * Runs coroutine tasks and tweens frame by frame and checks on which frame they act. StartTask
 * runs a task up to its first wait, and each Frames step then resumes it once. Tasks can be ended
 * by owner and name, by destroying the owner, or by returning. The expected counts follow from
 * that first immediate step.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"

namespace steplog {
namespace {

// Counts before it waits, so with steps = 3 the counter is 1 on return from StartTask, 2 and 3
// after the next two frames, and the third frame ends the task. The counter is held by reference
// and must outlive the task's last resume.
Task Count(int& counter, int steps) {
    for (int i = 0; i < steps; ++i) {
        ++counter;
        co_await NextFrame{};
    }
}

TEST(Scheduler, FirstStepRunsAtOnceThenOncePerFrame) {
    Harness h;
    int n = 0;
    TaskId id = Scheduler::Instance().StartTask(Count(n, 3), "count");
    EXPECT_EQ(n, 1);
    h.Frames(1);
    EXPECT_EQ(n, 2);
    h.Frames(5);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(Scheduler::Instance().IsRunning(id));
}

TEST(Scheduler, StopByOwnerAndNameAndOwnerDestruction) {
    Harness h;
    UIObject& owner = h.Root().AddChild("owner");
    int a = 0, b = 0;
    Scheduler::Instance().StartTask(Count(a, 100), "Fill", &owner);
    Scheduler::Instance().StartTask(Count(b, 100), "Other", &owner);
    Scheduler::Instance().StopTask(&owner, "Fill");
    h.Frames(2);
    EXPECT_EQ(a, 1);
    // One step at the start plus two frames; a was stopped after its first step and stays at 1.
    EXPECT_EQ(b, 3);
    owner.Destroy();
    h.Frames(2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(Scheduler::Instance().RunningCount(), 0u);
}

Task Waiter(TaskId other, bool& done) {
    co_await WaitForTask(other);
    done = true;
}

TEST(Scheduler, TaskWaitsForAnother) {
    Harness h;
    int n = 0;
    bool done = false;
    TaskId first = Scheduler::Instance().StartTask(Count(n, 3));
    Scheduler::Instance().StartTask(Waiter(first, done));
    h.Frames(2);
    EXPECT_FALSE(done);
    // The first task ends on the third frame. Stopping at two shows that the waiter is still held,
    // and the fourth leaves it a frame to wake up.
    h.Frames(2);
    EXPECT_TRUE(done);
}

TEST(Tweens, EaseInSineReachesTheEndOnTime) {
    Harness h;  // 60 frames per second
    EXPECT_FLOAT_EQ(EaseValue(Ease::InSine, 0.5f), 1 - std::cos(3.14159265f / 4));
    // Starts outside the 0 to 1 range, so the first check also proves that the setter was called.
    float value = -1;
    bool complete = false;
    UIObject& owner = h.Root().AddChild("bar");
    Tweens::Start(
        &owner, 0.2f, Ease::InSine, [&](float t) { value = t; }, [&] { complete = true; });
    h.Frames(6);
    EXPECT_GT(value, 0);
    // The tween lasts 0.2 * 60 = 12 frames. Halfway, the eased value is about 0.29, where a linear
    // one would be 0.5.
    EXPECT_LT(value, 0.5f);
    EXPECT_FALSE(complete);
    // Thirteen frames in all, one more than needed, so rounding in the frame time cannot leave the
    // tween just short of its end.
    h.Frames(7);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace steplog
