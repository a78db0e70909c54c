#pragma once
// A long-lived set of threads for the whole process: boards are posted to it as tasks, and a board
// that shares out its steps hands them out as numbered slots. The thread that asks for slots runs
// them itself while idle pool threads help, so a board always finishes, helped or not, and never
// waits on threads busy with other boards.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace solver {

class WorkerPool {
public:
    // `threads` threads (0: none; every task then runs in Post's caller, every slot in its asker).
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()); }
    // Runs `task` on a pool thread, first come first served.
    void Post(std::function<void()> task);
    // Posts `task` only where it can begin at once, as far as can be told: tasks are not held and
    // more threads are idle than tasks wait. Returns whether it did; if not, `task` is left as it
    // was.
    bool PostIfIdle(std::function<void()>& task);
    // job(slot) once for every slot in [0, slots), by the caller and any idle pool threads; returns
    // when all are done, and rethrows the first error.
    void ForEachSlot(int slots, const std::function<void(int)>& job);
    // While held, no posted task begins; the threads still help with slots.
    void HoldTasks(bool hold);

private:
    struct Group {
        const std::function<void(int)>* job = nullptr;
        int slots = 0, left = 0, running = 0;
        int next = 0;                // no slot below it is left
        std::vector<uint8_t> taken;  // per slot
        std::exception_ptr error;
    };
    // Claims a slot of `g`, `preferred` if it is left; the lock is held.
    int Claim(Group& g, int preferred);
    // Runs one claimed slot of `g`; the lock is held on entry and on return.
    void RunSlot(Group& g, int slot, std::unique_lock<std::mutex>& lock);
    void Loop(int index);

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, slotDone_;
    std::deque<std::function<void()>> tasks_;
    std::vector<Group*> groups_;  // with slots still to claim
    bool stop_ = false, held_ = false;
    int idle_ = 0;  // threads waiting for work
};

}  // namespace solver
