#include "puzzle/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace solver {

WorkerPool::WorkerPool(int threads) {
    // A system that gives fewer threads (none in a single-threaded WebAssembly build) gets a
    // smaller pool; with none, every task and slot runs in its caller.
    try {
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {}
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> task) {
    if (threads_.empty()) {
        task();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::HoldTasks(bool hold) {
    {
        std::lock_guard<std::mutex> lock(m_);
        held_ = hold;
    }
    if (!hold) wake_.notify_all();
}

void WorkerPool::RunSlot(Group& g, int slot, std::unique_lock<std::mutex>& lock) {
    ++g.running;
    lock.unlock();
    std::exception_ptr error;
    try {
        (*g.job)(slot);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !g.error) g.error = error;
    if (--g.running == 0 && g.next == g.slots) slotDone_.notify_all();
}

void WorkerPool::ForEachSlot(int slots, const std::function<void(int)>& job) {
    if (slots <= 1 || threads_.empty()) {
        for (int s = 0; s < slots; ++s) job(s);
        return;
    }
    Group g;
    g.job = &job;
    g.slots = slots;
    std::unique_lock<std::mutex> lock(m_);
    groups_.push_back(&g);
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (g.next < g.slots) {
        const int slot = g.next++;
        if (g.next == g.slots) groups_.erase(std::find(groups_.begin(), groups_.end(), &g));
        RunSlot(g, slot, lock);
    }
    slotDone_.wait(lock, [&] { return g.running == 0; });
    if (g.error) std::rethrow_exception(g.error);
}

void WorkerPool::Loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !groups_.empty() || (!tasks_.empty() && !held_); });
        // Slots first: a board waiting on its own steps holds a thread already.
        if (!groups_.empty()) {
            Group& g = *groups_.front();
            const int slot = g.next++;
            if (g.next == g.slots) groups_.erase(groups_.begin());
            RunSlot(g, slot, lock);
            continue;
        }
        if (!tasks_.empty() && !held_) {
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();  // a task catches its own errors
            task = nullptr;
            lock.lock();
            continue;
        }
        if (stop_ && tasks_.empty()) return;
    }
}

}  // namespace solver
