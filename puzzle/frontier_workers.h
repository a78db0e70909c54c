#pragma once
// The threads that share out one step's work: a fixed team, the caller is worker 0.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace solver::frontier {

// A fixed team of threads; the caller is worker 0.
class Workers {
public:
    explicit Workers(int n) {
        for (int t = 1; t < n; ++t) threads_.emplace_back([this, t] { Loop(t); });
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        start_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int Size() const { return static_cast<int>(threads_.size()) + 1; }
    // job(t) for every worker t; returns when all are done, and rethrows the first error.
    void Run(const std::function<void(int)>& job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &job;
            pending_ = static_cast<int>(threads_.size());
            error_ = nullptr;
            ++generation_;
        }
        start_.notify_all();
        Do(job, 0);
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [&] { return pending_ == 0; });
        job_ = nullptr;
        if (error_) std::rethrow_exception(error_);
    }

private:
    void Do(const std::function<void(int)>& job, int t) {
        try {
            job(t);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_);
            if (!error_) error_ = std::current_exception();
        }
    }
    void Loop(int t) {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            {
                std::unique_lock<std::mutex> lock(m_);
                start_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                job = job_;
            }
            Do(*job, t);
            {
                std::lock_guard<std::mutex> lock(m_);
                if (--pending_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
};
}  // namespace solver::frontier
