// dotpath-generate: the level generator. Headless by default: steps a generation run as fast as
// the processor allows, with a progress line, and writes "{W}x{H}-{walls}.json" into the data
// folder. --window opens the generator's window.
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
#include "platform/data_folder.h"
#include "scenes/scenes.h"
#include "tools/console.h"
#include "tools/generation_run.h"
#include "tools/generator_panel.h"
#include "tools/level_file_writer.h"
#include "tools/maze_generator.h"
#include "tools/solver_bridge.h"
#include "platform/sdl/sdl_platform.h"
#include "version.h"

namespace {

namespace log = platform::log;

// A whole number of at least `least`, with a message that says so.
CLI::Validator AtLeast(int least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            size_t used = 0;
            long long n = 0;
            try {
                n = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size()) return "needs a whole number, not " + text;
            if (n < least || n > 2147483647) return "must be " + std::to_string(least) + " or more, not " + text;
            return "";
        },
        ">=" + std::to_string(least));
}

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

// The scene's settings with the options given on the command line over them.
tools::GenerationSettings Apply(const CLI::App& app, const Settings& s, tools::GenerationSettings g) {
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
    return g;
}

std::string Progress(const tools::GenerationProgress& p, double seconds) {
    char buf[160];
    double rate = seconds > 0 ? p.boards / seconds : 0;
    std::snprintf(buf, sizeof buf, "accepted %d  discarded %d  already met %d  boards %d  %.1f boards/s", p.accepted,
                  p.discarded, p.alreadyMet, p.boards, rate);
    return buf;
}

void LogNotes(const std::vector<tools::Note>& notes) {
    for (const tools::Note& n : notes) {
        switch (n.kind) {
            case tools::Note::Kind::Info: log::Info(n.text); break;
            case tools::Note::Kind::Warning: log::Warning(n.text); break;
            case tools::Note::Kind::Error: log::Error(n.text); break;
        }
    }
}

int RunHeadless(const CLI::App& app, const Settings& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(s.dataDir, ec) || ::access(s.dataDir.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "error: the data folder %s is not a writable folder\n", s.dataDir.c_str());
        return 1;
    }
    const tools::GenerationSettings settings = Apply(app, s, tools::DesignerSettings());
    if (std::string problem = settings.Check(); !problem.empty()) {
        std::fprintf(stderr, "error: %s\n", problem.c_str());
        return 2;
    }
    tools::Console console;
    console.classify = [&](const log::Entry& e) {
        if (e.text.rfind("JSON: ", 0) == 0) return s.printJson ? tools::Console::Show::Line : tools::Console::Show::Hide;
        return tools::Console::Show::Line;
    };

    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto lastStatus = began;
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    tools::GenerationRun run(settings);
    while (run.Step() != tools::GenerationRun::Event::Finished) {
        LogNotes(run.TakeNotes());
        console.Pump();
        if (Clock::now() - lastStatus >= std::chrono::milliseconds(100)) {
            lastStatus = Clock::now();
            console.Status(Progress(run.Progress(), seconds()));
        }
    }
    LogNotes(run.TakeNotes());
    const std::string path = platform::DataFolder(s.dataDir).Join(settings.FileName());
    const tools::LevelFileWrite written = tools::WriteLevelFile(path, run.Result(), platform::DataFolder::WriteFileAtomic);
    if (written.Ok())
        log::Info("Saved to file!");
    else
        log::Error("Levels not saved, kept for another save: " + written.error);
    console.Pump();
    console.Status(Progress(run.Progress(), seconds()), true);
    console.EndStatus();

    if (!written.Ok()) {
        // Nothing is lost: the accepted levels go to standard output instead.
        std::cout << model::WriteWorld(run.Result()) << "\n" << std::flush;
        if (!std::cout) {
            console.Say("The level file could not be written, nor standard output: the levels are lost");
            return 1;
        }
        console.Say("The level file could not be written; its levels were printed to standard output");
        return 1;
    }
    char buf[256];
    std::snprintf(buf, sizeof buf, "Wrote %s: %zu levels in %.2f s", written.path.c_str(),
                  run.Result().Levels().size(), seconds());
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
        window.onQuitRequest = [&] { return !generator || generator->RequestClose(); };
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
            generator->SetSettings(Apply(app, s, generator->Settings()));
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
    app.add_option("--walls", s.walls, "walls of every board (0 or more)")->check(AtLeast(0));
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
