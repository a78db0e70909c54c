// Grading one board: unique boards with minimal walls from the constructive generator (seeds 1 to
// 100 per size), each graded once per iteration; the median and the 95th percentile of one grading
// in milliseconds, and the share of each grade. Also open boards, the many-solution extreme, and
// every shipped level: per world the median and slowest grading and the longest single turn (what
// a frame task waits for at most when it grades a turn at a time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/data_loader.h"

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

const char* const kWorlds[] = {"4x4", "5x5", "5x7", "6x6", "6x8", "7x7", "8x8", "9x9", "10x10"};

void BM_GradeShipped(benchmark::State& state) {
    const std::string name = kWorlds[state.range(0)];
    std::ifstream in(std::string(DOTPATH_BENCH_DATA_DIR) + "/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    const model::LoadResult loaded = model::ParseWorld(text.str(), name);
    if (!loaded.ok()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    state.SetLabel(name);
    std::vector<solver::Board> boards;
    for (const model::Level& level : loaded.world->Levels()) boards.push_back(model::LevelBoard::Of(level));
    std::vector<double> times;
    double longestTurn = 0;
    int slowest = 0;
    for (auto _ : state) {
        times.clear();
        for (const solver::Board& b : boards) {
            const auto t0 = Clock::now();
            solver::GradeRun run(b);
            for (;;) {
                const auto turn = Clock::now();
                const bool done = run.Step();
                longestTurn =
                    std::max(longestTurn, std::chrono::duration<double, std::milli>(Clock::now() - turn).count());
                if (done) break;
            }
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        slowest = int(std::max_element(times.begin(), times.end()) - times.begin()) + 1;
    }
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["max_ms"] = Quantile(times, 1.0);
    state.counters["slowest_level"] = slowest;
    state.counters["longest_turn_ms"] = longestTurn;
}
BENCHMARK(BM_GradeShipped)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
