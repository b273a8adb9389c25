/*
 * Keeps tasks in a list in start order and resumes them one step at a time, the first step inside
 * StartTask and later ones from StepAll. Stopping, by id, by owner or because the owner is gone or
 * hidden, only sets a flag on the entry; StepAll later erases flagged and finished entries. Owners
 * are held as ids, with 0 for none. The wait helpers at the end are ordinary tasks that yield a
 * frame until their condition is met.
 */
#include "platform/engine/Scheduler.h"

#include "platform/engine/App.h"
#include "platform/engine/UIObject.h"

namespace steplog {

Scheduler& Scheduler::Instance() {
    // Never destroyed: objects destroyed at exit (a static app) still stop their tasks here.
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

TaskId Scheduler::StartTask(Task task, std::string name, const UIObject* owner) {
    TaskId id = ++lastId_;
    tasks_.push_back(Entry{id, std::move(name), owner ? owner->Id() : 0, std::move(task), false, frame_});
    auto it = std::prev(tasks_.end());
    // The first step runs now; the entry stays put while it runs (std::list).
    Entry* outer = current_;
    // Saved and restored because a task may start another from within its own step; the outer task
    // can then still mark itself as waiting afterwards.
    current_ = &*it;
    bool more = it->task.Step();
    current_ = outer;
    if (!more) tasks_.erase(it);
    return id;
}

// Only marks the entry. The task may be the one now running, and erasing it here would destroy it
// in the middle of its step.
void Scheduler::StopTask(TaskId id) {
    for (auto& e : tasks_)
        if (e.id == id) e.stopped = true;
}

void Scheduler::StopTask(const UIObject* owner, std::string_view name) {
    uint64_t ownerId = owner ? owner->Id() : 0;
    for (auto& e : tasks_)
        if (e.ownerId == ownerId && e.name == name) e.stopped = true;
}

void Scheduler::StopAllTasks(const UIObject* owner) {
    // Without an owner the id is 0, so this stops the tasks that were started ownerless.
    uint64_t ownerId = owner ? owner->Id() : 0;
    for (auto& e : tasks_)
        if (e.ownerId == ownerId) e.stopped = true;
}

bool Scheduler::IsRunning(TaskId id) const {
    for (auto& e : tasks_)
        if (e.id == id) return !e.stopped && !e.task.Done();
    return false;
}

bool Scheduler::IsRunning(const UIObject* owner, std::string_view name) const {
    uint64_t ownerId = owner ? owner->Id() : 0;
    for (auto& e : tasks_)
        if (e.ownerId == ownerId && e.name == name && !e.stopped && !e.task.Done()) return true;
    return false;
}

size_t Scheduler::RunningCount() const {
    size_t n = 0;
    for (auto& e : tasks_)
        if (!e.stopped && !e.task.Done()) ++n;
    return n;
}

void Scheduler::MarkCurrentTaskWaiting() {
    if (current_) current_->waiting = true;
}

size_t Scheduler::ActiveCount() const {
    size_t n = 0;
    for (auto& e : tasks_)
        if (!e.stopped && !e.task.Done() && !e.waiting) ++n;
    return n;
}

void Scheduler::CollectOrphans() {
    for (auto& e : tasks_) {
        if (e.ownerId == 0 || e.stopped) continue;
        UIObject* o = UIObject::FindById(e.ownerId);
        if (!o || !o->ActiveInHierarchy()) e.stopped = true;
    }
}

void Scheduler::StepAll() {
    ++frame_;
    CollectOrphans();
    // Tasks started during this pass are appended and not stepped until the next frame.
    auto end = tasks_.end();
    // Ids rise along the list, so the first larger id marks where this pass ends. With tasks 3 and
    // 4 listed, a task 5 started by 3 is left for the next frame.
    TaskId lastBefore = lastId_;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->id > lastBefore) break;
        if (!it->stopped && !it->task.Done()) {
            // Cleared before the step, so a task that is still idle has to mark itself again each
            // time.
            it->waiting = false;
            current_ = &*it;
            it->task.Step();
            current_ = nullptr;
        }
        if (it->stopped || it->task.Done()) {
            // Destroying a stopped task cancels it. Erase after stepping so a task that stops
            // itself (or another) is never resumed.
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    (void)end;
}

void Scheduler::Clear() {
    tasks_.clear();
}

// An id that is 0 or already erased counts as not running, so the wait ends without yielding a
// frame.
Task WaitForTask(TaskId id) {
    while (Scheduler::Instance().IsRunning(id)) co_await NextFrame{};
}

Task WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

Task WaitSeconds(float seconds) {
    double until = Time::Now() + seconds;
    while (Time::Now() < until) co_await NextFrame{};
}

}  // namespace steplog
