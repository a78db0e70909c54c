#pragma once
// Worker threads that take tasks in the order they are handed in and give the results back in
// that order, whatever order they finish in: the runs that make boards on every core stay the
// runs of one worker for the same seed. The caller is woken only when the oldest result it has
// not taken is ready; results behind it are taken with it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tools {

template <class Task, class Result>
class OrderedPool {
public:
    // Runs on a worker; must not throw (an error belongs in the result).
    using Work = std::function<Result(Task&)>;

    // jobs: worker threads, at least 1 (fewer when the system gives no more). lowPriority: the
    // workers yield to the caller's thread, so that a window's frames keep their time.
    OrderedPool(int jobs, Work work, bool lowPriority = false) : work_(std::move(work)) {
        jobs = std::max(jobs, 1);
        workers_.reserve(size_t(jobs));
        for (int i = 0; i < jobs; ++i) {
            try {
                workers_.emplace_back([this, lowPriority] {
#ifdef __linux__
                    // A thread's nice value is its own on Linux; raising it needs no rights.
                    if (lowPriority) setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#else
                    (void)lowPriority;
#endif
                    Run();
                });
            } catch (const std::system_error&) {
                if (workers_.empty()) throw;
                break;  // the system gives no more threads: go on with those it gave
            }
        }
    }
    ~OrderedPool() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    int Jobs() const { return int(workers_.size()); }

    // Hands a task in, behind every task handed in before.
    void Submit(Task task) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(submitted_++, std::move(task));
            results_.emplace_back();
        }
        wake_.notify_one();
    }
    // Tasks handed in whose results have not been taken.
    size_t Outstanding() const {
        std::lock_guard lock(mutex_);
        return results_.size();
    }
    // The result of the oldest task not taken, when it is ready.
    std::optional<Result> TakeFront() {
        std::lock_guard lock(mutex_);
        return TakeLocked();
    }
    // Waits until the oldest task not taken is done, or the deadline passes; true when its result
    // is ready (false too when nothing is outstanding).
    bool WaitFront(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return done_.wait_until(lock, deadline, [&] { return results_.empty() || results_.front().has_value(); }) &&
               !results_.empty();
    }
    // Drops the tasks not begun and every result not taken; tasks in work end with their worker
    // and their results are dropped too.
    void Cancel() {
        std::lock_guard lock(mutex_);
        queue_.clear();
        taken_ = submitted_;
        results_.clear();
    }

private:
    std::optional<Result> TakeLocked() {
        if (results_.empty() || !results_.front().has_value()) return std::nullopt;
        std::optional<Result> r = std::move(results_.front());
        results_.pop_front();
        ++taken_;
        return r;
    }

    void Run() {
        for (;;) {
            std::pair<uint64_t, Task> item;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
                if (quit_) return;
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            Result r = work_(item.second);
            bool front = false;
            {
                std::lock_guard lock(mutex_);
                if (item.first < taken_) continue;  // cancelled meanwhile
                results_[size_t(item.first - taken_)] = std::move(r);
                front = item.first == taken_;
            }
            if (front) done_.notify_all();
        }
    }

    const Work work_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::pair<uint64_t, Task>> queue_;  // guarded: not begun, in order
    std::deque<std::optional<Result>> results_;    // guarded: ticket taken_ + i, empty while in work
    uint64_t submitted_ = 0, taken_ = 0;           // guarded
    bool quit_ = false;                            // guarded
    std::vector<std::thread> workers_;
};

}  // namespace tools
