#include "platform/devices/savedgames/RequestThread.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/devices/savedgames/MainThreadCallbacks.h"

namespace steplog {

RequestThread::RequestThread() : thread_([this] { Loop(); }) {}

RequestThread::~RequestThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
    MainThreadCallbacks::Cancel(this);
}

void RequestThread::Run(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void RequestThread::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Answer answer;
        try {
            answer = job();
        } catch (const std::exception& e) {
            // Jobs catch their own failures so that every call gets its answer; one that throws
            // anyway is a fault of ours. It is logged on the main thread, like every log line.
            std::string what = e.what();
            answer = [what] { LogError("Saved games request failed: {0}", what); };
        }
        if (answer) MainThreadCallbacks::Post(this, std::move(answer));
    }
}

}  // namespace steplog
