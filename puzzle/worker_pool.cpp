#include "puzzle/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace solver {

WorkerPool::WorkerPool(int threads) {
    // A system that gives fewer threads (none in a single-threaded WebAssembly build) gets a
    // smaller pool; with none, every task and slot runs in its caller.
    try {
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this, t] { Loop(t); });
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

bool WorkerPool::PostIfIdle(std::function<void()>& task) {
    if (threads_.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(m_);
        // A thread woken for a task still counts as idle until it takes one.
        if (held_ || size_t(idle_) <= tasks_.size()) return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::HoldTasks(bool hold) {
    {
        std::lock_guard<std::mutex> lock(m_);
        held_ = hold;
    }
    if (!hold) wake_.notify_all();
}

int WorkerPool::Claim(Group& g, int preferred) {
    int slot = preferred;
    if (slot < 0 || slot >= g.slots || g.taken[slot]) {
        while (g.taken[g.next]) ++g.next;
        slot = g.next;
    }
    g.taken[slot] = 1;
    if (--g.left == 0) groups_.erase(std::find(groups_.begin(), groups_.end(), &g));
    return slot;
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
    if (--g.running == 0 && g.left == 0) slotDone_.notify_all();
}

void WorkerPool::ForEachSlot(int slots, const std::function<void(int)>& job) {
    if (slots <= 1 || threads_.empty()) {
        for (int s = 0; s < slots; ++s) job(s);
        return;
    }
    Group g;
    g.job = &job;
    g.slots = g.left = slots;
    g.taken.assign(slots, 0);
    std::unique_lock<std::mutex> lock(m_);
    groups_.push_back(&g);
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (g.left > 0) RunSlot(g, Claim(g, -1), lock);
    slotDone_.wait(lock, [&] { return g.running == 0; });
    if (g.error) std::rethrow_exception(g.error);
}

void WorkerPool::Loop(int index) {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [&] { return stop_ || !groups_.empty() || (!tasks_.empty() && !held_); });
        --idle_;
        // Slots first: a board waiting on its own steps holds a thread already. Each thread takes
        // the same slot of every group it can (the asker takes the first): a step's part k then
        // mostly runs where the step before left the states part k reads.
        if (!groups_.empty()) {
            Group& g = *groups_.front();
            RunSlot(g, Claim(g, index + 1), lock);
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
