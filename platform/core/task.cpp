/*
 * Runs coroutine tasks across frames. Start and Step both resume a chain through Resume, which
 * publishes the task's record and clock in thread-local state. The awaiters write the kind of wait
 * and the suspended handle into that record, and Step reads them later to decide whether the wait
 * is over. Nested tasks hand over through t_next, which RunChain drains in a loop. Ended or
 * stopped records are first flagged, and Sweep frees them when neither a pass nor their own chain
 * is using them.
 */
#include "platform/core/task.h"

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace platform {

struct TaskScheduler::Record {
    Component* owner = nullptr;
    Task root;
    enum class Wait { None, Frame, Seconds, Condition } wait = Wait::None;
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine of the chain
    double until = 0;
    std::function<bool()> condition;
    uint64_t suspendedFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

namespace {
// The task chain being resumed right now, and the clock it runs on.
struct Current {
    TaskScheduler::Record* record = nullptr;
    double now = 0;
    uint64_t frame = 0;
};
thread_local Current t_current;

// The coroutine RunChain resumes next, and whether a RunChain loop is on the stack.
thread_local std::coroutine_handle<> t_next;
thread_local int t_chains = 0;

// Returns null after logging when no scheduled chain is being resumed; the awaiters then record no
// wait.
TaskScheduler::Record* CurrentRecord(const char* what) {
    if (!t_current.record) platform::log::Error(std::string("Frame task awaited outside the scheduler: ") + what);
    return t_current.record;
}
}  // namespace

void Task::ResumeNext(std::coroutine_handle<> h) noexcept {
    if (t_chains > 0)
        t_next = h;
    else
        RunChain(h);
}

void Task::RunChain(std::coroutine_handle<> h) {
    // A chain started from inside another (a task starting a task) runs to its wait first.
    auto saved = std::exchange(t_next, {});
    ++t_chains;
    h.resume();
    while (auto next = std::exchange(t_next, {})) next.resume();
    --t_chains;
    // Gives an enclosing loop back the handle it had queued, since the inner loop ends with t_next
    // empty.
    t_next = saved;
}

// A nested task resumes the task awaiting it, whose await_resume rethrows a stored exception. A
// root has nobody to rethrow to, so its exception is logged here.
void Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation) {
        ResumeNext(next);
        return;
    }
    // The root task has ended.
    if (t_current.record) {
        if (h.promise().exception) {
            try {
                std::rethrow_exception(h.promise().exception);
            } catch (const std::exception& e) {
                log::Error(std::string("Frame task failed: ") + e.what());
            } catch (...) {
                log::Error("Frame task failed");
            }
        }
        t_current.record->finished = true;
    }
}

void NextFrameAwaiter::await_suspend(std::coroutine_handle<> h) const {
    if (auto* r = CurrentRecord("next frame")) {
        r->wait = TaskScheduler::Record::Wait::Frame;
        r->leaf = h;
        r->suspendedFrame = t_current.frame;
    }
}

void SecondsAwaiter::await_suspend(std::coroutine_handle<> h) const {
    if (auto* r = CurrentRecord("seconds")) {
        r->wait = TaskScheduler::Record::Wait::Seconds;
        r->leaf = h;
        // At now = 2.0 a wait of 0.5 gives 2.5: a pass at 2.48 leaves the task waiting, one at
        // 2.51 resumes it.
        r->until = t_current.now + seconds;
        r->suspendedFrame = t_current.frame;
    }
}

// Reached only when the condition was false at the co_await itself; a condition that already holds
// never suspends the task.
void ConditionAwaiter::await_suspend(std::coroutine_handle<> h) const {
    if (auto* r = CurrentRecord("condition")) {
        r->wait = TaskScheduler::Record::Wait::Condition;
        r->leaf = h;
        r->condition = ready;
        r->suspendedFrame = t_current.frame;
    }
}

TaskScheduler::TaskScheduler() = default;
TaskScheduler::~TaskScheduler() { Clear(); }

void TaskScheduler::Resume(Record& record, std::coroutine_handle<> handle, double now, uint64_t frame) {
    // A task may start another while it runs, so the outer record and clock are restored
    // afterwards; the outer task's next wait would otherwise land in the wrong record.
    Current saved = t_current;
    t_current = {&record, now, frame};
    record.wait = Record::Wait::None;
    record.running = true;
    Task::RunChain(handle);
    record.running = false;
    t_current = saved;
    if (record.root.Done()) record.finished = true;
}

void TaskScheduler::Start(Component* owner, Task task, double now, uint64_t frame) {
    if (!task.Valid()) return;
    auto record = std::make_unique<Record>();
    record->owner = owner;
    record->root = std::move(task);
    Record& r = *record;
    // Stored before it first runs, so that StopAll and Count see the task even when called from
    // inside it. The list holds pointers, so r stays valid as other records come and go.
    records_.push_back(std::move(record));
    Resume(r, r.root.RawHandle(), now, frame);
}

// A task that stops its own owner runs on to its next wait, but Step does not resume it again.
void TaskScheduler::StopAll(Component* owner) {
    for (auto& r : records_)
        if (r->owner == owner) r->stopRequested = true;
    Sweep();
}

void TaskScheduler::Step(double now, uint64_t frame) {
    // Tasks started during this pass are not in the snapshot and wait for a later frame; nothing
    // is removed until the pass is over.
    std::vector<Record*> snapshot;
    snapshot.reserve(records_.size());
    for (auto& r : records_) snapshot.push_back(r.get());
    stepping_ = true;
    for (Record* rp : snapshot) {
        Record& r = *rp;
        // Covers a task stopped by an earlier one in this pass: its record still exists, because
        // Sweep does nothing while stepping_ is set.
        if (r.finished || r.stopRequested || r.running || !r.leaf) continue;
        // A task suspended in frame 10 resumes in frame 11 at the earliest, even after a wait of
        // zero seconds.
        if (r.suspendedFrame >= frame) continue;
        bool ready = false;
        switch (r.wait) {
            case Record::Wait::Frame: ready = true; break;
            // The small margin absorbs rounding in the summed times, which could otherwise cost an
            // extra frame.
            case Record::Wait::Seconds: ready = now + 1e-9 >= r.until; break;
            case Record::Wait::Condition: ready = r.condition && r.condition(); break;
            case Record::Wait::None: ready = false; break;
        }
        if (ready) {
            // Emptied before resuming, because the chain stores its next handle in r.leaf during
            // Resume.
            auto leaf = std::exchange(r.leaf, {});
            Resume(r, leaf, now, frame);
        }
    }
    stepping_ = false;
    Sweep();
}

void TaskScheduler::Sweep() {
    if (stepping_) return;
    // A running chain cannot be destroyed from inside itself; it goes once it has suspended.
    records_.remove_if(
        [](const std::unique_ptr<Record>& r) { return !r->running && (r->finished || r->stopRequested); });
}

void TaskScheduler::Clear() {
    for (auto& r : records_) r->stopRequested = true;
    Sweep();
}

// A null owner counts the tasks of all owners; records flagged but not yet swept are left out.
int TaskScheduler::Count(const Component* owner) const {
    int n = 0;
    for (auto& r : records_)
        if (!r->finished && !r->stopRequested && (!owner || r->owner == owner)) ++n;
    return n;
}

}  // namespace platform
