// The real platform's frame: a 10 x 10 board (100 dots, four wall pieces each, a 60-point
// path, a few labels) drawn by SDL's software renderer on the dummy video driver, whole and
// in parts; and the cost of synthesising the game's sounds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/core/log.h"
#include "platform/graphics.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/synth.h"

using namespace platform;

namespace {

enum Parts : int { kDots = 1, kWalls = 2, kPath = 4, kLabels = 8, kAll = 15 };

void BuildBoard(Scene& s, int parts) {
    auto* cam = s.CreateObject("Camera")->AddComponent<Camera>();
    cam->halfHeight = 8.9f;  // a 10 x 10 board across a 720 x 1280 screen: about 72 px a cell
    GameObject* board = s.CreateObject("Board");
    board->SetLocalPosition({-4.5f, 4.5f, 0});
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            GameObject* dot = s.CreateObject("Dot", board);
            dot->SetLocalPosition({float(col), float(-row), 0});
            if (parts & kDots) {
                auto* p = dot->AddComponent<Picture>();
                p->size = {0.42f, 0.42f};
                p->color = Color::Rgb(0xe8ecf4);
                p->layer = 1;
            }
            if (parts & kWalls)
                for (int side = 0; side < 4; ++side) {
                    GameObject* w = s.CreateObject("Wall", dot);
                    bool across = side % 2 == 0;
                    w->SetLocalPosition({side == 1   ? 0.5f
                                         : side == 3 ? -0.5f
                                                     : 0,
                                         side == 0   ? 0.5f
                                         : side == 2 ? -0.5f
                                                     : 0,
                                         0});
                    auto* p = w->AddComponent<Picture>();
                    p->shape = Shape::Rect;
                    p->size = across ? Vec2{1.0f, 0.08f} : Vec2{0.08f, 1.0f};
                    p->color = Color::Rgb(0x9aa6c0);
                }
        }
    if (parts & kPath) {
        auto* line = s.CreateObject("Path")->AddComponent<Polyline>();
        line->space = board;
        line->width = 0.3f;
        line->color = Color::Rgb(0x5ac8fa);
        line->SetPositionCount(60);
        for (int i = 0; i < 60; ++i) {  // a snake over six rows
            int row = i / 10, col = row % 2 ? 9 - i % 10 : i % 10;
            line->SetPosition(i, {float(col), float(-row), 0});
        }
    }
    if (parts & kLabels) {
        const char* texts[] = {"Level 12 / 40", "5 x 5", "<size=56>You Win!</size>", "Help"};
        for (int i = 0; i < 4; ++i) {
            GameObject* g = s.CreateObject("Label");
            auto* r = g->AddComponent<UIRect>();
            r->anchor = {0.5f, 0};
            r->pivot = {0.5f, 0};
            r->offset = {0, 20.0f + 90 * i};
            r->size = {600, 80};
            auto* t = g->AddComponent<TextLabel>();
            t->text = texts[i];
            t->fontSize = 40;
        }
    }
}

struct Fixture {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<sdl::SdlPlatform> sdl;
    bool ok = false;
    explicit Fixture(int parts) {
        log::SetQuiet(true);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        sdl = std::make_unique<sdl::SdlPlatform>(*engine);
        Options o;
        o.dataDir = DOTPATH_BENCH_DATA_DIR;
        o.prefDir = "/tmp/dotpath-bench-prefs";
        sdl::WindowConfig w;
        w.hidden = true;
        ok = sdl->Init(o, w);
        engine->RegisterScene("Board", [parts](Scene& s) { BuildBoard(s, parts); });
        engine->LoadSceneNow("Board");
        engine->Tick(1.0 / 60);
        sdl->DrawFrame();  // textures are made once, before timing
    }
    ~Fixture() {
        sdl->Shutdown();
        engine.reset();
    }
};

// A whole frame as RunFrame does it, without its events and pacing: tick, read the scene,
// draw, present.
void BM_Frame(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        f.engine->Tick(1.0 / 60);
        f.sdl->DrawFrame(true);
    }
    auto stats = f.sdl->Drawer().GetStats();
    state.counters["commands"] = stats.commands;
    state.counters["sdl_calls"] = stats.calls;
}
BENCHMARK(BM_Frame)->Arg(kAll)->Arg(kDots)->Arg(kWalls)->Arg(kPath)->Arg(kLabels)->Arg(0)->Unit(
    benchmark::kMicrosecond);

// Reading the scene into a draw list only.
void BM_BuildDrawList(benchmark::State& state) {
    Fixture f(kAll);
    sdl::DrawList list;
    for (auto _ : state) {
        list.Build(*f.engine, f.sdl->Services().screen);
        benchmark::DoNotOptimize(list.Hash());
    }
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// Every sound of the game, made from nothing. The clips are kept after their first making, so
// this runs one iteration: the first.
void BM_SynthesiseAllSounds(benchmark::State& state) {
    for (auto _ : state) {
        for (int step = 0; step < 12; ++step) benchmark::DoNotOptimize(MakeDotTone(step));
        benchmark::DoNotOptimize(MakeWinChime());
        benchmark::DoNotOptimize(MakeMusicLoops());
    }
}
BENCHMARK(BM_SynthesiseAllSounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
