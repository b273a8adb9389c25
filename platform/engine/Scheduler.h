#pragma once
// The per-frame task scheduler: resumes frame-stepped tasks (platform/base Task) once per frame,
// after the components' Update. A task's first step runs at once, inside Start.
// Tasks have an owner object and a name: StopTask(owner, name) stops the owner's tasks of that
// name, as "stop by name" does; destroying or hiding the owner stops its tasks. A stopped task
// never resumes. WaitForTask lets a task wait until another one has ended.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "platform/base/Task.h"

namespace steplog {

class UIObject;

using TaskId = uint64_t;  // 0 = none

class Scheduler {
public:
    // The scheduler of the running app (one per process).
    static Scheduler& Instance();

    // Starts `task` (first step now). The owner may be none (a task of the app).
    TaskId StartTask(Task task, std::string name = {}, const UIObject* owner = nullptr);
    void StopTask(TaskId id);
    // Stops every task of that owner with that name.
    void StopTask(const UIObject* owner, std::string_view name);
    void StopAllTasks(const UIObject* owner);
    bool IsRunning(TaskId id) const;
    bool IsRunning(const UIObject* owner, std::string_view name) const;
    size_t RunningCount() const;
    // A running task that has nothing to do until something else changes (a list waiting for its
    // rows to be scrolled into view) says so before it waits for the next frame; such tasks do not
    // keep a still window awake. The mark lasts until the task's next step.
    void MarkCurrentTaskWaiting();
    // Running tasks that are not waiting so.
    size_t ActiveCount() const;

    // Steps every running task once (tasks started during this call wait for the next frame).
    void StepAll();
    // Stops tasks whose owner is gone or hidden (run by the app each frame).
    void CollectOrphans();
    void Clear();

private:
    struct Entry {
        TaskId id;
        std::string name;
        uint64_t ownerId;  // 0 = none
        Task task;
        bool stopped = false;
        uint64_t startedFrame;
        bool waiting = false;
    };
    Entry* current_ = nullptr;  // the task being stepped
    std::list<Entry> tasks_;
    TaskId lastId_ = 0;
    uint64_t frame_ = 0;
};

// A task that ends in the step in which the other task is no longer running:
//   co_await WaitForTask(id);
Task WaitForTask(TaskId id);
// A task that waits the given number of frames (0: ends at once).
Task WaitFrames(int frames);
// A task that waits the given time in seconds of app time.
Task WaitSeconds(float seconds);

}  // namespace steplog
