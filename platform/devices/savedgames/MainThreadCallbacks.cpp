/*
 * Keeps one process-wide queue of callbacks, filled from posting threads and emptied in order by
 * the draining calls, with a single mutex guarding both the entries and the wake hook. A post
 * signals twice: the condition variable for a caller blocked in the timed wait, and the hook for a
 * loop asleep elsewhere.
 */
#include "platform/devices/savedgames/MainThreadCallbacks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace steplog {
namespace {

struct Pending {
    const void* owner;
    std::function<void()> callback;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Pending> pending;
    std::function<void()> wake;
};

Queue& TheQueue() {
    // Never destroyed: workers of services that outlive main() may still post while exiting.
    static auto* queue = new Queue();
    return *queue;
}

}  // namespace

void MainThreadCallbacks::Post(const void* owner, std::function<void()> callback) {
    Queue& q = TheQueue();
    std::function<void()> wake;
    {
        std::lock_guard lock(q.mutex);
        q.pending.push_back({owner, std::move(callback)});
        // Copied under the lock but called after its release, so a hook that calls back into this
        // class cannot deadlock.
        wake = q.wake;
    }
    q.posted.notify_all();
    if (wake) wake();
}

size_t MainThreadCallbacks::RunPending() {
    Queue& q = TheQueue();
    size_t run = 0;
    for (;;) {
        Pending next;
        {
            std::lock_guard lock(q.mutex);
            if (q.pending.empty()) return run;
            // One entry is taken per turn and runs unlocked, so a callback may itself post, or
            // cancel entries still queued.
            next = std::move(q.pending.front());
            q.pending.pop_front();
        }
        next.callback();
        ++run;
    }
}

size_t MainThreadCallbacks::WaitAndRunPending(std::chrono::milliseconds timeout) {
    Queue& q = TheQueue();
    {
        std::unique_lock lock(q.mutex);
        // The predicate covers entries posted before the wait began, and spurious wakeups.
        q.posted.wait_for(lock, timeout, [&] { return !q.pending.empty(); });
    }
    return RunPending();
}

void MainThreadCallbacks::Cancel(const void* owner) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    std::erase_if(q.pending, [owner](const Pending& p) { return p.owner == owner; });
}

size_t MainThreadCallbacks::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

void MainThreadCallbacks::SetWakeHook(std::function<void()> hook) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.wake = std::move(hook);
}

}  // namespace steplog
