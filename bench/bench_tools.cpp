// The authoring tools: every curation operation over a 2,000-level world, through the curation
// scene's LevelBuilder on the headless engine (each operation lays out the level on show) and
// as plain functions over the World; the same-solution cleaning step by step as the designer's
// window runs it; the generator's solve of one board; a generation run with the 8 x 8 world's hard
// settings on 1 to all cores, beside the one-board-at-a-time stepper, and in the generator's window
// with its frames' main-thread time; a run of the constructive method.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/headless/headless_platform.h"
#include "puzzle/solver.h"
#include "scenes/scenes.h"
#include "tools/batch/construct_run.h"
#include "tools/batch/curation.h"
#include "tools/batch/editing.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/grid.h"
#include "tools/batch/parallel_run.h"
#include "tools/batch/solver_bridge.h"
#include "tools/level_builder.h"
#include "tools/maze_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dotpath-bench-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

// Levels as the generator makes them: random 6 x 6 boards with 8 walls, each with its count and
// its kept path of fewest turns. Boards without a covering path are skipped.
const std::string& LevelFile(int count) {
    static std::string folder;
    static int made = 0;
    if (made == count) return folder;
    if (folder.empty()) folder = TempFolder();
    std::mt19937 random(2024);
    model::World world;
    while (int(world.Levels().size()) < count) {
        tools::Grid grid(6, 6, 8, random);
        solver::Result r = solver::SolveAll(tools::BoardOf(grid), solver::Method::Auto);
        if (r.keptPath.empty()) continue;
        model::Level level(6, 6);
        for (const auto& row : grid.Cells())
            for (const auto& cell : row) level.Cells().push_back(cell);
        std::vector<model::CellPtr> path;
        for (int i : r.keptPath) path.push_back(grid.Cells()[size_t(i / 6)][size_t(i % 6)]);
        level.SetSolution(path);
        level.SetPossibleSolutions(tools::StoredSolutions(r.directedCount));
        level.SetMinCurvesCount(r.minTurns);
        world.Levels().push_back(std::move(level));
    }
    platform::DataFolder::WriteFileAtomic(folder + "/levels.json", model::WriteWorld(world));
    made = count;
    return folder;
}

const model::World& Levels2000() {
    static const model::World world = [] {
        model::LoadResult read =
            model::ParseWorld(platform::DataFolder::ReadDiskFile(LevelFile(2000) + "/levels.json").text, "levels");
        return *read.world;
    }();
    return world;
}

// ---- through the curation scene ----

struct Scene {
    platform::Engine engine;
    headless::HeadlessPlatform host{engine, LevelFile(2000)};
    tools::LevelBuilder* builder = nullptr;
    Scene() {
        scenes::RegisterToolScenes(engine);
        engine.LoadSceneNow("11_LevelBuilder");
        builder = engine.FindObjectOfType<tools::LevelBuilder>();
        builder->fileName = "levels.json";
        builder->cleanBudgetMs = 0;
        host.Frame(1.0 / 60);
    }
};

// What the command line did through the scene for the operations it held itself: change the
// list, then display.
void ShowFirst(tools::LevelBuilder& b) {
    b.index = 0;
    b.Display();
}

void RunOnScene(benchmark::State& state, const std::function<void(Scene&)>& operation) {
    platform::log::SetQuiet(true);
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.builder->world = Levels2000();
        state.ResumeTiming();
        operation(scene);
        scene.host.Frame(1.0 / 60);  // the frame that ends the old display's dots
    }
    state.counters["levels_after"] = double(scene.builder->LevelCount());
}

void BM_Scene_RemoveMinCurves(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        s.builder->minCurvesCount = 12;
        s.builder->RemoveMinCurvesCount();
    });
}
void BM_Scene_RemoveMaxSolutions(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        s.builder->maxSolutionCount = 20;
        s.builder->RemoveMaxSolutionCount();
    });
}
void BM_Scene_SortNatural(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) { s.builder->Sort(); });
}
void BM_Scene_SortMinCurvesAsc(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) { s.builder->SortByMinCurveAsc(); });
}
void BM_Scene_SortMinCurvesDesc(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) { s.builder->SortByMinCurveDesc(); });
}
void BM_Scene_SortDifficulty(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        tools::curation::SortByDifficulty(s.builder->world);
        ShowFirst(*s.builder);
    });
}
void BM_Scene_Append(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        model::FileText text = platform::DataFolder::ReadDiskFile(LevelFile(2000) + "/levels.json");
        model::LoadResult read = model::ParseWorld(text.text, "levels.json");
        tools::curation::Append(s.builder->world, *read.world);
        ShowFirst(*s.builder);
    });
}
void BM_Scene_Keep(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        tools::curation::Keep(s.builder->world, 500);
        ShowFirst(*s.builder);
    });
}
void BM_Scene_Spread(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        tools::curation::Spread(s.builder->world, 500);
        ShowFirst(*s.builder);
    });
}
void BM_Scene_ClearSameSolutions(benchmark::State& state) {
    RunOnScene(state, [](Scene& s) {
        s.builder->ClearSameSolutions();
        while (s.builder->IsCleaning()) s.host.Frame(1.0 / 60);
    });
}
BENCHMARK(BM_Scene_RemoveMinCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_RemoveMaxSolutions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_SortNatural)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_SortMinCurvesAsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_SortMinCurvesDesc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_SortDifficulty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_Keep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_Spread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene_ClearSameSolutions)->Unit(benchmark::kMillisecond)->Iterations(3);

// An edit of an 8 x 8 level in the curation window: a wall toggled, the level solved again, its
// figures stored and the level laid out, then the frame that draws it (the figures show). Target:
// under 50 ms. Beside it the solve alone.
model::Level Board8x8() {
    std::mt19937 random(7);
    tools::Grid grid(8, 8, 10, random);
    model::Level level(8, 8);
    for (const auto& row : grid.Cells())
        for (const auto& cell : row)
            level.Cells().push_back(std::make_shared<model::Cell>(cell->Row(), cell->Column(), cell->Wall()));
    return level;
}

void BM_Scene_EditWall8x8(benchmark::State& state) {
    platform::log::SetQuiet(true);
    Scene scene;
    scene.builder->world = model::World(std::vector<model::Level>{Board8x8()});
    scene.builder->index = 0;
    scene.builder->Display();
    scene.host.Frame(1.0 / 60);
    for (auto _ : state) {
        scene.builder->ToggleWall({3, 3, model::kRight});
        scene.host.Frame(1.0 / 60);
    }
    state.counters["solutions"] = double(scene.builder->Current()->PossibleSolutions());
}
BENCHMARK(BM_Scene_EditWall8x8)->Unit(benchmark::kMillisecond);

void BM_Editing_Solve8x8(benchmark::State& state) {
    const model::Level level = Board8x8();
    for (auto _ : state) benchmark::DoNotOptimize(tools::editing::Solve(level));
}
BENCHMARK(BM_Editing_Solve8x8)->Unit(benchmark::kMillisecond);

// ---- as functions over the World, without the engine ----

void RunOnWorld(benchmark::State& state, const std::function<void(model::World&)>& operation) {
    model::World world;
    for (auto _ : state) {
        state.PauseTiming();
        world = Levels2000();
        state.ResumeTiming();
        operation(world);
        benchmark::DoNotOptimize(world.Levels().data());
    }
    state.counters["levels_after"] = double(world.Levels().size());
}

namespace curation = tools::curation;
void BM_World_RemoveMinCurves(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) { curation::RemoveMinCurves(w, 12); });
}
void BM_World_RemoveMaxSolutions(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) { curation::RemoveMaxSolutions(w, 20); });
}
void BM_World_SortNatural(benchmark::State& state) { RunOnWorld(state, curation::SortNatural); }
void BM_World_SortMinCurvesAsc(benchmark::State& state) { RunOnWorld(state, curation::SortByMinCurvesAsc); }
void BM_World_SortMinCurvesDesc(benchmark::State& state) { RunOnWorld(state, curation::SortByMinCurvesDesc); }
void BM_World_SortDifficulty(benchmark::State& state) { RunOnWorld(state, curation::SortByDifficulty); }
void BM_World_Append(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) {
        model::FileText text = platform::DataFolder::ReadDiskFile(LevelFile(2000) + "/levels.json");
        model::LoadResult read = model::ParseWorld(text.text, "levels.json");
        curation::Append(w, *read.world);
    });
}
void BM_World_Keep(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) { curation::Keep(w, 500); });
}
void BM_World_Spread(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) { curation::Spread(w, 500); });
}
void BM_World_ClearSameSolutions(benchmark::State& state) {
    RunOnWorld(state, [](model::World& w) { curation::ClearSameSolutions(w); });
}
BENCHMARK(BM_World_RemoveMinCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_RemoveMaxSolutions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_SortNatural)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_SortMinCurvesAsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_SortMinCurvesDesc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_SortDifficulty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_Keep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_Spread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World_ClearSameSolutions)->Unit(benchmark::kMillisecond)->Iterations(3);

// ClearSameSolutions from the call to "Clean Complete", every frame timed on its own (the call
// itself runs the first step and counts as a frame). Arguments: levels, frame budget in ms
// (0: one whole outer step per frame).
void BM_ClearSameSolutions(benchmark::State& state) {
    platform::log::SetQuiet(true);
    const int count = int(state.range(0));
    const double budget = double(state.range(1));
    const std::string& folder = LevelFile(count);
    double worst = 0, total = 0;
    int frames = 0, kept = 0;
    for (auto _ : state) {
        platform::Engine engine;
        headless::HeadlessPlatform host(engine, folder);
        scenes::RegisterToolScenes(engine);
        engine.LoadSceneNow("11_LevelBuilder");
        auto* builder = engine.FindObjectOfType<tools::LevelBuilder>();
        builder->fileName = "levels.json";
        builder->cleanBudgetMs = budget;
        host.Frame(1.0 / 60);

        frames = 0;
        worst = 0;
        auto began = Clock::now();
        builder->ClearSameSolutions();
        auto last = Clock::now();
        worst = std::chrono::duration<double, std::milli>(last - began).count();
        ++frames;
        while (builder->IsCleaning()) {
            auto t0 = Clock::now();
            host.Frame(1.0 / 60);
            auto t1 = Clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
            ++frames;
        }
        total = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        kept = builder->LevelCount();
        state.SetIterationTime(total / 1000);
    }
    state.counters["total_ms"] = total;
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames"] = frames;
    state.counters["levels_kept"] = kept;
}
BENCHMARK(BM_ClearSameSolutions)
    ->Args({2000, 8})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// One board through the generator's solve-all frame task (one start cell per frame).
void BM_GeneratorSolveAll(benchmark::State& state) {
    platform::log::SetQuiet(true);
    const int side = int(state.range(0));
    const std::string folder = TempFolder();
    platform::Engine engine;
    headless::HeadlessPlatform host(engine, folder);
    scenes::RegisterToolScenes(engine);
    engine.LoadSceneNow("10_Generator");
    auto* generator = engine.FindObjectOfType<tools::MazeGenerator>();
    generator->width = generator->height = side;
    generator->wallCount = int(state.range(1));
    for (auto _ : state) {
        generator->Generate();
        generator->solutions = 0;
        generator->minCurvesCount = tools::MazeGenerator::kNoCurves;
        generator->solution.clear();
        generator->SolveAll();
        while (generator->IsSolving()) host.Frame(1.0 / 60);
    }
    state.counters["boards_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GeneratorSolveAll)->Args({5, 4})->Args({6, 8})->Args({7, 10})->Unit(benchmark::kMillisecond);

// The hard run of data/8x8.settings (19 walls, at least 25 turns), cut to a fixed number of boards.
tools::GenerationSettings HardEightByEight(int boards) {
    tools::GenerationSettings s;
    s.width = s.height = 8;
    s.wallCount = 19;
    s.minCurvesAccepted = 25;
    s.maxTestWithoutResult = 500;
    s.stopIfMaxCountReached = true;
    s.levelMaxCount = boards - 1;  // the run records one board more than the limit
    return s;
}

// Boards per second of the threaded run; Arg: jobs (0: every core).
void BM_GenerationRun8x8Hard(benchmark::State& state) {
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : std::max(1, int(std::thread::hardware_concurrency()));
    const tools::GenerationSettings settings = HardEightByEight(9000);
    int64_t boards = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        tools::ParallelRun run(settings, seed++, jobs);
        while (!run.Advance(std::chrono::seconds(1))) {}
        boards += run.Progress().boards;
    }
    state.counters["jobs"] = jobs;
    state.counters["boards_per_s"] = benchmark::Counter(double(boards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerationRun8x8Hard)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same settings through the stepper the generator's window runs (one start cell per step).
void BM_SteppedRun8x8Hard(benchmark::State& state) {
    const tools::GenerationSettings settings = HardEightByEight(200);
    int64_t boards = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        std::mt19937 random = tools::SeededRandom(seed++);
        tools::GenerationRun run(settings, &random);
        while (run.Step() != tools::GenerationRun::Event::Finished) {}
        boards += run.Progress().boards;
    }
    state.counters["boards_per_s"] = benchmark::Counter(double(boards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteppedRun8x8Hard)->Unit(benchmark::kMillisecond)->UseRealTime();

// The generator's window running the hard 8 x 8 settings on worker threads, frames paced at
// 60 a second as a window's are: the main thread's work in each frame (the GenerateLevels call
// that starts the run counts as the first), its longest and its 99th percentile; apart from them
// the frame in which the run ends, which writes the batch to the log and the file. Arg: jobs (0:
// every core; the workers run at a lower priority than the main thread).
void BM_GeneratorWindow8x8Hard(benchmark::State& state) {
    platform::log::SetQuiet(true);
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : std::max(1, int(std::thread::hardware_concurrency()));
    const std::string folder = TempFolder();
    platform::Engine engine;
    headless::HeadlessPlatform host(engine, folder);
    scenes::RegisterToolScenes(engine);
    engine.LoadSceneNow("10_Generator");
    auto* generator = engine.FindObjectOfType<tools::MazeGenerator>();
    generator->SetSettings(HardEightByEight(60000));
    generator->saveFolder = folder;
    generator->confirmOverwrite = false;
    generator->jobs = jobs;
    generator->fixedSeed = true;
    std::vector<double> frames, finishes, cpu;
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    int64_t boards = 0, levels = 0;
    double seconds = 0;
    for (auto _ : state) {
        ++generator->seed;
        const auto begin = Clock::now();
        auto frameStart = begin;
        double cpuStart = threadMs();
        generator->GenerateLevels(0);
        for (;;) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            if (!generator->IsGenerating()) {
                finishes.push_back(ms);
                break;
            }
            frames.push_back(ms);
            cpu.push_back(threadMs() - cpuStart);
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
            frameStart = Clock::now();
            cpuStart = threadMs();
            host.Frame(1.0 / 60);
        }
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        boards += generator->boardsCount;
        levels += int64_t(generator->levels.size());
    }
    std::sort(frames.begin(), frames.end());
    std::sort(finishes.begin(), finishes.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["jobs"] = jobs;
    state.counters["frames"] = double(frames.size());
    state.counters["max_frame_ms"] = frames.back();
    state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    // The longest frame in the main thread's own processor time: the rest of a longer wall-clock
    // frame is time the system gave to other threads.
    state.counters["max_frame_cpu_ms"] = cpu.back();
    state.counters["finish_frame_ms"] = finishes.back();
    state.counters["levels"] = double(levels) / double(finishes.size());
    state.counters["boards_per_s"] = double(boards) / seconds;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GeneratorWindow8x8Hard)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Unique minimal-walls 8 x 8 levels per second by the constructive method; Arg: jobs (0: every core).
void BM_ConstructRun8x8Unique(benchmark::State& state) {
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : std::max(1, int(std::thread::hardware_concurrency()));
    tools::ConstructRunSettings settings;
    settings.board.width = settings.board.height = 8;
    settings.board.maxSolutions = 1;
    settings.board.minimalWalls = true;
    settings.levelMaxCount = 60;
    int64_t levels = 0;
    for (auto _ : state) {
        settings.seed++;
        tools::ConstructRun run(settings, jobs);
        while (!run.Advance(std::chrono::seconds(1))) {}
        levels += run.Progress().accepted;
    }
    state.counters["jobs"] = jobs;
    state.counters["levels_per_s"] = benchmark::Counter(double(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConstructRun8x8Unique)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Same-solution cleaning of large worlds: random 6 x 6 solutions, three in ten of them an image of
// an earlier one. Pairwise: the stepper, one outer step after another (200,000 would take many
// minutes); keyed: ClearSameSolutions.
model::World LargeCleaningWorld(int count) {
    std::mt19937 rng(3);
    model::World world;
    world.Levels().reserve(size_t(count));
    std::vector<model::Coordinates> cells;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) cells.emplace_back(r, c);
    for (int i = 0; i < count; ++i) {
        model::Level level(6, 6);
        level.SetMinCurvesCount(int(rng() % 20));
        if (i > 0 && rng() % 10 < 3) {
            const model::Level& other = world.Levels()[rng() % world.Levels().size()];
            model::Level image = other.FlipSolutionHorizontal();
            level.SetSolution(*image.Solution());
        } else {
            std::shuffle(cells.begin(), cells.end(), rng);
            level.SetSolution(cells);
        }
        world.Levels().push_back(std::move(level));
    }
    return world;
}
void BM_CleanSameSolutionsPairwise(benchmark::State& state) {
    const model::World start = LargeCleaningWorld(int(state.range(0)));
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model::World world = start;
        state.ResumeTiming();
        tools::curation::SameSolutionCleaner cleaner(world);
        while (!cleaner.Step().complete) {}
        after = world.Levels().size();
    }
    state.counters["levels_after"] = double(after);
}
void BM_CleanSameSolutionsKeyed(benchmark::State& state) {
    const model::World start = LargeCleaningWorld(int(state.range(0)));
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model::World world = start;
        state.ResumeTiming();
        tools::curation::ClearSameSolutions(world);
        after = world.Levels().size();
    }
    state.counters["levels_after"] = double(after);
}
BENCHMARK(BM_CleanSameSolutionsPairwise)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CleanSameSolutionsKeyed)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
