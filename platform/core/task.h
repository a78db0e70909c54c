#pragma once
// Frame tasks: C++20 coroutines that the frame loop resumes after a frame, after a number of
// seconds of scaled time, when a condition holds, or when a nested task has ended.
//
//   platform::Task Blink() { co_await platform::WaitSeconds(0.5f); ... }
//   StartTask(Blink());            // runs at once up to its first wait
//
// A task belongs to the component that started it; it ends with that component, when the
// component's object becomes inactive, with StopAllTasks(), and with the component's scene.
//
// A nested task and the task awaiting it hand over to each other through a small loop
// (RunChain) rather than by symmetric transfer: symmetric transfer is a tail call, and
// WebAssembly without its tail-call extension has none, so the stack would grow with every
// hand-over there.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <utility>

namespace platform {

class Component;

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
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

    // Resumes `h` once the running coroutine has suspended (at once when none is running),
    // then whatever that one hands over to, until the chain waits.
    static void ResumeNext(std::coroutine_handle<> h) noexcept;
    static void RunChain(std::coroutine_handle<> h);

    bool Valid() const { return bool(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle RawHandle() const { return handle_; }

    // Awaiting a task runs it as a nested task: the outer task resumes when the inner one ends.
    struct Awaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        void await_suspend(std::coroutine_handle<> outer) noexcept {
            inner.promise().continuation = outer;
            ResumeNext(inner);
        }
        void await_resume() const {
            if (inner && inner.promise().exception) std::rethrow_exception(inner.promise().exception);
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The awaitables a task can wait on.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct ConditionAwaiter {
    std::function<bool()> ready;
    bool await_ready() const { return ready(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter NextFrame() { return {}; }
inline SecondsAwaiter WaitSeconds(double seconds) { return {seconds}; }
inline ConditionAwaiter WaitUntil(std::function<bool()> ready) { return {std::move(ready)}; }

// Runs the root tasks of all components. Owned by the engine.
class TaskScheduler {
public:
    struct Record;
    TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    // Starts the task at once; it runs up to its first wait before this returns.
    void Start(Component* owner, Task task, double now, uint64_t frame);
    void StopAll(Component* owner);
    // Resumes, in the order they were started, every task whose wait is over.
    void Step(double now, uint64_t frame);
    void Clear();
    int Count(const Component* owner = nullptr) const;

private:
    void Resume(Record& record, std::coroutine_handle<> handle, double now, uint64_t frame);
    void Sweep();
    std::list<std::unique_ptr<Record>> records_;
    bool stepping_ = false;
    friend struct NextFrameAwaiter;
    friend struct SecondsAwaiter;
    friend struct ConditionAwaiter;
    friend struct Task::FinalAwaiter;
};

}  // namespace platform
