// The game. With a window (SDL) by default, or --headless with a virtual clock that runs as
// fast as the processor allows. Exit status: 0 after a normal quit, 1 when the game could not
// start (no data folder or no readable world, no window, unknown scene, log file refused or not
// writable), 2 for a bad command line.
#ifndef __EMSCRIPTEN__
#include <CLI/CLI.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/autoplay.h"
#include "app/my_application.h"
#ifndef __EMSCRIPTEN__
#include "cmd/cli.h"
#include "cmd/cli_checks.h"
#endif
#include "model/data_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#ifndef __EMSCRIPTEN__
#include "platform/headless/headless_platform.h"
#endif
#include "platform/pref_folder.h"
#include "platform/sdl/browser.h"
#include "platform/sdl/problem_window.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/services.h"
#include "scenes/scenes.h"
#include "version.h"

namespace {

namespace log = platform::log;

// Why the game cannot be played from the folder found, or "": it must hold a world that reads.
// The search stops at the first one, so a large world costs nothing here.
std::string DataProblem(const platform::DataFolderSearch& found) {
    std::string tried;
    for (const auto& t : found.tried) tried += (tried.empty() ? "" : ", ") + t;
    if (found.path.empty()) return "No data folder found (looked at " + tried + "); give one with --data-dir";
    std::error_code ec;
    if (!std::filesystem::is_directory(found.path, ec))
        return "The data folder " + found.path + " (" + found.how + ") is not a folder";
    platform::DataFolder folder(found.path);
    std::string firstError;
    for (const std::string& name : folder.List(".json")) {
        if (name == "Tutorial.json") continue;
        model::FileText text = folder.ReadFile(name);
        if (!text.found) {
            if (firstError.empty()) firstError = text.error;
            continue;
        }
        model::LoadResult read = model::ParseWorld(text.text, name);
        if (read.ok()) return "";
        if (firstError.empty()) firstError = read.error;
    }
    return "No readable world in the data folder " + found.path + (firstError.empty() ? "" : ": " + firstError);
}

#ifndef __EMSCRIPTEN__
// The files a log must never be written over: the data folder's and the settings folder's.
std::vector<std::string> OwnFiles(const std::string& dataDir, const std::string& prefDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> own;
    if (!prefDir.empty()) {
        own.push_back((fs::path(prefDir) / platform::kSettingsFileName).string());
        own.push_back((fs::path(prefDir) / platform::kAnalyticsFileName).string());
        std::error_code ec;
        for (auto it = fs::directory_iterator(prefDir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            own.push_back(it->path().string());
    }
    std::error_code ec;
    if (!dataDir.empty())
        for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (own.size() < 10000) own.push_back(it->path().string());
    return own;
}
#endif

// The start-up scene always runs first: it makes the application object, which opens the
// encrypted store. A scene chosen on the command line follows it in place of the tutorial or home.
bool LoadFirstScene(platform::Engine& engine, const platform::Options& o) {
    if (!o.startScene.empty() && engine.BuildIndexOf(o.startScene) < 0) {
        log::Error("No such scene: " + o.startScene);
        return false;
    }
    if (!engine.LoadSceneNow(engine.SceneNameAt(0))) return false;
    if (engine.BuildIndexOf(o.startScene) > 0)
        if (auto* application = engine.FindObjectOfType<app::MyApplication>()) application->firstScene = o.startScene;
    return true;
}

#ifndef __EMSCRIPTEN__
constexpr double kHeadlessFrame = 1.0 / 60.0;

int RunHeadless(platform::Engine& engine, const platform::Options& o, std::unique_ptr<platform::Engine>& owner) {
    if (!o.screenshot.empty()) log::Warning("No screenshot without a window, ignored: " + o.screenshot);
    // Without --pref-dir the settings live in a temporary folder for this run only.
    headless::HeadlessPlatform host(engine, o.dataDir, o.prefDir);
    std::unique_ptr<app::Autoplay> autoplay;
    if (o.autoplay) autoplay = std::make_unique<app::Autoplay>(engine);
    if (!LoadFirstScene(engine, o)) {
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
#endif

int RunWindow(platform::Engine& engine, const platform::Options& o, std::unique_ptr<platform::Engine>& owner) {
    // On the heap: in the browser the frames outlive this function's stack (see below).
    auto host = std::make_unique<sdl::SdlPlatform>(engine);
    if (!host->Init(o)) {
        host->Shutdown();
        owner.reset();
        return 1;
    }
    std::unique_ptr<app::Autoplay> autoplay;
    if (o.autoplay) {
        autoplay = std::make_unique<app::Autoplay>(engine);
        host->beforeFrame = [a = autoplay.get()] { a->BeforeFrame(); };
    }
    if (!LoadFirstScene(engine, o)) {
        host->Shutdown();
        owner.reset();
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls the frames. Handing main over to it unwinds the stack (a thrown
    // exception; the handlers on the way restore the stack pointer, and may run destructors),
    // so what the frames reach must not live on it: the loop takes the platform, the autoplay
    // and the engine, and they stay until the last frame.
    sdl::SdlPlatform* h = host.release();
    sdl::browser::RunLoop(*h, [h, a = autoplay.release(), e = owner.release()] {
        h->Shutdown();
        h->beforeFrame = nullptr;
        delete a;
        delete e;
        log::CloseFile();
    });
#endif
    while (host->RunFrame()) {}
    host->Shutdown();  // the screenshot, then the settings are flushed
    host->beforeFrame = nullptr;
    autoplay.reset();
    owner.reset();
    return 0;
}

#ifndef __EMSCRIPTEN__
// Fills `o` and `verbose` from the command line; the exit status when the game is not to start
// (a bad command line, --help, --version), else -1.
int ParseCommandLine(int argc, char** argv, platform::Options& o, bool& verbose) {
    CLI::App app{"dotpath: draw one path through every dot", "dotpath"};
    app.footer(
        "Exit codes: 0 normal quit, 1 the game could not start (no data folder or readable world,\n"
        "no window, log file refused), 2 bad command line.");
    app.set_version_flag("--version", std::string("dotpath ") + DOTPATH_VERSION_TEXT + "\n" + DOTPATH_LICENSE_TEXT);
    app.option_defaults()->always_capture_default();
    app.add_option("--data-dir", o.dataDir,
                   "Read-only data folder (default: $DOTPATH_DATA_DIR, else data/ beside the executable, "
                   "else ../share/dotpath relative to it)");
    app.add_option(
        "--pref-dir", o.prefDir,
        "Where progress and settings are kept (default: $XDG_DATA_HOME/dotpath, normally ~/.local/share/dotpath; "
        "with --headless a temporary folder)");
    app.add_flag("--headless", o.headless, "No window: a virtual clock that runs as fast as it can");
    // A finite number above 0: 0 used to mean "never" here, and NaN compares false with
    // everything, so either would run a headless game forever.
    app.add_option("--seconds", o.seconds,
                   "Quit normally after this many seconds of game time: a number greater than 0 (without the option "
                   "the game runs until it is quit)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double v = 0;
                if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v <= 0)
                    return "--seconds takes a number greater than 0, not " + text;
                return "";
            },
            "SECONDS>0"));
    app.add_flag("--autoplay", o.autoplay, "A scripted finger plays each level's stored solution");
    app.add_option("--screenshot", o.screenshot, "Save a PNG of the last frame when quitting (not with --headless)");
    app.add_option("--log-file", o.logFile, "Append every log line, with a timestamp, to this file (default: none)");
    app.add_flag("--verbose", verbose, "Every log line on the terminal too, not only warnings and errors");
    app.add_option("--scene", o.startScene, "Start at this scene of the list instead of the first");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cmd::ParseFailure(app, e);
    }
    return -1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    platform::Options o;
    bool verbose = false;
#ifdef __EMSCRIPTEN__
    // The page gives no command line: the game starts with the defaults (and the parser stays
    // out of the download).
    (void)argc;
    (void)argv;
    // The browser's console is a developer's tool, not a player's terminal: every line goes there.
    verbose = true;
#else
    if (int status = ParseCommandLine(argc, argv, o, verbose); status >= 0) return status;
#endif
    log::SetTerminalLevel(verbose ? log::Level::Info : log::Level::Warning);
#ifdef __EMSCRIPTEN__
    // A page has no executable's folder to search from: its data package and its settings folder
    // on IndexedDB have fixed places.
    if (o.dataDir.empty()) o.dataDir = sdl::browser::kDataDir;
    if (o.prefDir.empty()) o.prefDir = sdl::browser::kPrefDir;
#endif
    const platform::DataFolderSearch found = platform::FindDataFolder(o.dataDir, platform::ExecutableFolder());
    o.dataDir = found.path;
    // The window's settings folder is known before the log opens, so the log can be kept off it.
    const bool userFolder = !o.headless && o.prefDir.empty();
    if (userFolder) o.prefDir = sdl::DefaultPrefDir(false);
#ifndef __EMSCRIPTEN__
    if (!o.screenshot.empty()) {
        std::vector<std::string> own = OwnFiles(o.dataDir, o.prefDir);
        if (!o.logFile.empty()) own.push_back(o.logFile);
        if (std::string problem = cmd::OutputProblem("--screenshot", o.screenshot, own); !problem.empty()) {
            cmd::Error(problem);
            return 2;
        }
    }
    if (!o.logFile.empty()) {
        if (std::string problem = log::OpenLogFile(o.logFile, OwnFiles(o.dataDir, o.prefDir)); !problem.empty()) {
            cmd::Error(problem);
            return 1;
        }
    }
#endif
    if (userFolder) platform::MoveOldPrefFolderAndSay(o.prefDir);  // after the log opens, so it has the line
    if (std::string problem = DataProblem(found); !problem.empty()) {
        log::Error(problem);
        if (!o.headless) sdl::ShowProblemWindow("dotpath cannot start", problem, o.dataDir, o.seconds);
        log::CloseFile();
        return 1;
    }
    log::Info("Data folder (" + found.how + "): " + o.dataDir);
    auto engine = std::make_unique<platform::Engine>();
    scenes::RegisterGameScenes(*engine);
#ifdef __EMSCRIPTEN__
    int status = RunWindow(*engine, o, engine);  // a page always has its window
#else
    int status = o.headless ? RunHeadless(*engine, o, engine) : RunWindow(*engine, o, engine);
#endif
    log::CloseFile();
    return status;
}
