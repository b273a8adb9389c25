#pragma once
// The background thread of a saved-games backend. Jobs run one after another, in the order given;
// each job returns the answer to run on the main thread (MainThreadCallbacks), so the callbacks of
// a service arrive in the order its calls were made. Destroying the thread lets the running job
// finish, drops the jobs not started and cancels the answers not yet run.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace steplog {

class RequestThread {
public:
    using Answer = std::function<void()>;
    using Job = std::function<Answer()>;

    RequestThread();
    ~RequestThread();
    RequestThread(const RequestThread&) = delete;
    RequestThread& operator=(const RequestThread&) = delete;

    void Run(Job job);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace steplog
