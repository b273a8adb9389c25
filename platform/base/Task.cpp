/*
 * Advances a coroutine one step at a time, handing each step to the awaited child first and
 * resuming the parent only once that child is done.
 */
#include "platform/base/Task.h"

#include "platform/base/Log.h"

namespace steplog {

void Task::promise_type::unhandled_exception() noexcept {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        LogError("A task ended with an error: {0}", e.what());
    } catch (...) {
        LogError("A task ended with an unknown error");
    }
}

bool Task::Step() {
    if (Done()) return false;
    auto& promise = handle_.promise();
    if (promise.child) {
        promise.child->Step();
        if (!promise.child->Done()) return true;
        // Cleared before resuming, because the child lives in the parent's frame and is destroyed
        // as the parent goes on.
        promise.child = nullptr;
    }
    handle_.resume();
    return !handle_.done();
}

bool Task::RunToCompletion(size_t maxSteps) {
    for (size_t i = 0; i < maxSteps && !Done(); ++i) Step();
    return Done();
}

}  // namespace steplog
