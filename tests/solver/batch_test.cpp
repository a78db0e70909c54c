#include "puzzle/batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/solver.h"
#include "puzzle/worker_pool.h"
#include "tests/support/boards.h"

namespace {

using solver::BatchResult;
using solver::Board;
using test_boards::Corridor;

solver::FrontierOptions Threads(int n, size_t maxMemory = solver::kDefaultMaxMemory) {
    solver::FrontierOptions o;
    o.threads = n;
    o.maxMemory = maxMemory;
    return o;
}

TEST(SolverBatch, SideBySideGivesEveryBoardsResultInOrder) {
    std::mt19937 rng(5);
    std::vector<Board> boards;
    for (int k = 0; k < 24; ++k) {
        const int w = 3 + static_cast<int>(rng() % 6), h = 3 + static_cast<int>(rng() % 6);
        boards.push_back(test_boards::RandomBoard(rng, w, h, static_cast<int>(rng() % (w * h / 4 + 1))));
    }
    boards.insert(boards.begin() + 7, Corridor(14, 14));
    boards.push_back(Board::Open(9, 9));
    std::vector<solver::Result> want;
    for (const Board& b : boards) want.push_back(solver::SolveAll(b, solver::Method::Auto));
    for (int threads : {1, 3, 8}) {
        size_t next = 0;
        solver::SolveBatch(boards, solver::Method::Auto, true, Threads(threads), [&](size_t n, BatchResult& r) {
            EXPECT_EQ(next++, n);
            EXPECT_FALSE(r.error);
            EXPECT_EQ(want[n].exactCount, r.result.exactCount) << n << " on " << threads;
            EXPECT_EQ(want[n].minTurns, r.result.minTurns);
            EXPECT_EQ(want[n].keptPath, r.result.keptPath);
            EXPECT_EQ(want[n].fewestTurnsCount, r.result.fewestTurnsCount);
            return true;
        });
        EXPECT_EQ(boards.size(), next) << threads;
    }
    // Fewer boards than threads: each shares its steps with the idle ones.
    std::vector<Board> two = {Board::Open(10, 10), Corridor(14, 14)};
    std::vector<solver::Result> got;
    solver::SolveBatch(two, solver::Method::Frontier, true, Threads(6), [&](size_t, BatchResult& r) {
        got.push_back(r.result);
        return true;
    });
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(solver::SolveAllFrontier(two[0]).exactCount, got[0].exactCount);
    EXPECT_EQ(2u, got[1].directedCount);
}

TEST(SolverBatch, StoppingSkipsTheRest) {
    std::vector<Board> boards(30, Board::Open(6, 6));
    int calls = 0;
    solver::SolveBatch(boards, solver::Method::Frontier, true, Threads(4), [&](size_t n, BatchResult&) {
        ++calls;
        return n < 2;
    });
    EXPECT_EQ(3, calls);
}

TEST(SolverBatch, ABoardPastItsShareIsSolvedAloneWithTheWholeLimit) {
    const Board big = Board::Open(10, 10);
    solver::FrontierStats st;
    const solver::Result want = solver::SolveAllFrontier(big, Threads(1), &st);
    // Four side by side get a quarter each, too little for the 10 x 10; alone it fits.
    const size_t limit = st.peakBytes * 2;
    std::vector<Board> boards = {Board::Open(4, 4), big, Board::Open(5, 4), Board::Open(6, 5)};
    std::vector<BatchResult> got;
    solver::SolveBatch(boards, solver::Method::Frontier, true, Threads(4, limit), [&](size_t, BatchResult& r) {
        got.push_back(r);
        return true;
    });
    ASSERT_EQ(4u, got.size());
    EXPECT_FALSE(got[1].error);
    EXPECT_EQ(want.exactCount, got[1].result.exactCount);
    EXPECT_EQ(want.keptPath, got[1].result.keptPath);
    // What does not fit even alone is handed back as the board's error.
    got.clear();
    solver::SolveBatch(boards, solver::Method::Frontier, true, Threads(4, st.peakBytes / 2),
                       [&](size_t, BatchResult& r) {
                           got.push_back(r);
                           return !r.error;
                       });
    ASSERT_EQ(2u, got.size());
    ASSERT_TRUE(got[1].error);
    EXPECT_THROW(std::rethrow_exception(got[1].error), solver::MemoryLimit);
}

TEST(SolverPool, SlotsRunOnceEachWhetherHelpedOrNot) {
    solver::WorkerPool pool(3);
    std::atomic<int> sum{0};
    std::atomic<int> left{6};
    // Six tasks on three threads, each sharing its work out: the asker runs what nobody helps with.
    for (int t = 0; t < 6; ++t)
        pool.Post([&] {
            pool.ForEachSlot(5, [&](int slot) { sum += slot + 1; });
            --left;
        });
    while (left > 0) std::this_thread::yield();
    EXPECT_EQ(6 * 15, sum.load());
    EXPECT_THROW(pool.ForEachSlot(4,
                                  [](int slot) {
                                      if (slot == 2) throw std::runtime_error("slot 2");
                                  }),
                 std::runtime_error);
}

// A task posted only where it can begin at once: never while tasks are held, nor on a pool of no
// threads, and refused it is handed back whole; once a thread waits for work, it runs.
TEST(SolverPool, AnIdleOnlyTaskIsRefusedWhereItWouldWait) {
    std::atomic<int> ran{0};
    std::function<void()> task = [&] { ++ran; };
    solver::WorkerPool none(0);
    EXPECT_FALSE(none.PostIfIdle(task));
    solver::WorkerPool pool(2);
    if (pool.Threads() == 0) {  // a system without threads (single-threaded WebAssembly)
        EXPECT_FALSE(pool.PostIfIdle(task));
        return;
    }
    pool.HoldTasks(true);
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(pool.PostIfIdle(task));
        std::this_thread::yield();
    }
    ASSERT_TRUE(task);
    pool.HoldTasks(false);
    // The threads may not have begun to wait yet.
    for (int i = 0; i < 1'000'000 && !pool.PostIfIdle(task); ++i) std::this_thread::yield();
    for (int i = 0; i < 1'000'000 && ran == 0; ++i) std::this_thread::yield();
    EXPECT_EQ(1, ran.load());
}

}  // namespace
