// Grading one board: unique boards with minimal walls from the constructive generator (seeds 1 to
// 100 per size), each graded once per iteration; the median and the 95th percentile of one grading
// in milliseconds, and the share of each grade. Also open boards, the many-solution extreme.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "puzzle/construct.h"
#include "puzzle/grader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

solver::Board BoardOf(const model::Level& level) {
    solver::Board b = solver::Board::Open(level.Width(), level.Height());
    for (const auto& cell : level.Cells())
        for (int side = 0; side < 4; ++side)
            if (cell->HasWall(side)) b.AddWall(cell->Row(), cell->Column(), side);
    return b;
}

void BM_GradeUnique(benchmark::State& state) {
    const int side = int(state.range(0));
    std::vector<solver::Board> boards;
    for (uint64_t seed = 1; seed <= 100; ++seed)
        if (auto level = tools::Construct({side, side, 0, 1, true, seed})) boards.push_back(BoardOf(*level));
    std::vector<double> times;
    int grades[solver::kGradeCount] = {};
    for (auto _ : state) {
        times.clear();
        std::fill(std::begin(grades), std::end(grades), 0);
        for (const solver::Board& b : boards) {
            const auto t0 = Clock::now();
            const solver::Grade g = solver::GradeBoard(b);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (g.grade >= 0) ++grades[g.grade];
        }
    }
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["p95_ms"] = Quantile(times, 0.95);
    state.counters["max_ms"] = Quantile(times, 1.0);
    for (int g = 0; g < solver::kGradeCount; ++g)
        state.counters["grade" + std::to_string(g)] = double(grades[g]) / double(boards.size());
}
BENCHMARK(BM_GradeUnique)->Arg(6)->Arg(8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_GradeOpen(benchmark::State& state) {
    const int side = int(state.range(0));
    const solver::Board b = solver::Board::Open(side, side);
    for (auto _ : state) benchmark::DoNotOptimize(solver::GradeBoard(b));
}
BENCHMARK(BM_GradeOpen)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
