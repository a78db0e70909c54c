// Endless play's frames while boards are made: the endless board scene on the headless platform,
// a scripted finger drawing each board's solution one dot a frame (faster than any player, so the
// making of the next board overlaps the most play), board after board. Every frame's wall time
// is measured; the frame clock must never pass 16 ms. Wall time also counts the time the thread
// waits for a processor on a busy machine; processor time (making_max_cpu_ms) does not.
//
// BM_FirstBoard times the making of the first board of a stream alone, in the game's short steps,
// with the longest step (grading a board is one) and the boards graded out on the way.
//
//   bench_endless --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "app/costanti.h"
#include "app/endless.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/test_host.h"
#include "play/maze_manager.h"
#include "puzzle/grader.h"
#include "puzzle/solver.h"
#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"

namespace {

void BuildApplication(platform::Scene& scene) {
    platform::GameObject* g = scene.CreateObject("Application");
    auto* a = g->AddComponent<app::MyApplication>();
    a->password = build_secrets::kPrefsPassword;
    a->salt = build_secrets::kPrefsSalt;
    a->SetEnabled(false);
    g->AddComponent<app::MyAnalyticsEventManager>();
    g->AddComponent<app::DontDestroy>();
}

// This thread's processor time: other work on the machine does not count in it.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Frames {
    std::vector<double> all;      // wall ms of every frame
    std::vector<double> busy;     // wall ms of the frames in which a board was being made
    std::vector<double> busyCpu;  // and their processor ms
    int boards = 0;
    int firstWait = 0;  // frames before the first board, summed over runs
    int laterWait = 0;  // frames without a board after a win (the pause included)
    double longestStep = 0;
};

// Plays `boards` boards of the recipe from the scene's start; false if a board never came.
bool Play(const app::BoardRecipe& recipe, uint64_t seed, int boards, Frames& out) {
    headless::TestHost host;
    scenes::RegisterGameScenes(host.Engine());
    host.Engine().RegisterScene("bench_application", BuildApplication);
    auto& store = *host.Platform().Services().secure;
    store.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    store.SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
    host.Load("bench_application");
    host.Step();
    app::StoreEndlessChoice(store, recipe);
    host.Load(scenes::kEndlessGameScene);
    app::EndlessPlay* session = app::EndlessPlay::Instance();
    session->seed = seed;

    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        const bool making = session->Maker().Busy();
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        host.Step();
        const double cpu = CpuMs() - c0;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        out.all.push_back(ms);
        if (making) {
            out.busy.push_back(ms);
            out.busyCpu.push_back(cpu);
        }
    };
    auto& platform = host.Platform();
    for (int won = 0; won < boards; ++won) {
        int guard = 0;
        while (!(play::MazeManager::HasLiveInstance() && play::MazeManager::Instance()->IsPlaying())) {
            frame();
            if (++guard > 20000) return false;
        }
        (won == 0 ? out.firstWait : out.laterWait) += guard;
        play::MazeManager* maze = play::MazeManager::Instance();
        const platform::Vec3 origin = maze->gameObject()->WorldPosition();
        const std::vector<model::Coordinates> path = *maze->CurrentLevel()->Solution();  // the world grows meanwhile
        for (size_t i = 0; i < path.size(); ++i) {
            platform::Vec2 p{origin.x + float(path[i].Column()), origin.y - float(path[i].Row())};
            if (i == 0)
                platform.FingerDown(1, p);
            else
                platform.FingerMove(1, p);
            frame();
        }
        platform.FingerUp(1, {origin.x, origin.y});
        frame();
        if (maze->IsPlaying()) return false;
        ++out.boards;
    }
    out.longestStep = std::max(out.longestStep, session->Maker().LongestStepMs());
    return true;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void BM_EndlessFrames(benchmark::State& state) {
    platform::log::SetQuiet(true);
    const app::BoardRecipe recipe{int(state.range(0)), int(state.range(0)),
                                  state.range(1) ? app::Difficulty::Hard : app::Difficulty::Easy};
    Frames f;
    uint64_t seed = 1;
    for (auto _ : state)
        if (!Play(recipe, seed++, 4, f)) {
            state.SkipWithError("a board was not made or not won");
            return;
        }
    auto most = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto over = [](const std::vector<double>& v) {
        return double(std::count_if(v.begin(), v.end(), [](double ms) { return ms > 16.0; }));
    };
    state.counters["boards"] = f.boards;
    state.counters["frames"] = double(f.all.size());
    state.counters["making_frames"] = double(f.busy.size());
    state.counters["making_median_ms"] = Quantile(f.busy, 0.5);
    state.counters["making_p99_ms"] = Quantile(f.busy, 0.99);
    state.counters["making_max_ms"] = most(f.busy);
    state.counters["making_max_cpu_ms"] = most(f.busyCpu);
    state.counters["making_over_16ms"] = over(f.busy);
    state.counters["any_max_ms"] = most(f.all);  // scene loads included
    state.counters["any_over_16ms"] = over(f.all);
    state.counters["longest_step_ms"] = f.longestStep;
    const double runs = double(state.iterations());
    state.counters["first_wait_s"] = double(f.firstWait) / runs / 60.0;
    state.counters["later_wait_s"] =
        double(f.laterWait) / (double(f.boards) - runs) / 60.0;  // 2 s of it the win's pause
}
BENCHMARK(BM_EndlessFrames)
    ->Args({4, 0})
    ->ArgsProduct({{6, 8, 10}, {0, 1}})  // no hard at 4 x 4
    ->ArgNames({"side", "hard"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The first board of a new stream: what the player waits for after Play, without the frames.
void BM_FirstBoard(benchmark::State& state) {
    const app::BoardRecipe recipe{int(state.range(0)), int(state.range(0)),
                                  state.range(1) ? app::Difficulty::Hard : app::Difficulty::Easy};
    std::vector<double> ms, gradeMs;
    double longest = 0, attempts = 0;
    uint64_t seed = 1;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        app::BoardMaker maker;
        const auto t0 = Clock::now();
        maker.Begin(app::OptionsFor(recipe, tools::StreamSeed(seed++, 0)));
        while (!maker.Work(8)) {}
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const auto made = maker.Take();
        if (!made) {
            state.SkipWithError(maker.Error().c_str());
            return;
        }
        longest = std::max(longest, maker.LongestStepMs());
        attempts += maker.Attempts();
        state.PauseTiming();
        solver::Board b = solver::Board::Open(recipe.width, recipe.height);
        for (const auto& cell : made->level.Cells())
            for (int side = 0; side < 4; ++side)
                if (cell->HasWall(side)) b.AddWall(cell->Row(), cell->Column(), side);
        const auto g0 = Clock::now();
        benchmark::DoNotOptimize(solver::GradeBoard(b));
        gradeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - g0).count());
        state.ResumeTiming();
    }
    state.counters["median_ms"] = Quantile(ms, 0.5);
    state.counters["p90_ms"] = Quantile(ms, 0.9);
    state.counters["max_ms"] = Quantile(ms, 1.0);
    state.counters["boards_per_kept"] = attempts / double(state.iterations());
    state.counters["longest_step_ms"] = longest;
    state.counters["grade_max_ms"] = Quantile(gradeMs, 1.0);
}
BENCHMARK(BM_FirstBoard)
    ->Args({4, 0})
    ->ArgsProduct({{5, 6, 7, 8, 9, 10}, {0, 1}})
    ->ArgNames({"side", "hard"})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The daily board of each weekday (candidates included), over several weeks: the work the
// player waits for, in the game's short steps.
void BM_DailyBoard(benchmark::State& state) {
    const int weekday = int(state.range(0));
    std::vector<double> ms;
    // Mondays whose week stays in its month.
    static constexpr app::CivilDate kMondays[] = {{2026, 12, 7}, {2026, 12, 14}, {2026, 12, 21},
                                                  {2027, 1, 4},  {2027, 1, 11},  {2027, 1, 18}};
    size_t week = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        app::CivilDate date = kMondays[week++ % std::size(kMondays)];
        date.day += weekday - 1;
        app::BoardMaker maker;
        const auto t0 = Clock::now();
        maker.Begin(app::DailyOptions(date), app::DailyPlanOf(date).candidates);
        while (!maker.Work(8)) {}
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!maker.Take()) {
            state.SkipWithError(maker.Error().c_str());
            return;
        }
    }
    state.counters["median_ms"] = Quantile(ms, 0.5);
    state.counters["max_ms"] = Quantile(ms, 1.0);
}
BENCHMARK(BM_DailyBoard)->DenseRange(1, 7)->ArgName("weekday")->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
