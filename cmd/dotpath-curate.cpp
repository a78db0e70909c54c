// dotpath-curate: the level curation tool. Headless by default, for batch work:
//
//   dotpath-curate FILE [operations...] [--out FILE]
//
// reads FILE, applies the operations in the order given and saves the list (to FILE, or to --out).
// A run without an operation that changes the list (only --stats, or nothing) writes nothing.
// The operations are the curation tool's own functions over the level list; nothing is laid out.
// --window opens the tool's window on the file instead.
//
// Exit codes: 0 saved or nothing to save, 1 a file could not be read or written, 2 bad arguments.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cmd/cli.h"
#include "cmd/cli_checks.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_platform.h"
#include "scenes/scenes.h"
#include "tools/batch/board_family.h"
#include "tools/batch/curation.h"
#include "tools/batch/editing.h"
#include "tools/batch/level_stats.h"
#include "tools/console.h"
#include "tools/level_builder.h"
#include "tools/level_builder_panel.h"
#include "tools/scene_painter.h"
#include "version.h"

namespace {

namespace curation = tools::curation;
namespace log = platform::log;

using cmd::AtLeast;

// One step of the run, as main handles it after parsing: `name` is the option's main spelling and
// `value` its argument as text, empty for a flag. CheckOutputs, the log file check and the loop
// that applies the steps pick their case by comparing `name`, so a new operation has to use the
// same string in each place that must know it.
struct Operation {
    std::string name;
    std::string value;
};

// Reads a level file whole; false (with the reason) when it cannot be read, does not parse, or
// holds a level too big for the tool.
bool ReadLevels(const std::string& path, const std::string& name, model::World& world, std::string& error) {
    // `world` is assigned only in the last step, so on every false return the caller's list is as
    // it was and `error` holds the reason.
    model::FileText file = cmd::ReadInput(path);
    // A file that was not found may come without a reason of its own; the general message then
    // fills in, so `error` is not left empty.
    if (!file.found) {
        error = file.error.empty() ? "cannot read " + cmd::Shown(path) : file.error;
        return false;
    }
    model::LoadResult read = model::ParseWorld(file.text, name);
    if (!read.ok()) {
        error = read.error;
        return false;
    }
    // Warnings do not stop the load: they go to the log and the levels are used.
    for (const std::string& warning : read.warnings) log::Warning(warning);
    // Measured before the move below, so a list with an oversized level never reaches the
    // operations. A non-empty string is the complaint.
    if (std::string size = curation::CheckSizes(*read.world); !size.empty()) {
        error = path + ": " + size;
        return false;
    }
    world = std::move(*read.world);
    return true;
}

// The curation scene in a window with its inspector panel, on the file `name` of `folder`.
int RunWindow(const std::string& folder, const std::string& name) {
    // Held by pointer and declared outside the block so that it can be destroyed at a chosen
    // moment: after Shutdown, but while the window object that refers to it still exists. On the
    // early return the window goes first and the engine after it.
    auto engine = std::make_unique<platform::Engine>();
    {
        sdl::SdlPlatform window(*engine);
        // Null until the scene is loaded. The two callbacks capture this variable by reference, so
        // they see the pointer once it is set below and must cope with null before that.
        tools::LevelBuilder* builder = nullptr;
        window.imguiFrame = [&] {
            if (!builder) return;
            tools::DrawLevelBuilderPanel(*builder);
            window.allowIdle = !builder->IsCleaning();
            window.SetTitle(builder->WindowTitle());
        };
        // Without a builder there is nothing to ask and the window may close at once; otherwise
        // RequestClose decides.
        window.onQuitRequest = [&] { return !builder || builder->RequestClose(); };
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
        // All the work happens in the condition; the loop ends when RunFrame returns false.
        while (window.RunFrame()) {}
        window.Shutdown();
        engine.reset();  // before the platform's services go
    }
    return 0;
}

// The sheet of thumbnails or the difficulty curve of the world as a PNG; "" or why not.
std::string DrawPicture(bool sheetOfLevels, const model::World& world, const std::string& path) {
    namespace sheet = tools::sheet;
    const sheet::Grades grades = sheet::GradeWorld(world);  // computed for the picture, never stored
    if (sheetOfLevels) {
        // The sheet's layout depends on the number of levels, while the plot further down uses the
        // default layout whatever the count.
        const sheet::SheetLayout layout = sheet::LayoutSheet(int(world.Levels().size()));
        // The drawing code runs as a callback on a scene that RenderScenePng provides. The painter
        // and the picture are given the same width and height and must stay in step, or the
        // drawing would not match the image.
        return sdl::RenderScenePng(
            [&](platform::Scene& s) {
                sheet::ScenePainter painter(s, layout.Width(), layout.Height());
                sheet::DrawSheet(painter, world, layout, &grades);
            },
            layout.Width(), layout.Height(), path);
    }
    const sheet::PlotLayout layout;
    return sdl::RenderScenePng(
        [&](platform::Scene& s) {
            sheet::ScenePainter painter(s, layout.width, layout.height);
            sheet::DrawPlot(painter, world, layout, &grades);
        },
        layout.width, layout.height, path);
}

// Every path the run writes, checked before any work: the level file (FILE or --out) is never
// one of the files appended, a picture never one of the level files or the log.
std::string CheckOutputs(const std::string& file, const std::string& out, const std::string& logFile,
                         const std::vector<Operation>& operations) {
    // Example: `a.json --append b.json --out b.json` puts b.json in this list, and the check on
    // --out refuses it, since saving would replace a file the run reads from. Without --out, FILE
    // is the target, so it is checked even in a run that ends up saving nothing.
    std::vector<std::string> appended;
    for (const Operation& op : operations)
        if (op.name == "--append") appended.push_back(op.value);
    // The log file's own check keeps it off the level file.
    if (std::string p = cmd::OutputProblem(out.empty() ? "FILE" : "--out", out.empty() ? file : out, appended);
        !p.empty())
        return p;
    // A picture has more to keep clear of than the level list: the appended files, the log file,
    // FILE and --out. FILE is listed even when --out is given, because it is still the file being
    // read.
    std::vector<std::string> pictureOwn = appended;
    if (!logFile.empty()) pictureOwn.push_back(logFile);
    pictureOwn.push_back(file);
    if (!out.empty()) pictureOwn.push_back(out);
    // The first refused picture ends the check, so one complaint is reported at a time.
    for (const Operation& op : operations) {
        if (op.name != "--sheet" && op.name != "--plot") continue;
        if (std::string p = cmd::OutputProblem(op.name, op.value, pictureOwn); !p.empty()) return p;
    }
    return "";
}

}  // namespace

// Parses into one vector per option, rebuilds the order of the operations, checks the output
// paths, opens the log file, and only then opens the window or reads FILE. Without a window, the
// operations work on one `world` in memory and the level list is written once, at the end, so a
// failure during the operations leaves the level file as it was.
int main(int argc, char** argv) {
    CLI::App app{
        "Reads the level file FILE, applies the operations in the order given, and saves the list to "
        "FILE (or to --out FILE). Without an operation that changes the list (only --stats, or none) "
        "nothing is written."};
    app.name(std::filesystem::path(argv[0]).filename().string());
    cmd::This().name = app.get_name();
    std::string file, out, logFile;
    bool window = false;
    // One vector per repeatable option, filled in the order of that option's own appearances. The
    // order between different options is put back later from parse_order.
    std::vector<int> minCurves, maxSolutions, keep, spread, belowGrade, aboveGrade;
    std::vector<std::string> sorts, appends, boardsIn, solutionsIn;
    app.add_option("FILE", file, "the level file; - reads standard input and saves to standard output")->required();
    // expected(1) limits each appearance to one value: a vector option would otherwise take the
    // words after it too, so `--keep 5 levels.json` would swallow the file name. TakeAll keeps the
    // values of repeated appearances. Together they give one value per appearance, which the
    // indexing by k further down needs; the other vector options use the same pair.
    auto* removeMin =
        app.add_option("--remove-min-turns,--remove-min-curves", minCurves, "remove the levels with fewer than N turns")
            ->type_name("N")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);
    // AtLeast(1) turns down 0 and negative numbers during parsing, before FILE is touched.
    auto* removeMax =
        app.add_option("--remove-max-solutions", maxSolutions, "remove the levels with more than N solutions (N >= 1)")
            ->type_name("N")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1)
            ->check(AtLeast(1));
    // Range includes both ends, so 0 and 3 pass.
    auto* removeBelowGrade =
        app.add_option("--remove-below-grade", belowGrade,
                       "remove the levels whose grade is below G (0 walkable, 1 deduction, 2 one what-if, 3 nested)")
            ->type_name("G")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1)
            ->check(CLI::Range(0, 3));
    auto* removeAboveGrade =
        app.add_option("--remove-above-grade", aboveGrade, "remove the levels whose grade is above G")
            ->type_name("G")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1)
            ->check(CLI::Range(0, 3));
    // No variable is bound to this flag: its count and its place in parse_order are all that is
    // used.
    auto* clear = app.add_flag("--clear-same-solutions")
                      ->description(
                          "remove every level whose solution repeats an earlier one's (mirror images, "
                          "turns and direction; the most turns stay)");
    // IsMember lets only these seven words through, and the code that applies --sort relies on it:
    // its last branch takes whatever is left without testing it.
    auto* sort =
        app.add_option("--sort", sorts,
                       "natural, min-turns-asc, min-turns-desc, difficulty or grade (natural: smaller boards, "
                       "fewer walls, more solutions first; difficulty: most solutions first, then fewest turns; "
                       "grade: the grade a person needs, then its score, easiest first; "
                       "min-curves-asc and min-curves-desc are the old names of the turns' orders)")
            ->type_name("ORDER")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1)
            ->check(CLI::IsMember({"natural", "min-turns-asc", "min-turns-desc", "difficulty", "grade",
                                   "min-curves-asc", "min-curves-desc"}));
    // Counts as a change to the list even if every figure comes out the same, so a run with it
    // saves.
    auto* resolve = app.add_flag("--resolve")
                        ->description(
                            "solve every level again and store the solver's count, fewest turns and path (a count "
                            "past the file's 32-bit field is stored as 2147483647)");
    auto* append = app.add_option("--append", appends, "add the levels of another level file at the end")
                       ->type_name("FILE")
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                       ->expected(1);
    auto* nearTwins = app.add_flag("--remove-near-twins")
                          ->description(
                              "remove every level whose board repeats an earlier one's, or differs from it by one wall "
                              "moved, added or taken away (mirror images and turns; the earlier stays)");
    auto* boardsInOption =
        app.add_option("--remove-boards-in", boardsIn,
                       "remove every level whose board (up to mirror images and turns) is in another level file")
            ->type_name("FILE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);
    auto* solutionsInOption =
        app.add_option("--remove-solutions-in", solutionsIn,
                       "remove every level whose solution repeats one of another level file's (mirror images, "
                       "turns and direction)")
            ->type_name("FILE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);
    // 0 is allowed. Negative numbers must be stopped here, because the value is later read as an
    // unsigned number.
    auto* keepOption = app.add_option("--keep", keep, "keep the first N levels (N >= 0)")
                           ->type_name("N")
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                           ->expected(1)
                           ->check(AtLeast(0));
    auto* spreadOption = app.add_option("--spread", spread,
                                        "keep N levels evenly spaced over the list, first and last included (N >= 1)")
                             ->type_name("N")
                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                             ->expected(1)
                             ->check(AtLeast(1));
    // Pictures are operations too and take their place in the order: a sheet given before --keep
    // shows the list before the cut.
    std::vector<std::string> sheets, plots;
    auto* sheetOption =
        app.add_option("--sheet", sheets, "draw every level as a thumbnail in a grid, with its grade, as a PNG")
            ->type_name("OUT.png")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);
    auto* plotOption =
        app.add_option("--plot", plots,
                       "draw the difficulty curve (solutions on a log scale, fewest turns, grade and score) as a PNG")
            ->type_name("OUT.png")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);

    auto* stats =
        app.add_flag("--stats")->description("print a table of the levels by difficulty, turns and solutions");
    // An empty `out` means "not given" in the rest of main, and FILE is then the target.
    app.add_option("-o,--out", out, "save here instead of FILE (default: FILE itself); - is standard output")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", cmd::This().quiet, "print nothing but errors");
    app.add_option("--log-file", logFile, "append every log line, with a timestamp and its level (default: none)")
        ->type_name("FILE");
    app.add_flag("--window", window, "open the tool's window on FILE (default: off)");
    app.set_version_flag("--version",
                         std::string("dotpath-curate ") + DOTPATH_VERSION_TEXT + "\n" + DOTPATH_LICENSE_TEXT);
    app.footer(
        "The levels keep the file's order unless an operation sorts them (--sort natural gives the order "
        "the window opens with).\n"
        "Exit codes: 0 saved or nothing to save, 1 a file could not be read or written (or the log file "
        "was refused),\n2 bad arguments.");
    try {
        app.parse(argc, argv);
        // --out counts here although it is no operation, as the window is not given it. --quiet
        // and --log-file are left out, so they can go with --window.
        const bool operationGiven = removeMin->count() || removeMax->count() || removeBelowGrade->count() ||
                                    removeAboveGrade->count() || clear->count() || sort->count() || resolve->count() ||
                                    append->count() || nearTwins->count() || boardsInOption->count() ||
                                    solutionsInOption->count() || keepOption->count() || spreadOption->count() ||
                                    stats->count() || !out.empty() || sheetOption->count() || plotOption->count();
        // Thrown inside the try, so that this complaint takes the same way out as CLI11's own
        // errors.
        if (window && operationGiven)
            throw CLI::ValidationError("--window opens the file for work by hand; give no operations with it");
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help and --version as exceptions of this type, so they pass through
        // here along with real mistakes.
        return cmd::ParseFailure(app, e);
    }

    // The operations in the order given: the k-th time an option appears takes its k-th value.
    std::vector<Operation> operations;
    // How many times each option has come up so far; a new key starts at 0.
    std::map<const CLI::Option*, size_t> seen;
    for (const CLI::Option* option : app.parse_order()) {
        // Example: `f.json --keep 10 --sort grade --keep 5` comes back as FILE, keep, sort, keep.
        // The two keeps get k = 0 and 1, and so the values 10 and 5, while the sort has its own k
        // = 0. FILE, --out, --quiet and --log-file match no branch below and add no operation.
        size_t k = seen[option]++;
        // Called only in branches whose option has a vector of numbers with an entry for each
        // appearance, so k is in range.
        auto value = [&](const auto& values) { return std::to_string(values[k]); };
        // Both spellings belong to one CLI::Option, so --remove-min-curves also comes out as
        // --remove-min-turns.
        if (option == removeMin)
            operations.push_back({"--remove-min-turns", value(minCurves)});
        else if (option == resolve)
            operations.push_back({"--resolve", ""});
        else if (option == removeMax)
            operations.push_back({"--remove-max-solutions", value(maxSolutions)});
        else if (option == removeBelowGrade)
            operations.push_back({"--remove-below-grade", value(belowGrade)});
        else if (option == removeAboveGrade)
            operations.push_back({"--remove-above-grade", value(aboveGrade)});
        else if (option == keepOption)
            operations.push_back({"--keep", value(keep)});
        else if (option == spreadOption)
            operations.push_back({"--spread", value(spread)});
        else if (option == sort)
            operations.push_back({"--sort", sorts[k]});
        else if (option == append)
            operations.push_back({"--append", appends[k]});
        else if (option == clear)
            operations.push_back({"--clear-same-solutions", ""});
        else if (option == nearTwins)
            operations.push_back({"--remove-near-twins", ""});
        else if (option == boardsInOption)
            operations.push_back({"--remove-boards-in", boardsIn[k]});
        else if (option == solutionsInOption)
            operations.push_back({"--remove-solutions-in", solutionsIn[k]});
        else if (option == stats)
            operations.push_back({"--stats", ""});
        else if (option == sheetOption)
            operations.push_back({"--sheet", sheets[k]});
        else if (option == plotOption)
            operations.push_back({"--plot", plots[k]});
    }

    // Comes before the log file is opened and any level is read, so a refused path costs no work.
    // It counts as a bad argument, hence 2.
    if (std::string problem = CheckOutputs(file, out, logFile, operations); !problem.empty()) {
        std::fprintf(stderr, "error: %s\n", problem.c_str());
        return 2;
    }
    if (!logFile.empty()) {
        // The log may not land on a file the run reads or saves. Pictures are not in this list
        // because CheckOutputs has already compared each of them with the log file.
        std::vector<std::string> own{file, out};
        for (const Operation& op : operations)
            if (op.name == "--append" || op.name == "--remove-boards-in" || op.name == "--remove-solutions-in")
                own.push_back(op.value);
        // The window keeps its settings in the per-user folder, beside the game's progress.
        if (window) own.push_back(sdl::DefaultPrefDir(false) + platform::kSettingsFileName);
        if (std::string problem = platform::log::OpenLogFile(logFile, own); !problem.empty()) {
            cmd::Error(problem);
            return 1;
        }
    }
    namespace fs = std::filesystem;
    const fs::path path(file);
    // `sets/a.json` splits into `sets` and `a.json`; a bare `a.json` gets the folder `.`, so
    // folder and name can be joined again below in either case.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const std::string name = path.filename().string();
    if (window) {
        // Needs its own test, since OutputProblem accepts "-" as standard output.
        if (cmd::IsStdio(file)) {
            cmd::Error("--window works on a file, not on standard input");
            return 2;
        }
        return RunWindow(folder, name);
    }

    tools::Console console;
    // The prefix is looked for at position 0 only. Entries that start with "Progress: " are shown
    // as a status instead of each on a line of its own.
    console.classify = [](const log::Entry& e) {
        if (e.text.rfind("Progress: ", 0) == 0) return tools::Console::Show::Status;
        return tools::Console::Show::Line;
    };
    console.plainInterval = 5;
    console.program = cmd::This().name;
    console.quiet = cmd::This().quiet;

    // Standard input keeps its bare "-", which joining with a folder would turn into an ordinary
    // file name.
    const std::string filePath = cmd::IsStdio(file) ? file : (fs::path(folder) / name).string();
    model::World world;
    // Must end the run: going on with an empty list would let the save at the end replace the file
    // with nothing.
    if (std::string error; !ReadLevels(filePath, name, world, error)) {
        log::Error("Level file not read, saving is refused: " + error);
        return 1;
    }
    console.Say(cmd::Shown(file) + ": " + std::to_string(world.Levels().size()) + " levels");
    // Number of capped levels from the latest --resolve, kept until the save, when the warning is
    // given.
    int capped = 0;

    // Each operation gets the list the previous one left, so order matters: `--sort grade --keep
    // 10` keeps the ten easiest levels, while `--keep 10 --sort grade` sorts the first ten of the
    // file.
    for (const Operation& op : operations) {
        const size_t before = world.Levels().size();
        if (op.name == "--remove-min-turns") {
            // stoi cannot fail here: the text was made by to_string from an int that CLI11 had
            // already parsed. The same goes for the other numbers below.
            curation::RemoveMinCurves(world, std::stoi(op.value));
        } else if (op.name == "--remove-max-solutions") {
            curation::RemoveMaxSolutions(world, std::stoi(op.value));
        } else if (op.name == "--remove-below-grade") {
            curation::RemoveBelowGrade(world, std::stoi(op.value));
        } else if (op.name == "--remove-above-grade") {
            curation::RemoveAboveGrade(world, std::stoi(op.value));
        } else if (op.name == "--sort") {
            // The last else is reached only by the two descending names, as the parser refuses any
            // other word.
            if (op.value == "natural")
                curation::SortNatural(world);
            else if (op.value == "difficulty")
                curation::SortByDifficulty(world);
            else if (op.value == "grade")
                curation::SortByGrade(world);
            else if (op.value == "min-turns-asc" || op.value == "min-curves-asc")
                curation::SortByMinCurvesAsc(world);
            else
                curation::SortByMinCurvesDesc(world);
        } else if (op.name == "--resolve") {
            // Levels that cannot be solved do not end the run; one warning gives their number and
            // the first reason.
            const tools::editing::ResolveReport report = tools::editing::ResolveAll(world);
            capped = report.capped;
            if (report.unsolved > 0)
                log::Warning(std::to_string(report.unsolved) +
                             " levels not solved, their figures kept: " + report.firstError);
            console.Say("--resolve: " + std::to_string(report.changed) + " of " +
                        std::to_string(world.Levels().size()) + " levels' figures rewritten");
        } else if (op.name == "--clear-same-solutions") {
            // The callback runs while the cleaning is still going on, and its Pump lets progress
            // show during the work rather than after it.
            curation::ClearSameSolutions(world, [&](int step, int count) {
                log::Info(curation::ProgressLine(step, count));
                console.Pump();
            });
            log::Info("Clean Complete");
            console.Pump();
            console.EndStatus();
        } else if (op.name == "--append") {
            // Read into a world of its own, so a file that fails to load leaves the main list
            // alone. Returning 1 skips the save: nothing the earlier operations did reaches the
            // level file, though tables and pictures already made stay.
            model::World other;
            std::string error;
            if (!ReadLevels(op.value, op.value, other, error)) {
                cmd::Error(error);
                return 1;
            }
            curation::Append(world, other);
        } else if (op.name == "--remove-near-twins") {
            tools::family::RemoveNearTwins(world);
        } else if (op.name == "--remove-boards-in" || op.name == "--remove-solutions-in") {
            model::World other;
            std::string error;
            if (!ReadLevels(op.value, op.value, other, error)) {
                cmd::Error(error);
                return 1;
            }
            if (op.name == "--remove-boards-in")
                tools::family::RemoveBoardsIn(world, other);
            else
                tools::family::RemoveSolutionsIn(world, other);
        } else if (op.name == "--keep") {
            // stoul would accept a minus sign and wrap the number into a huge count; the AtLeast
            // check on the option has ruled that out.
            curation::Keep(world, size_t(std::stoul(op.value)));
        } else if (op.name == "--spread") {
            curation::Spread(world, size_t(std::stoul(op.value)));
        } else if (op.name == "--stats") {
            // Flushed at once, so that the test below sees a failed write, such as one on a full
            // disk.
            std::cout << tools::StatsTable(world) << std::flush;
            if (!std::cout) {
                cmd::Error("cannot write to standard output");
                return 1;
            }
        } else if (op.name == "--sheet" || op.name == "--plot") {
            std::string error;
            if (cmd::IsStdio(op.value)) {
                // Drawn into a file of its own, then copied out whole.
                std::string tmpl = (fs::temp_directory_path() / "dotpath-picture-XXXXXX").string();
                // mkstemp replaces the six X in place, so afterwards `tmpl` holds the real name.
                // It also creates the file, which reserves the name. The descriptor is not needed,
                // because the picture is drawn and read back by path.
                const int fd = ::mkstemp(tmpl.data());
                if (fd < 0) {
                    error = "no temporary file to draw into";
                } else {
                    ::close(fd);
                    error = DrawPicture(op.name == "--sheet", world, tmpl);
                    // A failed drawing is never copied, so standard output does not get half a
                    // picture.
                    if (error.empty()) {
                        const model::FileText png = platform::DataFolder::ReadDiskFile(tmpl);
                        error = png.found ? cmd::WriteOutput("-", png.text) : png.error;
                    }
                    // Removed whether or not the drawing and the copy succeeded.
                    fs::remove(tmpl);
                }
            } else {
                // The first failure is the one reported: the picture is drawn only if the folder
                // could be made ready.
                error = cmd::MakeParentFolder(op.value);
                if (error.empty()) error = DrawPicture(op.name == "--sheet", world, op.value);
            }
            if (!error.empty()) {
                cmd::Error(op.value + " not written: " + error);
                return 1;
            }
            console.Say((op.name == "--sheet" ? "Sheet of " + std::to_string(world.Levels().size()) + " levels: "
                                              : std::string("Difficulty curve: ")) +
                        op.value);
        }
        console.Pump();
        std::string what = op.name + (op.value.empty() ? "" : " " + op.value);
        // The operations left out here have reported already or printed their own result. Example
        // of the line: `--keep 5: 12 -> 5 levels`.
        if (op.name != "--stats" && op.name != "--sheet" && op.name != "--plot" && op.name != "--resolve")
            console.Say(what + ": " + std::to_string(before) + " -> " + std::to_string(world.Levels().size()) +
                        " levels");
    }

    // Reading, sorting at start, --stats and the pictures change nothing the designer asked for:
    // the file stays as it is, byte for byte.
    bool changing = false;
    // The test is on the operations given, not on their result: a --sort that moves nothing still
    // counts as a change.
    for (const Operation& op : operations)
        changing = changing || (op.name != "--stats" && op.name != "--sheet" && op.name != "--plot");
    if (!changing) {
        console.Say("No operation changes the list: nothing written" + (out.empty() ? "" : " (not even " + out + ")"));
        return 0;
    }

    // If FILE is "-" and --out is absent, `filePath` is still "-" and the list goes to standard
    // output.
    const std::string target = out.empty() ? filePath : out;
    if (capped > 0) log::Warning(tools::editing::CappedLine(capped));
    // The whole text is built first and handed over in one piece; a non-empty return is the reason
    // it was not written.
    if (std::string error = cmd::WriteOutput(target, model::WriteWorld(world)); !error.empty()) {
        log::Error("Levels not saved: " + error);
        console.Pump();
        return 1;
    }
    log::Info("Saved to file!");
    console.Pump();
    // Names the file as it was typed, `a.json` and not the joined `./a.json`.
    console.Say("Saved " + std::to_string(world.Levels().size()) + " levels to " +
                (cmd::IsStdio(target) ? std::string("standard output")
                 : out.empty()        ? file
                                      : out));
    return 0;
}
