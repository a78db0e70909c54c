#include "puzzle/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "puzzle/worker_pool.h"

namespace solver {
namespace {

// Frontiers this wide hold steps of a few hundred thousand states: worth sharing out even while
// other boards keep the other threads busy, since idle threads join in as those end.
constexpr int kBigFrontier = 12;

BatchResult SolveOne(const Board& board, Method method, bool linkCheck, const FrontierOptions& options) {
    BatchResult r;
    const auto began = std::chrono::steady_clock::now();
    try {
        r.result = SolveAll(board, method, linkCheck, options);
    } catch (...) {
        r.error = std::current_exception();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return r;
}

bool OutOfMemory(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const MemoryLimit&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void SolveBatch(const std::vector<Board>& boards, Method method, bool linkCheck, const FrontierOptions& options,
                const std::function<bool(size_t, BatchResult&)>& done) {
    const size_t n = boards.size();
    const int threads =
        options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (threads == 1 && !options.pool) {
        for (size_t i = 0; i < n; ++i) {
            BatchResult r = SolveOne(boards[i], method, linkCheck, options);
            if (!done(i, r)) return;
        }
        return;
    }
    std::unique_ptr<WorkerPool> own;
    WorkerPool* pool = options.pool;
    if (!pool) {
        own = std::make_unique<WorkerPool>(threads);
        pool = own.get();
    }
    const size_t side = std::min<size_t>(size_t(threads), n);  // boards solved at once
    FrontierOptions whole = options;
    whole.pool = pool;
    whole.threads = threads;
    FrontierOptions shared = whole;
    shared.maxMemory = options.maxMemory / std::max<size_t>(1, side);
    auto optionsOf = [&](const Board& b) {
        FrontierOptions o = shared;
        if (side >= size_t(threads) && std::min(b.width, b.height) < kBigFrontier) o.threads = 1;
        return o;
    };

    std::mutex m;
    std::condition_variable cv;
    std::vector<BatchResult> results(n);
    enum : char { kPending, kSolved, kSkipped };
    std::vector<char> state(n, kPending);
    bool stop = false, hold = false;
    int running = 0;
    std::function<void(size_t)> task = [&](size_t i) {
        std::unique_lock<std::mutex> lock(m);
        if (hold && !stop) {  // taken just before the pool was held: wait behind the others
            lock.unlock();
            pool->Post([&task, i] { task(i); });
            return;
        }
        if (stop) {
            state[i] = kSkipped;
            cv.notify_all();
            return;
        }
        ++running;
        lock.unlock();
        BatchResult r = SolveOne(boards[i], method, linkCheck, optionsOf(boards[i]));
        lock.lock();
        --running;
        results[i] = std::move(r);
        state[i] = kSolved;
        cv.notify_all();
    };
    for (size_t i = 0; i < n; ++i) pool->Post([&task, i] { task(i); });

    std::unique_lock<std::mutex> lock(m);
    for (size_t i = 0; i < n && !stop; ++i) {
        cv.wait(lock, [&] { return state[i] != kPending; });
        if (OutOfMemory(results[i].error) && shared.maxMemory < options.maxMemory) {
            // Alone, with the whole limit: no new board begins until it is done.
            hold = true;
            pool->HoldTasks(true);
            cv.wait(lock, [&] { return running == 0; });
            lock.unlock();
            results[i] = SolveOne(boards[i], method, linkCheck, whole);
            pool->HoldTasks(false);
            lock.lock();
            hold = false;
        }
        lock.unlock();
        const bool more = done(i, results[i]);
        lock.lock();
        if (!more) stop = true;
    }
    // The tasks still queued refer to this frame: wait until every one has run or been skipped.
    cv.wait(lock, [&] { return std::all_of(state.begin(), state.end(), [](char s) { return s != kPending; }); });
}

}  // namespace solver
