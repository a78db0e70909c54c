// dotpath-generate: the level generator. Headless by default: runs the generator scene's
// MazeGenerator on the headless platform as fast as the processor allows, with a progress line,
// and writes "{W}x{H}-{walls}.json" into the data folder. --window opens the generator's window.
//
// Exit codes: 0 the file was written, 1 it could not be written, 2 bad settings.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/headless/headless_platform.h"
#include "scenes/scenes.h"
#include "tools/console.h"
#include "tools/maze_generator.h"
#include "tools/solver_bridge.h"
#include "tools/generator_panel.h"
#include "platform/sdl/sdl_platform.h"
#include "version.h"

namespace {

// The defaults are the generator scene's own settings, shown by --help; only options given on the
// command line are applied, so the scene stays the one place that decides them.
struct Settings {
    int width = 5, height = 5, walls = 4, minTurns = 6, maxLevels = 50, maxTests = 200;
    bool stopAtMax = false, printJson = false;
    std::string linkCheck = "on";
    std::string solver = "auto";
    std::string dataDir = ".";
    std::string logFile;
    bool window = false;
};

void Apply(const CLI::App& app, const Settings& s, tools::MazeGenerator& g) {
    auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    if (given("--width")) g.width = s.width;
    if (given("--height")) g.height = s.height;
    if (given("--walls")) g.wallCount = s.walls;
    if (given("--min-turns")) g.minCurvesAccepted = s.minTurns;
    if (given("--max-levels")) g.levelMaxCount = s.maxLevels;
    if (given("--max-tests")) g.maxTestWithoutResult = s.maxTests;
    if (given("--stop-at-max")) g.stopIfMaxCountReached = s.stopAtMax;
    if (given("--print-json")) g.printJson = s.printJson;
    if (given("--link-check")) g.withLinkCheck = s.linkCheck == "on";
    g.method = *tools::ParseMethod(s.solver);
}

std::string Progress(const tools::MazeGenerator& g, double seconds) {
    char buf[160];
    double rate = seconds > 0 ? g.boardsCount / seconds : 0;
    std::snprintf(buf, sizeof buf, "accepted %zu  discarded %zu  already met %d  boards %d  %.1f boards/s",
                  g.levels.size(), g.discarded.size(), g.alreadyMetCount, g.boardsCount, rate);
    return buf;
}

int RunHeadless(const CLI::App& app, const Settings& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(s.dataDir, ec) || ::access(s.dataDir.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "error: the data folder %s is not a writable folder\n", s.dataDir.c_str());
        return 1;
    }
    tools::Console console;
    console.classify = [&](const platform::log::Entry& e) {
        if (e.text.rfind("JSON: ", 0) == 0) return s.printJson ? tools::Console::Show::Line : tools::Console::Show::Hide;
        return tools::Console::Show::Line;
    };

    platform::Engine engine;
    headless::HeadlessPlatform host(engine, s.dataDir);
    console.Discard();  // the platform's start-up lines say nothing about the run
    scenes::RegisterToolScenes(engine);
    engine.LoadSceneNow("10_Generator");
    auto* generator = engine.FindObjectOfType<tools::MazeGenerator>();
    if (!generator) {
        std::fprintf(stderr, "error: the generator scene holds no MazeGenerator\n");
        return 1;
    }
    Apply(app, s, *generator);
    if (std::string problem = generator->CheckSettings(); !problem.empty()) {
        console.Pump();
        std::fprintf(stderr, "error: %s\n", problem.c_str());
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto lastStatus = began;
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    generator->GenerateLevels(0);
    while (generator->IsGenerating()) {
        host.Frame(1.0 / 60.0);
        console.Pump();
        if (Clock::now() - lastStatus >= std::chrono::milliseconds(100)) {
            lastStatus = Clock::now();
            console.Status(Progress(*generator, seconds()));
        }
    }
    host.Frame(1.0 / 60.0);
    console.Pump();
    console.Status(Progress(*generator, seconds()), true);
    console.EndStatus();

    if (!generator->lastSaveError.empty()) {
        // Nothing is lost: the accepted levels go to standard output instead.
        std::cout << model::WriteWorld(generator->LastWorld()) << "\n";
        console.Say("The level file could not be written; its levels were printed to standard output");
        return 1;
    }
    char buf[256];
    std::snprintf(buf, sizeof buf, "Wrote %s: %zu levels in %.2f s", generator->lastSavedPath.c_str(),
                  generator->LastWorld().Levels().size(), seconds());
    console.Say(buf);
    return 0;
}

// The generator's scene in a window with its inspector panel.
int RunWindow(const CLI::App& app, const Settings& s) {
    auto engine = std::make_unique<platform::Engine>();
    int code = 0;
    {
        sdl::SdlPlatform window(*engine);
        tools::MazeGenerator* generator = nullptr;
        window.imguiFrame = [&] {
            if (!generator) return;
            tools::DrawGeneratorPanel(*generator);
            // A run goes on frame by frame: keep the frames coming.
            window.allowIdle = !generator->IsGenerating() && !generator->IsSolving();
        };
        // The platform's own data folder (fonts and the like) stays the installed one; the
        // level files go to --data-dir.
        platform::Options options;
        sdl::WindowConfig config;
        config.title = "dotpath level generator";
        config.width = 1280;
        config.height = 800;
        if (!window.Init(options, config)) return 1;
        scenes::RegisterToolScenes(*engine);
        engine->LoadSceneNow("10_Generator");
        generator = engine->FindObjectOfType<tools::MazeGenerator>();
        if (generator) {
            Apply(app, s, *generator);
            generator->saveFolder = s.dataDir;
        }
        while (window.RunFrame()) {
        }
        if (generator && !generator->lastSaveError.empty()) code = 1;
        window.Shutdown();
        engine.reset();  // before the platform's services go
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates random levels: boards with walls, solved for every covering path, kept when "
                 "their best path has enough turns and they were not met before in a mirror image or turn.",
                 "dotpath-generate"};
    app.footer("Options left out keep the generator scene's settings.\n"
               "Exit codes: 0 the file was written, 1 it could not be written (or the log file was refused), "
               "2 bad settings.");
    app.set_version_flag("--version", std::string("dotpath-generate ") + DOTPATH_VERSION_TEXT);
    app.option_defaults()->always_capture_default();
    Settings s;
    app.add_option("--width", s.width, "columns of every board");
    app.add_option("--height", s.height, "rows of every board");
    app.add_option("--walls", s.walls, "walls of every board");
    app.add_option("--min-turns", s.minTurns, "fewest turns of an accepted level's best path");
    app.add_option("--max-levels", s.maxLevels, "boards to record (with --stop-at-max)");
    app.add_flag("--stop-at-max", s.stopAtMax, "stop once --max-levels boards are recorded (the scene's default: on)");
    app.add_option("--max-tests", s.maxTests, "boards in a row already met that end the run");
    app.add_option("--link-check", s.linkCheck, "prune paths that cut the board apart")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_flag("--print-json", s.printJson, "print the accepted levels after every solved board");
    app.add_option("--solver", s.solver, "enumerate, frontier or auto")
        ->check(CLI::IsMember({"enumerate", "frontier", "auto"}));
    app.add_option("--data-dir", s.dataDir, "folder the level file is written to")->capture_default_str();
    app.add_option("--log-file", s.logFile, "append every log line, with a timestamp and its level, to this file");
    app.add_flag("--window", s.window, "open the generator's window instead");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!s.logFile.empty()) {
        // Never the level file this run writes, nor another level file of its folder.
        std::vector<std::string> own;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(s.dataDir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            if (it->path().extension() == ".json") own.push_back(it->path().string());
        if (app.count("--width") && app.count("--height") && app.count("--walls"))
            own.push_back((std::filesystem::path(s.dataDir) / (std::to_string(s.width) + "x" + std::to_string(s.height) +
                                                               "-" + std::to_string(s.walls) + ".json"))
                              .string());
        // The window keeps its settings in the per-user folder, beside the game's progress.
        if (s.window) own.push_back(sdl::DefaultPrefDir(false) + platform::kSettingsFileName);
        if (std::string problem = platform::log::OpenLogFile(s.logFile, own); !problem.empty()) {
            std::fprintf(stderr, "error: %s\n", problem.c_str());
            return 1;
        }
    }
    if (s.window) return RunWindow(app, s);
    return RunHeadless(app, s);
}
