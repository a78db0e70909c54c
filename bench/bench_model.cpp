// Puzzle model: level file read and write of a large world, the same-solution test, and the
// board symmetries the generator compares with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "model/data_loader.h"

namespace {

using model::Cell;
using model::Coordinates;
using model::Level;
using model::World;

// An n × n board with random inner walls (kept on both cells) and a snake path as solution,
// shuffled in blocks so that two levels differ.
Level RandomLevel(std::mt19937& rng, int n) {
    Level level(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) level.Cells().push_back(std::make_shared<Cell>(r, c));
    std::bernoulli_distribution wall(0.2);
    auto at = [&](int r, int c) { return level.Cells()[static_cast<std::size_t>(r * n + c)]; };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (c + 1 < n && wall(rng)) at(r, c)->Wall()[1] = at(r, c + 1)->Wall()[3] = true;
            if (r + 1 < n && wall(rng)) at(r, c)->Wall()[2] = at(r + 1, c)->Wall()[0] = true;
        }
    std::vector<Coordinates> path;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < n; ++i) path.emplace_back(r, r % 2 == 0 ? i : n - 1 - i);
    std::rotate(path.begin(), path.begin() + std::uniform_int_distribution<int>(0, n * n - 1)(rng), path.end());
    level.SetSolution(std::move(path));
    level.SetPossibleSolutions(std::uniform_int_distribution<int>(1, 300)(rng));
    level.SetMinCurvesCount(std::uniform_int_distribution<int>(0, 30)(rng));
    return level;
}

World BigWorld() {
    std::mt19937 rng(42);
    World world;
    for (int i = 0; i < 1000; ++i) world.Levels().push_back(RandomLevel(rng, 8));
    return world;
}

void BM_WriteWorld_1000x8x8(benchmark::State& state) {
    const World world = BigWorld();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = model::WriteWorld(world);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteWorld_1000x8x8)->Unit(benchmark::kMillisecond);

void BM_ParseWorld_1000x8x8(benchmark::State& state) {
    const std::string text = model::WriteWorld(BigWorld());
    for (auto _ : state) {
        model::LoadResult result = model::ParseWorld(text, "bench.json");
        if (!result.ok()) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseWorld_1000x8x8)->Unit(benchmark::kMillisecond);

// The full JSON parser alone, which ParseWorld falls back to for text the quick scanner leaves.
void BM_ParseWorldGeneral_1000x8x8(benchmark::State& state) {
    const std::string text = model::WriteWorld(BigWorld());
    for (auto _ : state) {
        model::LoadResult result = model::ParseWorldGeneral(text, "bench.json");
        if (!result.ok()) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseWorldGeneral_1000x8x8)->Unit(benchmark::kMillisecond);

// Two different 8 × 8 levels: every one of the 24 comparisons runs (and fails).
void BM_HasSameSolution_8x8_Different(benchmark::State& state) {
    std::mt19937 rng(1);
    const Level a = RandomLevel(rng, 8);
    Level b = RandomLevel(rng, 8);
    while (a.HasSameSolution(b)) b = RandomLevel(rng, 8);
    for (auto _ : state) benchmark::DoNotOptimize(a.HasSameSolution(b));
}
BENCHMARK(BM_HasSameSolution_8x8_Different);

// A near miss: the other solution differs only in its last two points, so the direct comparison
// reads the whole path before the 23 others run.
void BM_HasSameSolution_8x8_NearMiss(benchmark::State& state) {
    std::mt19937 rng(2);
    const Level a = RandomLevel(rng, 8);
    Level b = a;
    std::vector<Coordinates> path = a.Solution().value();
    std::swap(path[62], path[63]);
    b.SetSolution(std::move(path));
    for (auto _ : state) benchmark::DoNotOptimize(a.HasSameSolution(b));
}
BENCHMARK(BM_HasSameSolution_8x8_NearMiss);

// The generator's repeat test: the eight orientations of a board compared with another board.
void BM_BoardOrientationsEquals_8x8(benchmark::State& state) {
    std::mt19937 rng(3);
    const Level a = RandomLevel(rng, 8);
    const Level b = RandomLevel(rng, 8);
    for (auto _ : state) {
        const Level h = Level::FlipHorizontal(b);
        const Level v = Level::FlipVertical(b);
        const Level hv = Level::FlipVertical(h);
        const Level cw = Level::TrasposeClockwise(b);
        const Level acw = Level::TrasposeUnClockwise(b);
        const Level cwh = Level::FlipHorizontal(cw);
        const Level cwv = Level::FlipVertical(cw);
        bool same = a.Equals(b) || a.Equals(h) || a.Equals(v) || a.Equals(hv) || a.Equals(cw) || a.Equals(acw) ||
                    a.Equals(cwh) || a.Equals(cwv);
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_BoardOrientationsEquals_8x8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
