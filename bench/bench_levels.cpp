// The level-select screen of a 100-level world on the real platform: SDL's software renderer on
// the dummy video driver, a frame as the game draws it (tick, read the scene, draw, present), in
// portrait, landscape and the smallest screens; the home screen the same way; and a game frame
// beside them. Target: under 2 ms a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/my_application.h"
#include "model/level.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/sdl/sdl_platform.h"
#include "scenes/scenes.h"

using namespace platform;

namespace {

model::World HundredLevels() {
    std::vector<model::Level> levels;
    for (int i = 0; i < 100; ++i) {
        model::Level level(10, 10);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) level.Cells().push_back(std::make_shared<model::Cell>(r, c));
        levels.push_back(std::move(level));
    }
    return model::World(std::move(levels));
}

struct Fixture {
    std::string prefs;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<sdl::SdlPlatform> sdl;
    bool ok = false;
    Fixture(int width, int height, const char* scene = "05_Levels") {
        log::SetQuiet(true);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-bench-levels-XXXXXX").string();
        prefs = mkdtemp(pattern.data());
        sdl = std::make_unique<sdl::SdlPlatform>(*engine);
        Options o;
        o.dataDir = DOTPATH_BENCH_DATA_DIR;
        o.prefDir = prefs;
        sdl::WindowConfig w;
        w.hidden = true;
        w.width = width;
        w.height = height;
        if (!sdl->Init(o, w)) return;
        scenes::RegisterGameScenes(*engine);
        engine->LoadSceneNow("00_Splash");
        for (int i = 0; i < 3; ++i) engine->Tick(1.0 / 60);  // the store opens and the first screen follows
        auto* application = app::MyApplication::Instance();
        application->SetWorld(HundredLevels());
        application->SetSaveKey("10x10");
        // Some solved, one current, the rest locked: every look of a level button is on show.
        sdl->Services().secure->SetInt("10x10", 12);
        if (!engine->LoadSceneNow(scene)) return;
        for (int i = 0; i < 90; ++i) engine->Tick(1.0 / 60);  // the opening fade is over
        sdl->DrawFrame();                                     // textures are made once, before timing
        ok = engine->ActiveScene()->Name() == scene;
    }
    ~Fixture() {
        sdl->Shutdown();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(prefs, ec);
    }
};

// One frame after another of the fixture's scene, with the draw commands of the last.
void RunFrames(benchmark::State& state, Fixture& f) {
    if (!f.ok) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        f.engine->Tick(1.0 / 60);
        f.sdl->DrawFrame(true);
    }
    state.counters["commands"] = f.sdl->Drawer().GetStats().commands;
}

void BM_LevelSelectFrame(benchmark::State& state) {
    Fixture f(int(state.range(0)), int(state.range(1)));
    RunFrames(state, f);
}
// For comparison, a 10 x 10 board of the same world in the game scene.
void BM_GameFrame(benchmark::State& state) {
    Fixture f(720, 1280, "02_Game");
    RunFrames(state, f);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The home screen, its world cards and continue button, a frame at a time.
void BM_HomeFrame(benchmark::State& state) {
    Fixture f(int(state.range(0)), int(state.range(1)), "01_Home");
    RunFrames(state, f);
}

BENCHMARK(BM_LevelSelectFrame)
    ->Args({720, 1280})
    ->Args({1280, 720})
    ->Args({480, 800})
    ->Args({800, 480})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeFrame)
    ->Args({720, 1280})
    ->Args({1280, 720})
    ->Args({480, 800})
    ->Args({800, 480})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
