// The game. With a window (SDL) by default, or --headless with a virtual clock that runs as
// fast as the processor allows. Exit status: 0 after a normal quit, 1 when the game could not
// start (no window, unknown scene, log file not writable), 2 for a bad command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/browser.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/services.h"
#include "play/autoplay.h"
#include "scenes/scenes.h"

namespace {

namespace log = platform::log;

constexpr double kHeadlessFrame = 1.0 / 60.0;

int RunHeadless(platform::Engine& engine, const platform::Options& o, std::unique_ptr<platform::Engine>& owner) {
    if (!o.screenshot.empty()) log::Warning("No screenshot without a window, ignored: " + o.screenshot);
    // Without --pref-dir the settings live in a temporary folder for this run only.
    headless::HeadlessPlatform host(engine, o.dataDir, o.prefDir);
    std::unique_ptr<play::Autoplay> autoplay;
    if (o.autoplay) autoplay = std::make_unique<play::Autoplay>(engine);
    const std::string first = o.startScene.empty() ? engine.SceneNameAt(0) : o.startScene;
    if (!engine.LoadSceneNow(first)) {
        log::Error("No such scene: " + first);
        owner.reset();
        return 1;
    }
    while (!engine.QuitRequested()) {
        if (autoplay) autoplay->BeforeFrame();
        host.Frame(kHeadlessFrame);
        if (o.seconds > 0 && engine.GetTime().unscaledTime >= o.seconds) break;
    }
    host.Services().Shutdown();
    autoplay.reset();
    owner.reset();  // the engine's objects still reach the services while they go
    return 0;
}

int RunWindow(platform::Engine& engine, const platform::Options& o, std::unique_ptr<platform::Engine>& owner) {
    sdl::SdlPlatform host(engine);
    if (!host.Init(o)) {
        host.Shutdown();
        owner.reset();
        return 1;
    }
    std::unique_ptr<play::Autoplay> autoplay;
    if (o.autoplay) {
        autoplay = std::make_unique<play::Autoplay>(engine);
        host.beforeFrame = [&autoplay] { autoplay->BeforeFrame(); };
    }
    const std::string first = o.startScene.empty() ? engine.SceneNameAt(0) : o.startScene;
    if (!engine.LoadSceneNow(first)) {
        log::Error("No such scene: " + first);
        host.Shutdown();
        owner.reset();
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls the frames; this does not return, and nothing here is destroyed.
    sdl::browser::RunLoop(host, [&host, &autoplay, &owner] {
        host.Shutdown();
        host.beforeFrame = nullptr;
        autoplay.reset();
        owner.reset();
        log::CloseFile();
    });
#endif
    while (host.RunFrame()) {
    }
    host.Shutdown();  // the screenshot, then the settings are flushed
    host.beforeFrame = nullptr;
    autoplay.reset();
    owner.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"dotpath: draw one path through every dot"};
    platform::Options o;
    app.add_option("--data-dir", o.dataDir, "Read-only data folder (default: the data folder next to the executable)");
    app.add_option("--pref-dir", o.prefDir, "Where settings are kept (default: the per-user folder)");
    app.add_flag("--headless", o.headless, "No window: a virtual clock that runs as fast as it can");
    app.add_option("--seconds", o.seconds, "Quit normally after this many seconds of game time")->check(CLI::NonNegativeNumber);
    app.add_flag("--autoplay", o.autoplay, "A scripted finger plays each level's stored solution");
    app.add_option("--screenshot", o.screenshot, "Save a PNG of the last frame when quitting (not with --headless)");
    app.add_option("--log-file", o.logFile, "Write every log line to this file too");
    app.add_option("--scene", o.startScene, "Start at this scene of the list instead of the first");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!o.logFile.empty() && !log::OpenFile(o.logFile)) {
        std::fprintf(stderr, "dotpath: cannot write the log file %s\n", o.logFile.c_str());
        return 1;
    }
    auto engine = std::make_unique<platform::Engine>();
    scenes::RegisterGameScenes(*engine);
    int status = o.headless ? RunHeadless(*engine, o, engine) : RunWindow(*engine, o, engine);
    log::CloseFile();
    return status;
}
