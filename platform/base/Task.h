#pragma once
// Frame-stepped tasks as C++20 coroutines. A task does nothing until its first Step(); each Step()
// runs it to its next `co_await NextFrame{}` (or to its end). `co_await std::move(otherTask)` runs
// the other task inside this one: it starts at once and this task goes on in the step in which
// the other one ends. The engine steps its tasks once per frame; the CLI and tests run them to
// completion. Destroying a task cancels it: it never resumes. Exceptions do not leave a task: they
// are logged and end it.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace steplog {

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Task* child = nullptr;  // the task this one awaits, owned by the awaiting frame
        bool failed = false;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // Runs to the next suspension; returns true while the task has more to do.
    bool Step();
    bool Done() const { return !handle_ || handle_.done(); }
    bool Valid() const { return static_cast<bool>(handle_); }
    bool Failed() const { return handle_ && handle_.promise().failed; }
    // Steps until done or until maxSteps steps were taken; returns whether it finished.
    bool RunToCompletion(size_t maxSteps = static_cast<size_t>(-1));
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    // Awaiting a task runs it as part of this one.
    struct Awaiter;
    friend Awaiter operator co_await(Task&& task);

private:
    explicit Task(Handle handle) : handle_(handle) {}
    Handle handle_;
};

struct Task::Awaiter {
    Task task;
    bool await_ready() {
        task.Step();
        return task.Done();
    }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> parent) {
        parent.promise().child = &task;
    }
    void await_resume() const noexcept {}
};

inline Task::Awaiter operator co_await(Task&& task) {
    return Task::Awaiter{std::move(task)};
}

}  // namespace steplog
