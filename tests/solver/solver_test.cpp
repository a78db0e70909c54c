#include "puzzle/solver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/worker_pool.h"
#include "tests/solver/naive_search.h"
#include "tests/support/boards.h"

namespace solver {
void PrintTo(const Count& c, std::ostream* os) { *os << c.ToString(); }
}  // namespace solver

namespace {

using solver::Board;
using solver::Result;
using test_boards::Corridor;
using test_boards::RandomBoard;

using Cells = std::vector<std::pair<int, int>>;  // (row, column)

std::vector<int> Indices(const Board& b, const Cells& cells) {
    std::vector<int> out;
    for (auto [r, c] : cells) out.push_back(r * b.width + c);
    return out;
}

std::string Describe(const Board& b) {
    std::string s = std::to_string(b.width) + "x" + std::to_string(b.height) + " walls:";
    for (int i = 0; i < b.Cells(); ++i)
        for (int side = 1; side <= 2; ++side)
            if (b.walls[i] >> side & 1)
                s += " (" + std::to_string(i / b.width) + "," + std::to_string(i % b.width) + ")" +
                     (side == 1 ? "R" : "B");
    return s;
}

// `plain`: `got` comes from the plain search, which keeps neither exact nor fewest-turn counts.
void ExpectSame(const Result& want, const Result& got, const std::string& what, bool plain = false) {
    EXPECT_EQ(want.directedCount, got.directedCount) << what;
    EXPECT_EQ(want.minTurns, got.minTurns) << what;
    EXPECT_EQ(want.keptPath, got.keptPath) << what;
    EXPECT_FALSE(got.saturated) << what;
    if (plain) return;
    EXPECT_EQ(solver::Count(got.directedCount), got.exactCount) << what;
    // Wants from the plain search carry no fewest-turn count.
    if (!want.fewestTurnsCount.IsZero() || want.directedCount == 0) {
        EXPECT_EQ(want.fewestTurnsCount, got.fewestTurnsCount) << what;
    }
}

// Every way of solving the whole board: the plain search, the fast search with and without the
// link check, the programme, and both solvers start cell by start cell.
void ExpectAllAgree(const Board& b, const Result& want, const std::string& what) {
    ExpectSame(want, solver::SolveAllEnumerate(b, true), what + " enumerate+link");
    // Without the link check the search walks every self-avoiding path: only on small boards.
    if (b.Cells() <= 30) ExpectSame(want, solver::SolveAllEnumerate(b, false), what + " enumerate");
    ExpectSame(want, solver::SolveAllFrontier(b), what + " frontier");
    Result perCellEnum, perCellFrontier;
    for (int s = 0; s < b.Cells(); ++s) {
        solver::SearchFrom(b, s, true, perCellEnum);
        solver::SearchFromFrontier(b, s, perCellFrontier);
    }
    ExpectSame(want, perCellEnum, what + " enumerate per cell");
    ExpectSame(want, perCellFrontier, what + " frontier per cell");
}

struct Example {
    int width, height;
    uint64_t count;
    int minTurns;
    Cells kept;
    uint64_t atFewest;  // directed paths with minTurns turns
};

TEST(SolverExamples, OpenBoards) {
    const std::vector<Example> examples = {
        {1, 1, 1, 0, {{0, 0}}, 1},
        {2, 1, 2, 0, {{0, 0}, {0, 1}}, 2},
        {2, 2, 8, 2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 8},
        {3, 2, 16, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}, 4},  // U shapes from 4 corners
        {3, 3, 40, 4, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}, 24},
    };
    for (const auto& e : examples) {
        Board b = Board::Open(e.width, e.height);
        std::string what = std::to_string(e.width) + "x" + std::to_string(e.height);
        Result want{e.count, false, e.minTurns, Indices(b, e.kept), e.count, e.atFewest};
        ExpectSame(want, naive::SolveAll(b, true), what + " plain+link", true);
        ExpectSame(want, naive::SolveAll(b, false), what + " plain", true);
        ExpectAllAgree(b, want, what);
        EXPECT_EQ(e.minTurns, solver::CountTurns(b, want.keptPath)) << what;
    }
}

TEST(SolverExamples, ThreeByTwoRecordsFewerTurnsInOrder) {
    Board b = Board::Open(3, 2);
    naive::Solver plain(b, true);
    plain.Solve(0);
    std::vector<std::vector<int>> want = {
        Indices(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}),
        Indices(b, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}),
        Indices(b, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}),
    };
    EXPECT_EQ(want, plain.recorded);
    std::vector<int> turns;
    for (const auto& p : plain.recorded) turns.push_back(solver::CountTurns(b, p));
    EXPECT_EQ((std::vector<int>{4, 3, 2}), turns);
    for (bool link : {false, true}) {
        Result r;
        solver::SearchFrom(b, 0, link, r);
        EXPECT_EQ(want.back(), r.keptPath);
        EXPECT_EQ(2, r.minTurns);
    }
}

TEST(SolverExamples, NoPathFromTheMiddleOfAThreeByOne) {
    Board b = Board::Open(3, 1);
    for (bool link : {false, true}) {
        Result r;
        solver::SearchFrom(b, 1, link, r);
        EXPECT_EQ(0u, r.directedCount);
        EXPECT_EQ(solver::kNoTurns, r.minTurns);
        EXPECT_TRUE(r.keptPath.empty());
    }
    Result f;
    solver::SearchFromFrontier(b, 1, f);
    EXPECT_EQ(0u, f.directedCount);
    EXPECT_EQ(solver::kNoTurns, f.minTurns);
    EXPECT_TRUE(f.keptPath.empty());
}

TEST(SolverExamples, SearchingTwiceAddsTheCountAndKeepsTheFirstPath) {
    Board b = Board::Open(3, 3);
    Result e, f;
    for (int round = 0; round < 2; ++round) {
        solver::SearchFrom(b, 0, true, e);
        solver::SearchFromFrontier(b, 0, f);
    }
    Result once;
    solver::SearchFrom(b, 0, true, once);
    EXPECT_EQ(2 * once.directedCount, e.directedCount);
    EXPECT_EQ(once.keptPath, e.keptPath);
    ExpectSame(e, f, "twice");
}

TEST(SolverEnumerate, MatchesThePlainSearchOnRandomBoards) {
    std::mt19937 rng(20240611);
    int withPath = 0;
    for (int i = 0; i < 300; ++i) {
        int w = 1 + static_cast<int>(rng() % 5), h = 1 + static_cast<int>(rng() % 5);
        int interior = (w - 1) * h + w * (h - 1);
        Board b = RandomBoard(rng, w, h, static_cast<int>(rng() % (interior / 2 + 1)));
        Result want = naive::SolveAll(b, i % 2 == 0);
        withPath += want.directedCount > 0;
        ExpectSame(want, solver::SolveAllEnumerate(b, true), Describe(b) + " link");
        ExpectSame(want, solver::SolveAllEnumerate(b, false), Describe(b));
        ExpectSame(want, solver::SolveAllFrontier(b), Describe(b) + " frontier");
    }
    EXPECT_GT(withPath, 100);  // the set must not be mostly boards without a path
}

TEST(SolverFrontier, MatchesTheEnumerationOnRandomBoards) {
    std::mt19937 rng(77);
    int withPath = 0;
    for (int i = 0; i < 300; ++i) {
        int w = 2 + static_cast<int>(rng() % 5), h = 2 + static_cast<int>(rng() % 5);
        // A few walls at least on the largest boards keep the enumeration quick.
        int minWalls = w * h >= 30 ? 3 : 0;
        Board b = RandomBoard(rng, w, h, minWalls + static_cast<int>(rng() % (w * h / 4 + 1)));
        Result want = solver::SolveAllEnumerate(b, true);
        withPath += want.directedCount > 0;
        ExpectSame(want, solver::SolveAllFrontier(b), Describe(b));
        Result perCell;
        for (int s = 0; s < b.Cells(); ++s) solver::SearchFromFrontier(b, s, perCell);
        ExpectSame(want, perCell, Describe(b) + " per cell");
    }
    EXPECT_GT(withPath, 100);
}

TEST(SolverFrontier, OpenBoardCounts) {
    const std::vector<std::pair<int, uint64_t>> counts = {{3, 40}, {4, 552}, {5, 8648}, {6, 458696}, {7, 27070560}};
    for (auto [n, count] : counts) {
        Board b = Board::Open(n, n);
        Result f = solver::SolveAllFrontier(b);
        EXPECT_EQ(count, f.directedCount) << n;
        EXPECT_EQ(2 * n - 2, f.minTurns) << n;  // the column-by-column snake
        EXPECT_EQ(static_cast<size_t>(n * n), f.keptPath.size());
        if (n <= 6) ExpectSame(solver::SolveAllEnumerate(b, true), f, std::to_string(n));
    }
}

TEST(SolverFrontier, NonSquareBoards) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{2, 5}, {5, 2}, {4, 6}, {6, 3}, {3, 5}}) {
        Board b = Board::Open(w, h);
        ExpectAllAgree(b, naive::SolveAll(b, true), Describe(b));
    }
    // Past 64 cells the enumeration switches to wider masks; rows as wide as a mask, or half of
    // one, are the edge of its row shifts.
    for (auto [w, h] : std::vector<std::pair<int, int>>{
             {2, 40}, {40, 2}, {3, 12}, {64, 1}, {32, 2}, {33, 2}, {64, 2}, {128, 1}, {1, 128}}) {
        Board b = Board::Open(w, h);
        ExpectAllAgree(b, solver::SolveAllEnumerate(b, true), Describe(b));
    }
    for (int n : {2, 3, 4, 7, 100}) {
        for (bool row : {true, false}) {
            Board b = row ? Board::Open(n, 1) : Board::Open(1, n);
            std::vector<int> straight;
            for (int i = 0; i < n; ++i) straight.push_back(i);
            ExpectAllAgree(b, Result{2, false, 0, straight, 2, 2}, Describe(b));
        }
    }
}

TEST(SolverFrontier, BoardsWithoutACoveringPath) {
    const Board walledOff = model::ParseBoard(  // the centre closed in on all sides
        "o o o\n"
        ". - .\n"
        "o|o|o\n"
        ". - .\n"
        "o o o");
    const Board split = model::ParseBoard(  // two halves with no edge between
        "o o|o o\n"
        "o o|o o");
    const Board threeEnds = model::ParseBoard(  // three cells with a single way in
        "o|o o\n"
        ". . -\n"
        "o o o\n"
        "o|o o");
    // A 2 x 2 with one wall still has paths: the control case.
    const Board checker = model::ParseBoard(
        "o|o\n"
        "o o");
    for (const Board& b : {walledOff, split, threeEnds}) {
        ExpectAllAgree(b, Result{}, Describe(b));
        EXPECT_EQ(solver::kNoTurns, solver::SolveAllFrontier(b).minTurns);
    }
    EXPECT_GT(solver::SolveAllFrontier(checker).directedCount, 0u);
}

TEST(SolverFrontier, CountsBeyondSixtyFourBitsSaturateTheNarrowFigureOnly) {
    // A 6-wide strip 40 rows long has far more than 2^64 covering paths.
    Result r = solver::SolveAllFrontier(Board::Open(6, 40));
    EXPECT_TRUE(r.saturated);
    EXPECT_EQ(UINT64_MAX, r.directedCount);
    EXPECT_FALSE(r.exactCount.FitsIn64());
    EXPECT_EQ(240u, r.keptPath.size());
    // Counted in the other direction the exact figure is the same.
    solver::FrontierOptions fromTheTop;
    fromTheTop.countSweep = 0;
    EXPECT_EQ(r.exactCount, solver::SolveAllFrontier(Board::Open(6, 40), fromTheTop).exactCount);
    Result small = solver::SolveAllFrontier(Board::Open(6, 6));
    EXPECT_FALSE(small.saturated);
    // Past 128 bits the count is taken again in wider numbers; from either end it is the same.
    Result longer = solver::SolveAllFrontier(Board::Open(6, 56));
    EXPECT_GT(longer.exactCount.Words().size(), 2u);
    EXPECT_EQ(longer.exactCount, solver::SolveAllFrontier(Board::Open(6, 56), fromTheTop).exactCount);
    EXPECT_EQ(336u, longer.keptPath.size());
}

TEST(SolverFrontier, CountsThatOutgrowTheirWidthGoOnFromWhereTheyStopped) {
    // The count goes on in wider numbers from the step that overflowed. An open 10-wide strip
    // outgrows 64 bits, 128 and then 192 in the middle of lines that follow recorded edges; with
    // one wall its count outgrows 64 bits in the middle of a line being recorded instead. The
    // figures were taken by counting the whole board in wide numbers from the start.
    Board walled = Board::Open(10, 24);
    walled.AddWall(13, 4, 1);
    struct Case {
        Board board;
        std::string count;
        int minTurns;
        std::string atMin;
        std::vector<std::pair<int, int>> runs;  // threads, sweep
    };
    const Case cases[] = {
        {Board::Open(10, 40),
         "141018376920380028647976006202065112314246417835200859291988",
         18,
         "28120",
         {{1, -1}, {3, 0}}},
        {walled, "377439452212015586414114653164978252", 18, "28120", {{1, -1}, {3, -1}, {2, 0}}},
    };
    for (const Case& c : cases) {
        Result first;
        for (const auto& [threads, sweep] : c.runs) {
            solver::FrontierOptions o;
            o.threads = threads;
            o.countSweep = sweep;
            const Result r = solver::SolveAllFrontier(c.board, o);
            SCOPED_TRACE(testing::Message() << Describe(c.board) << ", " << threads << " threads, sweep " << sweep);
            EXPECT_EQ(c.count, r.exactCount.ToString());
            EXPECT_EQ(c.minTurns, r.minTurns);
            EXPECT_EQ(c.atMin, r.fewestTurnsCount.ToString());
            EXPECT_EQ(size_t(c.board.Cells()), r.keptPath.size());
            if (first.keptPath.empty())
                first = r;
            else
                EXPECT_EQ(first.keptPath, r.keptPath);
        }
    }
}

TEST(SolverCount, AddsCarriesHalvesAndPrints) {
    using solver::Count;
    const Count two64 = Count::FromWords({0, 1});
    EXPECT_EQ("18446744073709551616", two64.ToString());
    Count max64 = UINT64_MAX;
    max64 += 1;
    EXPECT_EQ(two64, max64);
    EXPECT_EQ("340282366920938463463374607431768211456", Count::FromWords({0, 0, 1}).ToString());
    EXPECT_EQ(Count::FromWords({0, 0, 1}), Count::FromWords({0, 0x8000000000000000ull}).Twice());
    EXPECT_EQ(Count::FromWords({0x8000000000000000ull}), two64.Half());
    EXPECT_EQ("10000000000000000000", Count(10000000000000000000ull).ToString());  // a whole chunk
    EXPECT_EQ("0", Count().ToString());
    EXPECT_TRUE(Count::FromWords({0, 0}).IsZero());
    EXPECT_EQ(UINT64_MAX, two64.Saturated64());
}

solver::FrontierOptions Threads(int threads, int sweep = -1) {
    solver::FrontierOptions o;
    o.threads = threads;
    o.countSweep = sweep;
    return o;
}

TEST(SolverFrontier, OpenTwelveByTwelveIsExactInEverySweep) {
    const solver::Count want = solver::Count::FromWords({0x56b352b40ad618d8ull, 0x176ull});
    ASSERT_EQ("6905329711608694708440", want.ToString());
    Result rows = solver::SolveAllFrontier(Board::Open(12, 12), Threads(0, 1));
    Result columns = solver::SolveAllFrontier(Board::Open(12, 12), Threads(0, 3));
    EXPECT_EQ(want, rows.exactCount);
    EXPECT_EQ(want, columns.exactCount);
    EXPECT_TRUE(rows.saturated);
    EXPECT_EQ(22, rows.minTurns);
    EXPECT_EQ(rows.keptPath, columns.keptPath);
    EXPECT_EQ(rows.fewestTurnsCount, columns.fewestTurnsCount);
}

// On an odd-width open board the lines settle into a cycle of two (the colours of a line do not
// balance), which the count then follows: 11 across and 15 down it does, on one thread and on many.
TEST(SolverFrontier, OddWidthBoardsCountTheSameOnEveryThreadCount) {
    const Board b = Board::Open(11, 15);
    Result many = solver::SolveAllFrontier(b, Threads(0));
    Result one = solver::SolveAllFrontier(b, Threads(1));
    EXPECT_EQ("6715851765482055395624500", many.exactCount.ToString());
    EXPECT_EQ(20, many.minTurns);
    EXPECT_EQ("92620", many.fewestTurnsCount.ToString());
    EXPECT_EQ(many.exactCount, one.exactCount);
    EXPECT_EQ(many.fewestTurnsCount, one.fewestTurnsCount);
    EXPECT_EQ(many.keptPath, one.keptPath);
}

// Every thread count and every sweep of the count give the same results, start cell by start
// cell too.
TEST(SolverFrontier, ThreadsAndSweepsChangeNothing) {
    std::mt19937 rng(31);
    std::vector<Board> boards = {Board::Open(9, 9), Board::Open(10, 7)};
    for (int i = 0; i < 16; ++i) {
        int w = 7 + static_cast<int>(rng() % 4), h = 7 + static_cast<int>(rng() % 4);
        boards.push_back(RandomBoard(rng, w, h, static_cast<int>(rng() % (w * h / 3))));
    }
    int withPath = 0;
    for (const Board& b : boards) {
        Result one = solver::SolveAllFrontier(b, Threads(1));
        withPath += one.directedCount > 0;
        ExpectSame(one, solver::SolveAllFrontier(b, Threads(6)), Describe(b) + " 6 threads");
        for (int sweep = 0; sweep < 4; ++sweep)
            ExpectSame(one, solver::SolveAllFrontier(b, Threads(3, sweep)),
                       Describe(b) + " sweep " + std::to_string(sweep));
    }
    EXPECT_GT(withPath, 6);
    Board b = Board::Open(8, 8);
    Result one, many;
    for (int s : {0, 9, 27, 63}) {
        solver::SearchFromFrontier(b, s, one, Threads(1));
        solver::SearchFromFrontier(b, s, many, Threads(5));
    }
    ExpectSame(one, many, "8x8 per cell");
}

// However many threads come to help with a shared step, the results are the same: with none
// the board's own thread runs every part in turn, and the first part takes every shard the others
// would have; with fewer threads than parts some take on others' shards as they finish. The odd
// width records and follows a cycle of two lines.
TEST(SolverFrontier, UnevenHelpWithASharedStepChangesNothing) {
    const Board b = Board::Open(11, 11);
    const Result one = solver::SolveAllFrontier(b, Threads(1));
    for (auto [parts, helpers] : std::vector<std::pair<int, int>>{{4, 0}, {7, 2}, {3, 6}}) {
        solver::WorkerPool pool(helpers);
        solver::FrontierOptions o = Threads(parts);
        o.pool = &pool;
        ExpectSame(one, solver::SolveAllFrontier(b, o),
                   std::to_string(parts) + " parts, " + std::to_string(helpers) + " helping");
    }
}

// Corridors (a single snake through the board): the figures are known on boards wider than the
// enumeration (or the old 15-plug key) could take.
TEST(SolverFrontier, BoardsWiderThanFifteen) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{20, 20}, {24, 17}, {31, 31}}) {
        Board b = Corridor(w, h);
        std::vector<int> snake;
        for (int r = 0; r < h; ++r)
            for (int i = 0; i < w; ++i) snake.push_back(r * w + (r % 2 ? w - 1 - i : i));
        for (int sweep : {-1, 0, 2}) {
            Result r = solver::SolveAllFrontier(b, Threads(2, sweep));
            EXPECT_EQ(2u, r.directedCount) << Describe(b);
            EXPECT_EQ(2 * (h - 1), r.minTurns);
            EXPECT_EQ(snake, r.keptPath);
            EXPECT_EQ(solver::Count(2), r.fewestTurnsCount);
        }
    }
    // A corridor with one more door: the snake, or a detour through it, still from the corner.
    Board b = Corridor(18, 16);
    b.walls[17] &= ~4;  // row 0's last-but-one cell opens down
    b.walls[18 + 17] &= ~1;
    Result r = solver::SolveAllFrontier(b, Threads(2));
    EXPECT_EQ(r.exactCount, solver::SolveAllFrontier(b, Threads(1, 2)).exactCount);
    EXPECT_GE(r.directedCount, 2u);
}

// A tighter memory limit may leave no room to record a steady line's edges, or end the solve;
// it never changes the result.
TEST(SolverFrontier, EveryMemoryLimitGivesTheSameResultOrTheError) {
    const Board b = Board::Open(10, 14);
    for (int threads : {1, 3}) {
        solver::FrontierStats st;
        const Result want = solver::SolveAllFrontier(b, Threads(threads), &st);
        ASSERT_GT(st.peakBytes, 0u);
        int solved = 0, refused = 0;
        for (int percent : {60, 95, 105, 110, 120, 150}) {
            solver::FrontierOptions o = Threads(threads);
            o.maxMemory = st.peakBytes * percent / 100;
            const std::string what = std::to_string(percent) + "% on " + std::to_string(threads) + " threads";
            try {
                const Result got = solver::SolveAllFrontier(b, o);
                EXPECT_EQ(want.exactCount, got.exactCount) << what;
                EXPECT_EQ(want.minTurns, got.minTurns) << what;
                EXPECT_EQ(want.fewestTurnsCount, got.fewestTurnsCount) << what;
                EXPECT_EQ(want.keptPath, got.keptPath) << what;
                ++solved;
            } catch (const solver::MemoryLimit&) {
                ++refused;
            }
        }
        EXPECT_GT(solved, 1) << threads;
        EXPECT_GT(refused, 0) << threads;
    }
}

TEST(SolverFrontier, MemoryLimitEndsTheSolveWithAnError) {
    solver::FrontierOptions tight;
    tight.maxMemory = size_t{2} << 20;
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(11, 11), tight), solver::MemoryLimit);
    tight.threads = 4;
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(11, 11), tight), solver::MemoryLimit);
    Result acc;
    EXPECT_THROW(solver::SearchFromFrontier(Board::Open(11, 11), 0, acc, tight), solver::MemoryLimit);
    // An open board past the limit is refused at once; a walled one of that size is tried.
    solver::FrontierOptions gig;
    gig.maxMemory = size_t{1} << 30;
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(16, 16), gig), solver::MemoryLimit);
    EXPECT_THROW(solver::SearchFromFrontier(Board::Open(17, 16), 5, acc, gig), solver::MemoryLimit);
    EXPECT_EQ(2u, solver::SolveAllFrontier(Corridor(16, 16), gig).directedCount);
    // What fits, solves.
    EXPECT_EQ(1u, solver::SolveAllFrontier(Board::Open(1, 1), tight).directedCount);
    EXPECT_EQ(8u, solver::SolveAllFrontier(Board::Open(2, 2), tight).directedCount);
}

TEST(SolverFrontier, TablesSetAsideOnDiskLetASolveFitLessMemory) {
    // Past half the limit the count's stored tables go to a file of their own: the solve then
    // fits a limit it did not fit with them all in memory (24 MiB), and finds the same.
    const Board b = Board::Open(11, 16);
    const Result want = solver::SolveAllFrontier(b);
    solver::FrontierOptions tight;
    tight.maxMemory = size_t{20} << 20;
    solver::FrontierStats within;
    const Result r = solver::SolveAllFrontier(b, tight, &within);
    EXPECT_EQ(want.exactCount, r.exactCount);
    EXPECT_EQ(want.minTurns, r.minTurns);
    EXPECT_EQ(want.fewestTurnsCount, r.fewestTurnsCount);
    EXPECT_EQ(want.keptPath, r.keptPath);
    EXPECT_LE(within.peakBytes, tight.maxMemory);
}

TEST(SolverApi, AutoPicksByBoardSizeAndAgrees) {
    EXPECT_EQ(solver::Method::Enumerate, solver::AutoMethod(Board::Open(3, 3)));
    EXPECT_EQ(solver::Method::Frontier, solver::AutoMethod(Board::Open(10, 10)));
    for (auto [w, h] : std::vector<std::pair<int, int>>{{3, 3}, {5, 4}}) {
        Board b = Board::Open(w, h);
        Result want = solver::SolveAllEnumerate(b, true);
        for (auto m : {solver::Method::Enumerate, solver::Method::Frontier, solver::Method::Auto}) {
            ExpectSame(want, solver::SolveAll(b, m, true), Describe(b));
            Result perCell;
            for (int s = 0; s < b.Cells(); ++s) solver::SearchFrom(b, s, m, true, perCell);
            ExpectSame(want, perCell, Describe(b) + " per cell");
        }
    }
}

TEST(SolverApi, RefusesBoardsItCannotTake) {
    EXPECT_THROW(solver::SolveAllEnumerate(Board::Open(0, 3), true), std::invalid_argument);
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(3, 0), nullptr), std::invalid_argument);
    EXPECT_THROW(solver::SolveAllEnumerate(Board::Open(12, 11), true), std::invalid_argument);
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(32, 32), nullptr), std::invalid_argument);
    EXPECT_THROW(solver::SolveAllFrontier(Board::Open(40, 10), Threads(1, 0)), std::invalid_argument);
    Board b = Board::Open(3, 3);
    Result r;
    EXPECT_THROW(solver::SearchFrom(b, 9, true, r), std::out_of_range);
    EXPECT_THROW(solver::SearchFromFrontier(b, -1, r), std::out_of_range);
    b.walls.pop_back();
    EXPECT_THROW(solver::SolveAllFrontier(b, nullptr), std::invalid_argument);
}

// The default limit must leave room for real tables on every target: on a 32-bit one a 64-bit
// default once shifted to nothing, and every solve was refused.
TEST(SolverApi, DefaultMemoryLimitFitsTheTarget) {
    const size_t limit = solver::FrontierOptions{}.maxMemory;
    EXPECT_GE(limit, size_t{256} << 20);
    EXPECT_LE(uint64_t{limit}, uint64_t{SIZE_MAX});
    solver::FrontierStats stats;
    const Result r = solver::SolveAllFrontier(Board::Open(8, 8), &stats);
    EXPECT_GT(r.directedCount, 0u);
    EXPECT_LT(stats.peakBytes, limit);
}

}  // namespace
