// The board: laying out a 10 x 10 level from the dot template, and finger-updates over it.
#include <benchmark/benchmark.h>

#include "app/costanti.h"
#include "app/my_application.h"
#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/test_host.h"
#include "play/maze_manager.h"
#include "play/player_input_manager.h"
#include "scenes/scenes.h"

namespace {

model::World OpenWorld(int w, int h) {
    model::Level level(w, h);
    std::vector<model::CellPtr> cells;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) cells.push_back(std::make_shared<model::Cell>(r, c, std::array<bool, 4>{}));
    level.SetCells(std::move(cells));
    return model::World({level});
}

void BuildApplication(platform::Scene& scene) {
    platform::GameObject* g = scene.CreateObject("Application");
    auto* a = g->AddComponent<app::MyApplication>();
    a->SetEnabled(false);  // no start-up sequence: the benchmark picks the world
    g->AddComponent<app::DontDestroy>();
}

// The game scene on the headless platform, showing a 10 x 10 level.
struct Board {
    headless::TestHost host;
    Board() {
        platform::log::SetQuiet(true);
        scenes::RegisterGameScenes(host.Engine());
        host.Engine().RegisterScene("bench_application", BuildApplication);
        host.Platform().Services().secure->Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        host.Platform().Services().secure->SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        host.Load("bench_application");
        host.Step();
        app::MyApplication::Instance()->SetWorld(OpenWorld(10, 10));
        host.Load(app::Costanti::GAME_SCENE);
        host.Step();
    }
    play::MazeManager& Maze() { return *play::MazeManager::Instance(); }
};

// CleanLevel + GenerateLevel: 100 dots copied from the template. The frame that follows (the old
// dots destroyed, the new ones started) is left out of the timing.
void BM_LayoutTenByTen(benchmark::State& state) {
    Board board;
    for (auto _ : state) {
        board.Maze().CleanLevel();
        board.Maze().GenerateLevel();
        state.PauseTiming();
        board.host.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutTenByTen)->Unit(benchmark::kMicrosecond);

// The same, with the frame that follows it. Levels follow each other at most every two seconds
// in play; the pause between them (untimed) lets each level's label task end as it would.
void BM_LayoutTenByTenWithFrame(benchmark::State& state) {
    Board board;
    for (auto _ : state) {
        board.Maze().CleanLevel();
        board.Maze().GenerateLevel();
        board.host.Step();
        state.PauseTiming();
        board.host.StepSeconds(2.2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutTenByTenWithFrame)->Unit(benchmark::kMicrosecond);

// One finger-update of the drawing finger over a 100-dot board, with a path of `range` dots:
// the hit test, the row-column line and the path scan (the finger rests on the path's last dot).
void BM_FingerUpdate(benchmark::State& state) {
    Board board;
    const int length = int(state.range(0));
    auto& input = *play::PlayerInputManager::Instance();
    platform::Finger finger;
    finger.id = 1;
    // A serpentine path of `length` dots, through the input manager's own handlers.
    for (int i = 0; i < length; ++i) {
        int r = i / 10, c = r % 2 == 0 ? i % 10 : 9 - i % 10;
        platform::Vec3 world = board.Maze().gameObject()->WorldPosition() + platform::Vec3{float(c), -float(r), 0};
        finger.screenPosition = platform::Camera::Main()->WorldToScreen(world);
        if (i == 0)
            input.OnFingerDown(finger);
        else
            input.OnFingerSet(finger);
    }
    if (int(input.Positions().size()) != length) state.SkipWithError("path not drawn");
    for (auto _ : state) input.OnFingerSet(finger);
}
BENCHMARK(BM_FingerUpdate)->Arg(1)->Arg(99)->Unit(benchmark::kMicrosecond);

// One finger-update in which the finger has crossed 8 cells of a 100-dot board since the frame
// before: the way walked in short steps, each dot met hit-tested and taken by the rule in turn.
// Between runs (untimed) the finger lifts and goes down again on the row's first dot.
void BM_FastFingerUpdate(benchmark::State& state) {
    Board board;
    auto& input = *play::PlayerInputManager::Instance();
    auto screenOf = [&](int row, int column) {
        platform::Vec3 world =
            board.Maze().gameObject()->WorldPosition() + platform::Vec3{float(column), -float(row), 0};
        return platform::Camera::Main()->WorldToScreen(world);
    };
    platform::Finger start, end;
    start.id = end.id = 1;
    start.screenPosition = screenOf(0, 0);
    end.screenPosition = screenOf(0, 8);
    for (auto _ : state) {
        state.PauseTiming();
        input.OnFingerUp(start);
        input.OnFingerDown(start);
        state.ResumeTiming();
        input.OnFingerSet(end);
    }
    if (input.Positions().size() != 9) state.SkipWithError("the finger's way was not followed");
}
BENCHMARK(BM_FastFingerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
