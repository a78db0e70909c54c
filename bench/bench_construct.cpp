// Boards made to order: the time to make one board with exactly one covering path and no wall
// that could go, over many seeds; and unique 8 x 8 boards per second against the random
// generator run with the 8 x 8 world's hard settings.
//
// Counters are in milliseconds unless named otherwise. max_step_ms is the longest single step, what
// a caller spreading the work over frames has to fit into one frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/headless/headless_platform.h"
#include "puzzle/construct.h"
#include "scenes/scenes.h"
#include "tools/maze_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

struct Made {
    double ms = 0;
    double maxStepMs = 0;
    tools::ConstructStats stats;
    int walls = 0;
};

Made MakeOne(const tools::ConstructOptions& o, bool shortSteps = false) {
    Made m;
    tools::Constructor c(o);
    c.SetShortSteps(shortSteps);
    const auto began = Clock::now();
    for (bool more = true; more;) {
        const auto t0 = Clock::now();
        more = c.Step();
        m.maxStepMs = std::max(m.maxStepMs, Ms(Clock::now() - t0));
    }
    m.ms = Ms(Clock::now() - began);
    m.stats = c.Stats();
    if (c.Result()) m.walls = c.Result()->GetWallCount();
    return m;
}

// One unique board with minimal walls per seed, seeds 1 to 200. Arguments: the side of the square,
// and 1 for short steps (what a frame task would use).
void BM_ConstructUniqueMinimal(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool shortSteps = state.range(1) != 0;
    const int seeds = 200;
    std::vector<double> times;
    double maxStep = 0, walls = 0, tests = 0;
    for (auto _ : state) {
        times.clear();
        for (int s = 1; s <= seeds; ++s) {
            Made m = MakeOne({side, side, 0, 1, true, uint64_t(s)}, shortSteps);
            times.push_back(m.ms);
            maxStep = std::max(maxStep, m.maxStepMs);
            walls += m.walls;
            tests += m.stats.tests;
        }
    }
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["p95_ms"] = Quantile(times, 0.95);
    state.counters["max_ms"] = Quantile(times, 1.0);
    state.counters["max_step_ms"] = maxStep;
    state.counters["walls"] = walls / double(seeds * state.iterations());
    state.counters["tests"] = tests / double(seeds * state.iterations());
}
BENCHMARK(BM_ConstructUniqueMinimal)
    ->Args({6, 0})
    ->Args({8, 0})
    ->Args({10, 0})
    ->Args({8, 1})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

std::map<std::string, int> ReadSettings(const std::string& path) {
    std::map<std::string, int> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    return values;
}

// Unique 8 x 8 boards whose best path has the hard run's turns, per second of work: made to order
// (with and without minimal walls), and kept by the random generator's hard run as it stands
// (walls, turns and boards from data/8x8.settings), which keeps them only when they happen to come.
void BM_UniqueBoardsPerSecond(benchmark::State& state) {
    platform::log::SetQuiet(true);
    const auto settings = ReadSettings(std::string(DOTPATH_BENCH_DATA_DIR) + "/8x8.settings");
    const int turns = settings.at("hard_turns");
    double constructed = 0, constructedMinimal = 0, random = 0;
    int uniqueKept = 0, boards = 0;
    for (auto _ : state) {
        auto rate = [&](bool minimal) {
            const int count = 100;
            const auto t0 = Clock::now();
            for (int s = 1; s <= count; ++s)
                benchmark::DoNotOptimize(tools::Construct({8, 8, turns, 1, minimal, uint64_t(s)}));
            return count / (Ms(Clock::now() - t0) / 1000);
        };
        constructed = rate(false);
        constructedMinimal = rate(true);

        std::string tmpl = (std::filesystem::temp_directory_path() / "dotpath-bench-XXXXXX").string();
        const std::string folder = ::mkdtemp(tmpl.data());
        platform::Engine engine;
        headless::HeadlessPlatform host(engine, folder);
        scenes::RegisterToolScenes(engine);
        engine.LoadSceneNow("10_Generator");
        auto* g = engine.FindObjectOfType<tools::MazeGenerator>();
        g->width = settings.at("width");
        g->height = settings.at("height");
        g->wallCount = settings.at("hard_walls");
        g->minCurvesAccepted = turns;
        g->levelMaxCount = settings.at("hard_boards");
        g->stopIfMaxCountReached = true;
        g->maxTestWithoutResult = 500;
        g->saveFolder = folder;
        const auto t0 = Clock::now();
        g->GenerateLevels(0);
        while (g->IsGenerating()) host.Frame(1.0 / 60);
        const double seconds = Ms(Clock::now() - t0) / 1000;
        uniqueKept = int(std::count_if(g->levels.begin(), g->levels.end(),
                                       [](const model::Level& l) { return l.PossibleSolutions() == 1; }));
        boards = g->boardsCount;
        random = uniqueKept / seconds;
        std::filesystem::remove_all(folder);
    }
    state.counters["constructed_per_s"] = constructed;
    state.counters["constructed_minimal_per_s"] = constructedMinimal;
    state.counters["random_boards"] = boards;
    state.counters["random_unique_kept"] = uniqueKept;
    state.counters["random_per_s"] = random;
    if (random > 0) {
        state.counters["ratio"] = constructed / random;
        state.counters["ratio_minimal"] = constructedMinimal / random;
    }
}
BENCHMARK(BM_UniqueBoardsPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
