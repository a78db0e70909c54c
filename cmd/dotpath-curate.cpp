// dotpath-curate: the level curation tool. Headless by default, for batch work:
//
//   dotpath-curate FILE [operations...] [--out FILE]
//
// reads FILE (its folder is the tool's data folder), applies the operations in the order given,
// each through the curation scene's LevelBuilder, and saves the list (to FILE, or to --out).
// --window FILE opens the tool's window on the file instead.
//
// Exit codes: 0 saved, 1 a file could not be read or written, 2 bad arguments.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/headless/headless_platform.h"
#include "scenes/scenes.h"
#include "tools/console.h"
#include "tools/level_builder.h"
#include "tools/level_stats.h"
#include "tools/level_builder_panel.h"
#include "platform/sdl/sdl_platform.h"
#include "version.h"

namespace {

constexpr const char kUsage[] =
    "Usage: dotpath-curate FILE [operations...] [--out FILE]\n"
    "       dotpath-curate --window FILE\n"
    "\n"
    "Reads the level file FILE, applies the operations in the order given, and saves the list\n"
    "to FILE (or to --out FILE).\n"
    "\n"
    "Operations:\n"
    "  --remove-min-curves N      remove the levels with fewer than N turns\n"
    "  --remove-max-solutions N   remove the levels with more than N solutions\n"
    "  --clear-same-solutions     remove every level whose solution repeats an earlier one's\n"
    "                             (mirror images, turns and direction; the most turns stay)\n"
    "  --sort ORDER               natural, min-curves-asc, min-curves-desc or difficulty\n"
    "                             (difficulty: most solutions first, then fewest turns)\n"
    "  --append FILE              add the levels of another level file at the end\n"
    "  --keep N                   keep the first N levels\n"
    "  --spread N                 keep N levels evenly spaced over the list, first and last included\n"
    "  --stats                    print a table of the levels by difficulty, turns and solutions\n"
    "Options:\n"
    "  --out FILE                 save here instead of FILE\n"
    "  --log-file FILE            append every log line, with a timestamp and its level (default: none)\n"
    "  --window                   open the tool's window on FILE\n"
    "  --version                  the version, then exit\n"
    "  -h, --help                 this text\n"
    "\n"
    "Exit codes: 0 saved, 1 a file could not be read or written (or the log file was refused),\n"
    "2 bad arguments.\n";

struct Operation {
    std::string name;
    std::string value;
};

struct Arguments {
    std::string file, out, logFile;
    bool window = false;
    std::vector<Operation> operations;
};

int Bad(const std::string& message) {
    std::fprintf(stderr, "error: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

bool ParseInt(const std::string& text, int& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    value = int(v);
    return true;
}

// Options are read in the order given, since the operations apply in that order. Returns -1 when
// the arguments are good, else the exit code.
int Parse(int argc, char** argv, Arguments& a) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto take = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("dotpath-curate %s\n", DOTPATH_VERSION_TEXT);
            return 0;
        }
        if (arg == "--remove-min-curves" || arg == "--remove-max-solutions" || arg == "--keep" ||
            arg == "--spread") {
            int n = 0;
            if (!take()) return Bad(arg + " needs a number");
            if (!ParseInt(value, n)) return Bad(arg + " needs a whole number, not " + value);
            a.operations.push_back({arg, value});
        } else if (arg == "--sort") {
            if (!take()) return Bad("--sort needs an order");
            if (value != "natural" && value != "min-curves-asc" && value != "min-curves-desc" && value != "difficulty")
                return Bad("--sort takes natural, min-curves-asc, min-curves-desc or difficulty, not " + value);
            a.operations.push_back({arg, value});
        } else if (arg == "--append") {
            if (!take() || value.empty()) return Bad("--append needs a file");
            a.operations.push_back({arg, value});
        } else if (arg == "--clear-same-solutions" || arg == "--stats") {
            if (hasValue) return Bad(arg + " takes no value");
            a.operations.push_back({arg, ""});
        } else if (arg == "--out" || arg == "--log-file") {
            if (!take() || value.empty()) return Bad(arg + " needs a file");
            std::string& target = arg == "--out" ? a.out : a.logFile;
            if (!target.empty()) return Bad(arg + " given twice");
            target = value;
        } else if (arg == "--window") {
            a.window = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Bad("unknown option " + arg);
        } else {
            if (!a.file.empty()) return Bad("one level file only: " + a.file + " and " + arg);
            a.file = arg;
        }
    }
    if (a.file.empty()) return Bad("no level file given");
    if (a.window && (!a.operations.empty() || !a.out.empty()))
        return Bad("--window opens the file for work by hand; give no operations with it");
    return -1;
}

// The curation scene in a window with its inspector panel, on the file `name` of `folder`.
int RunWindow(const std::string& folder, const std::string& name) {
    auto engine = std::make_unique<platform::Engine>();
    {
        sdl::SdlPlatform window(*engine);
        tools::LevelBuilder* builder = nullptr;
        window.imguiFrame = [&] {
            if (!builder) return;
            tools::DrawLevelBuilderPanel(*builder);
            window.allowIdle = !builder->IsCleaning();
        };
        // The platform's own data folder (fonts and the like) stays the installed one; the
        // level file's folder is the tool's.
        platform::Options options;
        sdl::WindowConfig config;
        config.title = "dotpath level curation";
        config.width = 1280;
        config.height = 800;
        if (!window.Init(options, config)) return 1;
        scenes::RegisterToolScenes(*engine);
        engine->LoadSceneNow("11_LevelBuilder");
        builder = engine->FindObjectOfType<tools::LevelBuilder>();
        if (builder) {
            // Set before the first frame, when the tool reads its file.
            builder->fileName = name;
            builder->dataFolder = folder;
        }
        while (window.RunFrame()) {
        }
        window.Shutdown();
        engine.reset();  // before the platform's services go
    }
    return 0;
}

// Easy to hard for a player: the more solutions a board has, the easier it is to stumble on
// one; among equals, fewer turns first.
void SortByDifficulty(tools::LevelBuilder& builder) {
    auto& levels = builder.world.Levels();
    std::stable_sort(levels.begin(), levels.end(), [](const model::Level& a, const model::Level& b) {
        if (a.PossibleSolutions() != b.PossibleSolutions()) return a.PossibleSolutions() > b.PossibleSolutions();
        if (a.MinCurvesCount() != b.MinCurvesCount()) return a.MinCurvesCount() < b.MinCurvesCount();
        return a.CompareTo(b) < 0;
    });
    builder.index = 0;
    builder.Display();
}

void Spread(tools::LevelBuilder& builder, int n) {
    auto& levels = builder.world.Levels();
    const size_t count = levels.size();
    if (size_t(n) >= count) return;
    std::vector<model::Level> kept;
    for (int i = 0; i < n; ++i) {
        size_t at = n == 1 ? 0 : size_t(double(i) * double(count - 1) / double(n - 1) + 0.5);
        kept.push_back(levels[at]);
    }
    levels = std::move(kept);
    builder.index = 0;
    builder.Display();
}

// Adds the levels of another level file; false (with the reason on stderr) when it cannot be read.
bool Append(tools::LevelBuilder& builder, const std::string& file) {
    model::FileText text = platform::DataFolder::ReadDiskFile(file);
    if (!text.found) {
        std::fprintf(stderr, "error: %s\n", text.error.c_str());
        return false;
    }
    model::LoadResult read = model::ParseWorld(text.text, file);
    if (!read.world) {
        std::fprintf(stderr, "error: %s\n", read.error.c_str());
        return false;
    }
    auto& levels = builder.world.Levels();
    for (auto& level : read.world->Levels()) levels.push_back(level);
    builder.index = 0;
    builder.Display();
    return true;
}

void Pump(headless::HeadlessPlatform& host, tools::Console& console) {
    host.Frame(1.0 / 60.0);
    console.Pump();
}

}  // namespace

int main(int argc, char** argv) {
    Arguments a;
    if (int code = Parse(argc, argv, a); code >= 0) return code;
    if (!a.logFile.empty()) {
        std::vector<std::string> own{a.file, a.out};
        for (const Operation& op : a.operations)
            if (op.name == "--append") own.push_back(op.value);
        // The window keeps its settings in the per-user folder, beside the game's progress.
        if (a.window) own.push_back(sdl::DefaultPrefDir(false) + platform::kSettingsFileName);
        if (std::string problem = platform::log::OpenLogFile(a.logFile, own); !problem.empty()) {
            std::fprintf(stderr, "error: %s\n", problem.c_str());
            return 1;
        }
    }
    namespace fs = std::filesystem;
    const fs::path path(a.file);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const std::string name = path.filename().string();

    if (a.window) return RunWindow(folder, name);

    tools::Console console;
    console.classify = [](const platform::log::Entry& e) {
        if (e.text.rfind("Progress: ", 0) == 0) return tools::Console::Show::Status;
        if (e.text.rfind("Solution counts: ", 0) == 0 || e.text == "No levels") return tools::Console::Show::Hide;
        return tools::Console::Show::Line;
    };
    console.plainInterval = 5;

    platform::Engine engine;
    headless::HeadlessPlatform host(engine, folder);
    console.Discard();  // the platform's start-up lines say nothing about the run
    scenes::RegisterToolScenes(engine);
    engine.LoadSceneNow("11_LevelBuilder");
    auto* builder = engine.FindObjectOfType<tools::LevelBuilder>();
    if (!builder) {
        std::fprintf(stderr, "error: the curation scene holds no LevelBuilder\n");
        return 1;
    }
    builder->fileName = name;
    builder->dataFolder = folder;
    builder->index = 0;
    Pump(host, console);  // start-up: read, sort, display
    if (!builder->loadError.empty()) return 1;
    console.Say(a.file + ": " + std::to_string(builder->LevelCount()) + " levels");

    for (const Operation& op : a.operations) {
        const int before = builder->LevelCount();
        if (op.name == "--remove-min-curves") {
            builder->minCurvesCount = std::atoi(op.value.c_str());
            builder->RemoveMinCurvesCount();
        } else if (op.name == "--remove-max-solutions") {
            builder->maxSolutionCount = std::atoi(op.value.c_str());
            builder->RemoveMaxSolutionCount();
        } else if (op.name == "--sort") {
            if (op.value == "natural")
                builder->Sort();
            else if (op.value == "difficulty")
                SortByDifficulty(*builder);
            else if (op.value == "min-curves-asc")
                builder->SortByMinCurveAsc();
            else
                builder->SortByMinCurveDesc();
        } else if (op.name == "--clear-same-solutions") {
            builder->ClearSameSolutions();
            while (builder->IsCleaning()) Pump(host, console);
            console.EndStatus();
        } else if (op.name == "--append") {
            if (!Append(*builder, op.value)) return 1;
        } else if (op.name == "--keep") {
            auto& levels = builder->world.Levels();
            if (size_t n = size_t(std::max(0, std::atoi(op.value.c_str()))); n < levels.size()) levels.resize(n);
            builder->index = 0;
            builder->Display();
        } else if (op.name == "--spread") {
            Spread(*builder, std::max(0, std::atoi(op.value.c_str())));
        } else if (op.name == "--stats") {
            std::cout << tools::StatsTable(builder->world) << std::flush;
        }
        Pump(host, console);
        std::string what = op.name + (op.value.empty() ? "" : " " + op.value);
        if (op.name != "--stats")
            console.Say(what + ": " + std::to_string(before) + " -> " + std::to_string(builder->LevelCount()) +
                        " levels");
    }

    bool saved = a.out.empty() ? builder->SaveToFile() : builder->SaveAs(a.out);
    Pump(host, console);
    if (!saved) return 1;
    console.Say("Saved " + std::to_string(builder->LevelCount()) + " levels to " +
                (a.out.empty() ? a.file : a.out));
    return 0;
}
