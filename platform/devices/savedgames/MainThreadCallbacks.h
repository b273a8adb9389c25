#pragma once
// Answers of background work, run on the main thread. A worker posts a callback; the main thread
// runs what is pending: the app once per frame, the command line while it waits for an answer.
// Callbacks carry their owner, so an owner that goes away first cancels what it left pending.

#include <chrono>
#include <functional>

namespace steplog {

class MainThreadCallbacks {
public:
    // Any thread. `owner` only tags the callback for Cancel.
    static void Post(const void* owner, std::function<void()> callback);
    // Main thread: runs every pending callback (also those posted while running); the number run.
    static size_t RunPending();
    // Main thread: waits up to `timeout` for a callback, then runs what is pending; the number run.
    static size_t WaitAndRunPending(std::chrono::milliseconds timeout);
    // Drops the pending callbacks of `owner` (main thread, before the owner is destroyed).
    static void Cancel(const void* owner);
    static size_t PendingCount();
    // Called (from the posting thread) after each Post, so that an event loop asleep on input can
    // wake up; empty by default.
    static void SetWakeHook(std::function<void()> hook);
};

}  // namespace steplog
