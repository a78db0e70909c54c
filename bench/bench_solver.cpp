// The covering-path solver: the enumerating search against the plain one it replaces, the frontier
// programme on boards the enumeration cannot finish, where the two meet (the Auto choice), and how
// the programme's time and memory grow with the board.
//
// Counters: count (directed covering paths, as near as a double holds it; the label has it
// exactly), turns (fewest), programmes (runs of the dynamic programme), joins (path-walk questions
// answered at one frontier line), walk_share (the kept-path walk's part of the solve), peak_states
// (largest state table of one step), peak_bytes (tables and stored states held at once). The label
// holds the exact count and the kept path as row-column digit pairs (row,column past 10 x 10).
//
// Boards drawn at random are drawn until they have a covering path, so that the figures time a
// whole solve and not the quick refusal of a board without one; `draws` says how many it took, and
// the label says so when no board of a set had a path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/batch.h"
#include "puzzle/solver.h"
#include "tests/solver/naive_search.h"

namespace {

using solver::Board;
using solver::Result;

std::string PathLabel(const Board& b, const std::vector<int>& path) {
    if (path.empty()) return "no path";
    const bool digits = b.width <= 10 && b.height <= 10;
    std::string s;
    for (int c : path) {
        if (!s.empty()) s += ' ';
        s += std::to_string(c / b.width) + (digits ? "" : ",") + std::to_string(c % b.width);
    }
    return s;
}

double Approx(const solver::Count& c) {
    double v = 0;
    for (size_t i = c.Words().size(); i-- > 0;) v = v * 18446744073709551616.0 + static_cast<double>(c.Words()[i]);
    return v;
}

// The count exactly, and the kept path.
void Report(benchmark::State& state, const Board& b, const Result& r) {
    state.counters["count"] = Approx(r.exactCount);
    state.counters["turns"] = r.minTurns;
    state.SetLabel("count " + r.exactCount.ToString() + ": " + PathLabel(b, r.keptPath));
}

// Walls as the generator draws them (any interior edge, a border draw skipped).
Board DrawWalls(std::mt19937& rng, int width, int height, int walls) {
    Board b = Board::Open(width, height);
    for (int placed = 0; placed < walls;) {
        int r = static_cast<int>(rng() % height), c = static_cast<int>(rng() % width);
        int side = static_cast<int>(rng() % 4);
        if (b.Neighbor(r * width + c, side) < 0) continue;
        b.AddWall(r, c, side);
        ++placed;
    }
    return b;
}

// Draws boards until one has a covering path (at most `tries`); `draws` counts them. Without one
// the last board drawn is returned, and `found` is false.
Board DrawWithPath(std::mt19937& rng, int width, int height, int walls, int& draws, bool& found, int tries = 100000) {
    Board b;
    for (found = false; !found && draws < tries;) {
        b = DrawWalls(rng, width, height, walls);
        ++draws;
        found = solver::SolveAllFrontier(b).directedCount > 0;
    }
    return b;
}

void ReportStats(benchmark::State& state, const solver::FrontierStats& st) {
    state.counters["programmes"] = st.programmes;
    state.counters["joins"] = st.joins;
    // The kept-path walk's part of the whole solve (of the last iteration).
    state.counters["walk_share"] = st.seconds > 0 ? st.walkSeconds / st.seconds : 0;
    state.counters["peak_states"] = static_cast<double>(st.peakStates);
    state.counters["peak_bytes"] = static_cast<double>(st.peakBytes);
}

// A covering path drawn at random (serpentine, then end moves that re-route it), and `walls`
// walls on edges it does not use, drawn with a fixed seed: a walled board that still has a path.
Board WalledBoard(int width, int height, int walls, unsigned seed) {
    std::mt19937 rng(seed);
    Board b = Board::Open(width, height);
    std::vector<int> path;
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) path.push_back(r * width + (r % 2 ? width - 1 - i : i));
    for (int step = 0; step < 20 * width * height; ++step) {
        if (rng() & 1) std::reverse(path.begin(), path.end());
        int end = path.back(), nb = b.Neighbor(end, static_cast<int>(rng() % 4));
        if (nb < 0 || nb == path[path.size() - 2]) continue;
        auto at = std::find(path.begin(), path.end(), nb);
        std::reverse(at + 1, path.end());
    }
    std::vector<std::pair<int, int>> used;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        used.emplace_back(std::min(path[i], path[i + 1]), std::max(path[i], path[i + 1]));
    std::vector<std::pair<int, int>> free;
    for (int c = 0; c < width * height; ++c)
        for (int side : {1, 2}) {
            int nb = b.Neighbor(c, side);
            if (nb >= 0 && std::find(used.begin(), used.end(), std::pair{c, nb}) == used.end())
                free.emplace_back(c, side);
        }
    std::shuffle(free.begin(), free.end(), rng);
    for (int k = 0; k < walls && k < static_cast<int>(free.size()); ++k)
        b.AddWall(free[k].first / width, free[k].first % width, free[k].second);
    return b;
}

// Enumerate with the link check, open n x n.
void BM_Enumerate(benchmark::State& state) {
    Board b = Board::Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    Result r;
    for (auto _ : state) benchmark::DoNotOptimize(r = solver::SolveAllEnumerate(b, true));
    Report(state, b, r);
}
BENCHMARK(BM_Enumerate)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enumerate)->Arg(7)->Unit(benchmark::kSecond)->Iterations(1);

// The plain search (copy per step, linear membership), with the link check, open n x n.
void BM_PlainSearch(benchmark::State& state) {
    Board b = Board::Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    Result r;
    for (auto _ : state) benchmark::DoNotOptimize(r = naive::SolveAll(b, true));
    Report(state, b, r);
}
BENCHMARK(BM_PlainSearch)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSearch)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1);

// The frontier programme, open n x n.
void BM_Frontier(benchmark::State& state) {
    Board b = Board::Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    Result r;
    solver::FrontierStats st;
    for (auto _ : state) {
        st = {};
        benchmark::DoNotOptimize(r = solver::SolveAllFrontier(b, &st));
    }
    Report(state, b, r);
    ReportStats(state, st);
}
BENCHMARK(BM_Frontier)->Arg(7)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

// The frontier programme, 10 x 10 with walls off a hidden covering path (fixed seed).
void BM_FrontierWalled(benchmark::State& state) {
    Board b = WalledBoard(10, 10, static_cast<int>(state.range(0)), 42);
    Result r;
    solver::FrontierStats st;
    for (auto _ : state) {
        st = {};
        benchmark::DoNotOptimize(r = solver::SolveAllFrontier(b, &st));
    }
    Report(state, b, r);
    ReportStats(state, st);
}
BENCHMARK(BM_FrontierWalled)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Walls as the generator draws them (any interior edge), 10 x 10, fixed seed, the first such
// board with a covering path: with many walls most drawn boards have none.
void BM_FrontierRandomWalls(benchmark::State& state) {
    std::mt19937 rng(42);
    int draws = 0;
    bool found = false;
    Board b = DrawWithPath(rng, 10, 10, static_cast<int>(state.range(0)), draws, found);
    Result r;
    solver::FrontierStats st;
    for (auto _ : state) {
        st = {};
        benchmark::DoNotOptimize(r = solver::SolveAllFrontier(b, &st));
    }
    Report(state, b, r);
    ReportStats(state, st);
    state.counters["draws"] = draws;
    if (!found) state.SetLabel("no board with a covering path in " + std::to_string(draws) + " draws");
}
BENCHMARK(BM_FrontierRandomWalls)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// A batch of boards as the generator draws them (n x n, `walls` walls, fixed seed), each drawn
// until it has a covering path, solved one after the other; walk_share is the kept-path walk's
// part of the batch's whole time. Arguments: n, walls, threads.
void BM_FrontierGeneratorBoards(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), walls = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::vector<Board> boards;
    int draws = 0;
    bool found = true;
    for (int k = 0; k < 40 && found; ++k) {
        Board b = DrawWithPath(rng, n, n, walls, draws, found, draws + 100000);
        if (found) boards.push_back(b);
    }
    solver::FrontierOptions options;
    options.threads = static_cast<int>(state.range(2));
    solver::FrontierStats st;
    int withPath = 0;
    for (auto _ : state) {
        st = {};
        withPath = 0;
        for (const Board& b : boards) withPath += solver::SolveAllFrontier(b, options, &st).directedCount > 0;
    }
    state.counters["boards"] = static_cast<double>(boards.size());
    state.counters["with_path"] = withPath;
    state.counters["draws"] = draws;
    state.counters["walk_share"] = st.seconds > 0 ? st.walkSeconds / st.seconds : 0;
    state.counters["programmes"] = st.programmes;
    if (boards.empty()) state.SetLabel("no board with a covering path");
}
BENCHMARK(BM_FrontierGeneratorBoards)
    ->Args({8, 14, 1})
    ->Args({8, 19, 1})
    ->Args({10, 20, 1})
    ->Args({10, 30, 1})
    ->Unit(benchmark::kMillisecond);

// A level file's worth of boards solved as dotpath-solve solves them: side by side, a board a
// thread (threads 0: every core), results in order. 500 boards n x n with `walls` walls, each
// with a covering path. Arguments: n, walls, threads.
void BM_SolveBatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), walls = static_cast<int>(state.range(1));
    std::mt19937 rng(11);
    std::vector<Board> boards;
    int draws = 0;
    bool found = true;
    for (int k = 0; k < 500 && found; ++k) {
        Board b = DrawWithPath(rng, n, n, walls, draws, found, draws + 100000);
        if (found) boards.push_back(b);
    }
    solver::FrontierOptions options;
    options.threads = static_cast<int>(state.range(2));
    solver::Count total;
    for (auto _ : state) {
        total = {};
        solver::SolveBatch(boards, solver::Method::Auto, true, options, [&](size_t, solver::BatchResult& r) {
            total += r.result.exactCount;
            return true;
        });
    }
    state.counters["boards"] = static_cast<double>(boards.size());
    state.counters["draws"] = draws;
    state.counters["boards_per_s"] =
        benchmark::Counter(double(boards.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("all boards' count " + total.ToString());
}
BENCHMARK(BM_SolveBatch)
    ->Args({8, 10, 1})
    ->Args({8, 10, 0})
    ->Args({10, 20, 1})
    ->Args({10, 20, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Open boards on every core (threads 0) against one; peak_bytes is the tables' peak memory.
void BM_FrontierThreads(benchmark::State& state) {
    Board b = Board::Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    solver::FrontierOptions options;
    options.threads = static_cast<int>(state.range(1));
    Result r;
    solver::FrontierStats st;
    for (auto _ : state) {
        st = {};
        benchmark::DoNotOptimize(r = solver::SolveAllFrontier(b, options, &st));
    }
    Report(state, b, r);
    ReportStats(state, st);
}
BENCHMARK(BM_FrontierThreads)
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({12, 1})
    ->Args({12, 2})
    ->Args({12, 4})
    ->Args({12, 8})
    ->Args({12, 15})
    ->Args({12, 0})
    ->Args({13, 1})
    ->Args({13, 0})
    ->Args({14, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Growth with the board's width: 6 to 12 columns, 8 rows. The programme sweeps along the shorter
// side, so past 8 columns the frontier stays 8 cells wide and only the sweep gets longer.
void BM_FrontierWidth(benchmark::State& state) {
    Board b = Board::Open(static_cast<int>(state.range(0)), 8);
    Result r;
    solver::FrontierStats st;
    for (auto _ : state) {
        st = {};
        benchmark::DoNotOptimize(r = solver::SolveAllFrontier(b, &st));
    }
    state.counters["count"] = Approx(r.exactCount);
    state.counters["turns"] = r.minTurns;
    state.SetLabel("count " + r.exactCount.ToString());
    ReportStats(state, st);
}
BENCHMARK(BM_FrontierWidth)->DenseRange(6, 12)->Unit(benchmark::kMillisecond);

// Square boards past 10 x 10, where the frontier itself widens.
BENCHMARK(BM_Frontier)->Arg(11)->Arg(12)->Unit(benchmark::kSecond)->Iterations(1);

// One start cell of the programme, as a caller that spreads the search over frames runs it:
// the first cell (which also walks the kept path) and a later one (the count alone).
void BM_FrontierOneStart(benchmark::State& state) {
    Board b = Board::Open(10, 10);
    int cell = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Result acc;
        if (cell > 0) acc.minTurns = 0;  // a path with fewer turns already kept: count only
        solver::SearchFromFrontier(b, cell, acc);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_FrontierOneStart)->Arg(0)->Arg(55)->Unit(benchmark::kMillisecond);

// Where Auto switches: both methods on small boards, open and with a quarter of the cells' worth
// of walls (generator style, fixed seed). Arguments: width, height, walls, method (0 enumerate,
// 1 frontier).
void BM_Crossover(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::mt19937 rng(5);
    Board b = Board::Open(w, h);
    for (int placed = 0; placed < state.range(2);) {
        int r = static_cast<int>(rng() % h), c = static_cast<int>(rng() % w);
        int side = static_cast<int>(rng() % 4);
        if (b.Neighbor(r * w + c, side) < 0) continue;
        b.AddWall(r, c, side);
        ++placed;
    }
    Result r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = state.range(3) == 0 ? solver::SolveAllEnumerate(b, true)
                                                         : solver::SolveAllFrontier(b));
    state.counters["count"] = static_cast<double>(r.directedCount);
}
void CrossoverArgs(benchmark::internal::Benchmark* bench) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}})
        for (int walls : {0, w * h / 4})
            for (int method : {0, 1}) bench->Args({w, h, walls, method});
}
BENCHMARK(BM_Crossover)->Apply(CrossoverArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
