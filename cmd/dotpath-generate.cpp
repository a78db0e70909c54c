// dotpath-generate: the level generator. Headless by default: draws boards from a seeded sequence,
// solves them on every core with the results of a one-board-at-a-time run of that seed, shows a
// progress line, and writes "{W}x{H}-{walls}.json" into the data folder, never over a file that
// exists unless told to. Ctrl-C or SIGTERM ends the run at the next board and writes what was
// accepted. --window opens the generator's window instead.
//
// Exit codes: 0 written, 1 not written, 2 bad settings, 3 interrupted (the levels so far written).
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <random>
#include <thread>

#include "cmd/cli.h"
#include "cmd/cli_checks.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/sdl/sdl_platform.h"
#include "scenes/scenes.h"
#include "tools/batch/construct_run.h"
#include "tools/batch/editing.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/parallel_run.h"
#include "tools/batch/solver_bridge.h"
#include "tools/console.h"
#include "tools/generator_panel.h"
#include "tools/level_file_writer.h"
#include "tools/maze_generator.h"
#include "version.h"

namespace {

namespace log = platform::log;

// Exit code of a run ended by a signal whose levels were written. A run that also met an error
// ends with 1 instead.
constexpr int kInterrupted = 3;

// Number of the signal caught, 0 while none has come. The handler writes it and Drive polls it
// between steps; volatile sig_atomic_t is a type a handler may store to. It is not set back to 0.
volatile std::sig_atomic_t g_signal = 0;

// Only stores the number: very little is allowed inside a signal handler, so stopping, printing
// and writing are left to Drive.
extern "C" void OnSignal(int signal) { g_signal = signal; }

// The first Ctrl-C or SIGTERM asks the run to end; a second one ends the program the usual way.
void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // No further signals are held back while the handler runs.
    sigemptyset(&action.sa_mask);
    // Puts the default action back once the handler has been called, which is what lets a second
    // Ctrl-C end the program. The reset is per signal: after a Ctrl-C, the first SIGTERM is still
    // caught.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of --print-json that goes away must not take the batch with it.
    std::signal(SIGPIPE, SIG_IGN);
}

using cmd::AtLeast;

// hardware_concurrency may return 0 when the number is unknown; max turns that into one job.
int Cores() { return std::max(1, int(std::thread::hardware_concurrency())); }

// The command line's values, written by CLI11 except for stopAtMax, which main sets from the two
// flags. Generation turns them into settings for random boards, ConstructSettings into those for
// constructed ones.
struct Settings {
    int width, height, walls, minTurns, maxLevels, maxTests;
    bool stopAtMax, printJson = false;
    // Kept as the word typed; Generation compares it with "on".
    std::string linkCheck = "on";
    std::string solver = "auto";
    std::string method = "random";
    bool unique = false, minimalWalls = false;
    // With 1 as the default, --unique needs no code of its own: MethodMismatch refuses it together
    // with --max-solutions, so this value stays.
    int maxSolutions = 1;
    int minGrade = solver::kGradeWalkable, maxGrade = solver::kGradeNested;
    int jobs = Cores();
    // 0 is an ordinary seed: whether this field is used depends on --seed having been given, not
    // on the number.
    uint64_t seed = 0;
    bool force = false;
    std::string dataDir = ".";
    std::string logFile;
    bool window = false;

    // The defaults are the generator scene's.
    explicit Settings(const tools::GenerationSettings& d = tools::DesignerSettings())
        : width(d.width),
          height(d.height),
          walls(d.wallCount),
          minTurns(d.minCurvesAccepted),
          maxLevels(d.levelMaxCount),
          maxTests(d.maxTestWithoutResult),
          stopAtMax(d.stopIfMaxCountReached) {}

    tools::GenerationSettings Generation() const {
        tools::GenerationSettings g;
        g.width = width;
        g.height = height;
        g.wallCount = walls;
        g.minCurvesAccepted = minTurns;
        g.levelMaxCount = maxLevels;
        g.maxTestWithoutResult = maxTests;
        g.stopIfMaxCountReached = stopAtMax;
        g.printJson = printJson;
        g.withLinkCheck = linkCheck == "on";
        // Precondition: `solver` is a name that ParseMethod knows, since the result is
        // dereferenced. The IsMember check on --solver limits what can arrive here.
        g.method = *tools::ParseMethod(solver);
        g.grades = {minGrade, maxGrade};
        return g;
    }
};

// The scene's settings with the options given on the command line over them.
tools::GenerationSettings Apply(const CLI::App& app, const Settings& s, tools::GenerationSettings g) {
    // Asks whether the option was typed, not what its value is, so a value equal to the default
    // still overrides the scene's.
    auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    const tools::GenerationSettings mine = s.Generation();
    if (given("--width")) g.width = mine.width;
    if (given("--height")) g.height = mine.height;
    if (given("--walls")) g.wallCount = mine.wallCount;
    if (given("--min-turns")) g.minCurvesAccepted = mine.minCurvesAccepted;
    if (given("--max-levels")) g.levelMaxCount = mine.levelMaxCount;
    if (given("--max-tests")) g.maxTestWithoutResult = mine.maxTestWithoutResult;
    // Either flag counts; the value is the one main settled from their order.
    if (given("--stop-at-max") || given("--no-stop-at-max")) g.stopIfMaxCountReached = mine.stopIfMaxCountReached;
    if (given("--print-json")) g.printJson = mine.printJson;
    if (given("--link-check")) g.withLinkCheck = mine.withLinkCheck;
    // The two ends travel together: with --min-grade alone, the upper end becomes this program's
    // default rather than the scene's.
    if (given("--min-grade") || given("--max-grade")) g.grades = mine.grades;
    // Copied without asking, so the solver is the command line's, "auto" if none was typed.
    g.method = mine.method;
    return g;
}

// Boards a run records before it ends by the count limit: the limit is compared with the count
// at the start of a cycle, so the board that reaches it is recorded too. 0 when there is no limit.
int64_t RecordLimit(const tools::GenerationSettings& g) {
    if (!g.stopIfMaxCountReached) return 0;
    // --max-levels 100 gives 101. The sum is made in 64 bits, so the largest int does not
    // overflow. A limit of 0 or less also returns 0, but there the run ends before its first
    // board.
    return g.levelMaxCount <= 0 ? 0 : int64_t(g.levelMaxCount) + 1;
}

// The unit changes at 90 of the smaller one, and the number is rounded: 89 gives "89 s", 160 gives
// "3 min" and 5400 gives "1.5 h".
std::string Duration(double seconds) {
    char buf[32];
    if (seconds < 90)
        std::snprintf(buf, sizeof buf, "%.0f s", seconds);
    else if (seconds < 90 * 60)
        std::snprintf(buf, sizeof buf, "%.0f min", seconds / 60);
    else
        std::snprintf(buf, sizeof buf, "%.1f h", seconds / 3600);
    return buf;
}

// Boards already met are not part of `recorded`, so they do not move the percentage. The time left
// assumes the pace so far: with a limit of 101, 25 recorded and 50 s gone, it shows 25% and 50 *
// 76 / 25 = 152 s left, printed as "3 min".
std::string Progress(const tools::GenerationSettings& g, const tools::GenerationProgress& p, double seconds) {
    char buf[320];
    const int64_t recorded = int64_t(p.accepted) + p.discarded;
    std::string line;
    if (const int64_t limit = RecordLimit(g); limit > 0) {
        // The count is held to the limit here, so the percentage cannot pass 100.
        std::snprintf(buf, sizeof buf, "recorded %lld of %lld boards (%.0f%%", (long long)recorded, (long long)limit,
                      100.0 * double(std::min(recorded, limit)) / double(limit));
        line = buf;
        // With nothing recorded there is no pace to go by, and the division needs a count above 0.
        if (!p.finished && recorded > 0 && seconds > 0)
            line += ", about " + Duration(seconds * double(limit - recorded) / double(recorded)) + " left";
        line += ")";
    } else {
        std::snprintf(buf, sizeof buf, "recorded %lld boards", (long long)recorded);
        line = buf;
    }
    // The row that ends the run is one longer than --max-tests, hence the + 1. A negative setting
    // is shown as 0 would be.
    std::snprintf(buf, sizeof buf, "  accepted %d  discarded %d  already met %d (in a row %d of %d)  %.0f boards/s",
                  p.accepted, p.discarded, p.alreadyMet, p.alreadyMetInRow, std::max(g.maxTestWithoutResult, 0) + 1,
                  seconds > 0 ? p.boards / seconds : 0.0);
    return line + buf;
}

// What the run will do, said before it starts.
std::string Plan(const tools::GenerationSettings& g, int jobs, uint64_t seed, const std::string& path) {
    std::string text = "Generating " + std::to_string(g.width) + " x " + std::to_string(g.height) + " boards with " +
                       std::to_string(g.wallCount) + " walls, accepted with at least " +
                       std::to_string(g.minCurvesAccepted) + " turns" +
                       (g.grades.Filters() ? " and " + g.grades.Text() : std::string()) + "; ";
    // With either of these settings no board is drawn, so no other ending is named.
    if (g.maxTestWithoutResult <= 0 || (g.stopIfMaxCountReached && g.levelMaxCount <= 0))
        text += "the run ends before its first board";
    else {
        const std::string met = std::to_string(int64_t(g.maxTestWithoutResult) + 1) + " boards in a row already met";
        // The limit is announced with the extra board included: --max-levels 100 reads as 101
        // recorded boards.
        if (int64_t limit = RecordLimit(g); limit > 0)
            text +=
                "the run ends after " + std::to_string(limit) + " recorded boards (accepted or discarded) or " + met;
        else
            text += "no count limit: the run ends after " + met + " or on Ctrl-C";
    }
    // The seed is named even when it was drawn at random, so that the run can be repeated with
    // --seed.
    text += ". " + std::to_string(jobs) + (jobs == 1 ? " job" : " jobs") + ", seed " + std::to_string(seed) +
            ". Levels go to " + path + ".";
    return text;
}

// Passes on the notes Drive takes from the run, in their order, each at the log level of its kind.
void LogNotes(const std::vector<tools::Note>& notes) {
    for (const tools::Note& n : notes) {
        switch (n.kind) {
            case tools::Note::Kind::Info: log::Info(n.text); break;
            case tools::Note::Kind::Warning: log::Warning(n.text); break;
            case tools::Note::Kind::Error: log::Error(n.text); break;
        }
    }
}

// One level as the level file writes it, without the world around it.
std::string LevelJson(const model::Level& level) {
    // Reuses the file's writer on a world of one level and cuts the wrapper off, so printed levels
    // and the file cannot drift apart in format. The wrapper has 11 characters in front and 2
    // behind: a text of 113 leaves the 100 in between.
    std::string text = model::WriteWorld(model::World({level}));
    const std::string head = "{\"levels\":[", tail = "]}";
    // If the text does not start with the expected wrapper, it is returned whole rather than cut
    // in the wrong place.
    if (text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0)
        text = text.substr(head.size(), text.size() - head.size() - tail.size());
    return text;
}

using ProgressLine = std::function<std::string(const tools::GenerationProgress&, double seconds)>;

// Runs to the end or to a signal, prints what --print-json asks for, and writes the level file.
template <class Run>
int Drive(Run& run, const Settings& s, const std::string& wanted, tools::Console& console,
          const ProgressLine& progress) {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time does not disturb the rates and the time left.
    const auto began = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    // Index of the first level not yet printed; each call of printNew goes on from here.
    size_t printed = 0;
    // Switched off for good at the first failed write. The end of Drive also uses it to tell
    // whether the levels on standard output are complete.
    bool printing = s.printJson;
    auto printNew = [&] {
        for (; printing && printed < run.Levels().size(); ++printed)
            std::cout << LevelJson(run.Levels()[printed]) << '\n';
        // Tested after the flush, since output is buffered and a failed write may show only then.
        if (printing && !(std::cout << std::flush)) {
            printing = false;
            console.Say(
                "Standard output cannot be written: levels are no longer printed; the level file gets them all");
        }
    };
    bool failed = false;  // the run ended on an error: what was accepted is written, the exit is 1
    bool lost = false;    // memory ran out even for ending the run
    // The accepted levels and the texts made of them at the end (the JSON line and the file) must
    // fit what the process may have: the run ends before it runs out, so that the levels can still
    // be written (about 300 bytes a cell for a level and its texts).
    const size_t budget = tools::DefaultMaxMemory();
    // Example: a level of 5 x 5 is counted as 25 * 300 + 256 = 7756 bytes, so a budget of 1 GiB
    // would hold about 138,000 of them. max keeps a zero or negative side from becoming a huge
    // unsigned number.
    const size_t levelBytes = size_t(std::max(s.width, 1)) * size_t(std::max(s.height, 1)) * 300 + 256;
    // Ends the run early but lets Drive go on to the writing; `failed` makes the exit code 1.
    // Stopping may itself need memory, and if that runs out too, `lost` makes the loop give up.
    auto endForMemory = [&](const std::string& why) {
        console.Say(why + ": writing the levels accepted so far");
        failed = true;
        try {
            run.Stop();
        } catch (const std::bad_alloc&) {
            lost = true;
        }
    };
    // One pass is a step of the run, the memory and signal checks, then notes, printing and
    // status. A pass that ends the run still goes through notes and printing before the break, so
    // the levels accepted last are printed too.
    for (;;) {
        bool end = false;
        try {
            // The time given to a step is short so that signals are looked at and the status is
            // renewed often. true means the run is over.
            end = run.Advance(std::chrono::milliseconds(100));
        } catch (const std::bad_alloc&) {
            // Treated as an end for the moment; the test below tells it from a real one because
            // the run does not report itself finished.
            end = true;
        }
        // The size is checked after each step that leaves the run going. The second branch is for
        // an end that came from running out of memory.
        if (!end && run.Levels().size() * levelBytes > budget)
            end = true,
            endForMemory("The memory this run may use is nearly taken (" + std::to_string(budget >> 20) + " MB)");
        else if (end && !run.Finished())
            endForMemory("Out of memory");
        if (lost) {
            console.Say("Out of memory even to end the run: the levels are lost");
            return 1;
        }
        // A signal seen only when the run has ended anyway changes nothing: the levels are written
        // as for any finished run.
        if (g_signal != 0 && !end) {
            console.Say(std::string(g_signal == SIGTERM ? "Terminated" : "Interrupted") +
                        ": writing the levels accepted so far (a second Ctrl-C quits without writing)");
            run.Stop();
            end = true;
        }
        std::vector<tools::Note> notes = run.TakeNotes();
        // An error note does not prevent the save, it only turns the final exit code into 1. This
        // has to come before the next line, which moves the notes away.
        for (const tools::Note& note : notes) failed = failed || note.kind == tools::Note::Kind::Error;
        LogNotes(std::move(notes));
        console.Pump();
        printNew();
        if (end) break;
        console.Status(progress(run.Progress(), seconds()));
    }
    tools::LevelFileWrite written;
    try {
        // --force writes to `wanted` itself, through WriteFileAtomic. Otherwise an existing file
        // is kept, and the name really used comes back in written.path.
        written = s.force ? tools::WriteLevelFile(wanted, run.Result(), platform::DataFolder::WriteFileAtomic)
                          : tools::WriteLevelFileKeeping(wanted, run.Result());
    } catch (const std::bad_alloc&) {
        // Turned into an ordinary write error, so that the fallback to standard output below still
        // runs.
        written.error = "out of memory while writing " + wanted;
    }
    // Given only after a successful save, as the warning is about figures the file now holds.
    if (const int capped = tools::editing::CappedLevels(run.Result()); written.Ok() && capped > 0)
        log::Warning(tools::editing::CappedLine(capped));
    if (written.Ok())
        log::Info("Saved to file!");
    else
        log::Error("Levels not saved, kept for another save: " + written.error);
    console.Pump();
    // The loop leaves before its own status call, so the final counts are shown here.
    console.Status(progress(run.Progress(), seconds()), true);
    console.EndStatus();

    if (!written.Ok()) {
        // If --print-json has put out every level already, printing them again would only double
        // them. The test fails when printing was not asked for or a failed write switched it off.
        if (printing && printed == run.Result().Levels().size()) {
            console.Say("The level file could not be written; its levels are on standard output (--print-json)");
            return 1;
        }
        // Nothing is lost: the accepted levels go to standard output instead, one level at a time
        // (the same text as the file, without holding all of it at once).
        bool shown = true;
        // Making a level's text can run out of memory as well. What was printed by then stays, but
        // the levels are reported as lost.
        try {
            std::cout << "{\"levels\":[";
            bool first = true;
            // The comma goes before every level but the first, which keeps the array valid JSON,
            // also with one level or none.
            for (const model::Level& level : run.Result().Levels()) {
                std::cout << (first ? "" : ",") << LevelJson(level);
                first = false;
            }
            std::cout << "]}\n" << std::flush;
        } catch (const std::bad_alloc&) {
            shown = false;
        }
        // The stream keeps its error state, so a write that failed earlier, during --print-json,
        // is noticed here too.
        if (!shown || !std::cout) {
            console.Say("The level file could not be written, nor standard output: the levels are lost");
            return 1;
        }
        console.Say("The level file could not be written; its levels were printed to standard output");
        return 1;
    }
    if (written.path != wanted) console.Say(wanted + " exists and was kept: wrote " + written.path + " instead");
    char buf[256];
    std::snprintf(buf, sizeof buf, "Wrote %s: %zu levels in %.2f s", written.path.c_str(), run.Result().Levels().size(),
                  seconds());
    console.Say(buf);
    // Tested before Stopped: running out of memory also calls Stop, and that must give 1, not the
    // code for an interruption.
    if (failed) return 1;
    return run.Stopped() ? kInterrupted : 0;
}

// The options of one method that mean nothing to the other; "" or the complaint.
std::string MethodMismatch(const CLI::App& app, const Settings& s) {
    const bool construct = s.method == "construct";
    // The two lists must have the same length. The conditional in the loop picks one of the
    // arrays; with different sizes both would decay to pointers, which a range-based for cannot
    // walk.
    const char* randomOnly[] = {"--walls", "--link-check", "--solver"};
    const char* constructOnly[] = {"--unique", "--max-solutions", "--minimal-walls"};
    // Goes by whether the option was typed, so --walls is refused with construct even when its
    // value is the default.
    for (const char* name : construct ? randomOnly : constructOnly)
        if (app.get_option(name)->count())
            return std::string(name) + (construct ? " is for --method random: construct places its own walls"
                                                  : " is for --method construct");
    if (app.get_option("--unique")->count() && app.get_option("--max-solutions")->count())
        return "--unique is --max-solutions 1: give one of them";
    return "";
}

// No wall count is passed on, as construct places its own walls. `board` takes what each board has
// to meet, the other fields when the run ends and which grades it keeps.
tools::ConstructRunSettings ConstructSettings(const Settings& s, uint64_t seed) {
    tools::ConstructRunSettings c;
    c.board.width = s.width;
    c.board.height = s.height;
    c.board.minTurns = s.minTurns;
    c.board.maxSolutions = s.maxSolutions;
    c.board.minimalWalls = s.minimalWalls;
    c.seed = seed;
    // Here the number means levels made, not boards recorded as in the random method.
    c.levelMaxCount = s.maxLevels;
    c.stopIfMaxCountReached = s.stopAtMax;
    c.maxTestWithoutResult = s.maxTests;
    c.grades = {s.minGrade, s.maxGrade};
    return c;
}

std::string ConstructPlan(const tools::ConstructRunSettings& c, int jobs, const std::string& path) {
    std::string text =
        "Constructing " + std::to_string(c.board.width) + " x " + std::to_string(c.board.height) + " boards with " +
        (c.board.maxSolutions == 1 ? std::string("exactly one covering path")
                                   : "at most " + std::to_string(c.board.maxSolutions) + " covering paths") +
        (c.board.minimalWalls ? ", no wall more than needed" : "") + ", at least " + std::to_string(c.board.minTurns) +
        " turns" + (c.grades.Filters() ? ", " + c.grades.Text() : std::string()) + "; ";
    const std::string met = std::to_string(int64_t(c.maxTestWithoutResult) + 1) + " boards in a row already met" +
                            (c.grades.Filters() ? " or off grade" : "");
    // The same cases as in Plan end the run at once. The limit below is printed without an extra
    // 1, because it counts levels and not recorded boards.
    if (c.maxTestWithoutResult <= 0 || (c.stopIfMaxCountReached && c.levelMaxCount <= 0))
        text += "the run ends before its first board";
    else if (c.stopIfMaxCountReached)
        text += "the run ends after " + std::to_string(c.levelMaxCount) + " levels or " + met;
    else
        text += "no count limit: the run ends after " + met + " or on Ctrl-C";
    return text + ". " + std::to_string(jobs) + (jobs == 1 ? " job" : " jobs") + ", seed " + std::to_string(c.seed) +
           ". Levels go to " + path + ".";
}

// Progress goes by accepted levels alone. With a limit of 100 and 40 made after 60 s it shows 40%
// and 60 * 60 / 40 = 90 s left, which Duration prints as "2 min".
std::string ConstructProgress(const tools::ConstructRunSettings& c, const tools::GenerationProgress& p,
                              double seconds) {
    char buf[320];
    std::string line;
    if (c.stopIfMaxCountReached && c.levelMaxCount > 0) {
        const int64_t limit = c.levelMaxCount;
        std::snprintf(buf, sizeof buf, "made %d of %lld levels (%.0f%%", p.accepted, (long long)limit,
                      100.0 * double(std::min<int64_t>(p.accepted, limit)) / double(limit));
        line = buf;
        if (!p.finished && p.accepted > 0 && seconds > 0)
            line += ", about " + Duration(seconds * double(limit - p.accepted) / double(p.accepted)) + " left";
        line += ")";
    } else {
        std::snprintf(buf, sizeof buf, "made %d levels", p.accepted);
        line = buf;
    }
    // Shown only with a grade filter set, as without one the count would tell nothing.
    if (c.grades.Filters()) {
        std::snprintf(buf, sizeof buf, "  off grade %d", p.offGrade);
        line += buf;
    }
    std::snprintf(buf, sizeof buf, "  already met %d (in a row %d of %d)  %.1f boards/s", p.alreadyMet,
                  p.alreadyMetInRow, std::max(c.maxTestWithoutResult, 0) + 1, seconds > 0 ? p.boards / seconds : 0.0);
    return line + buf;
}

// Checks the mix of options, the folder, the settings and the target in that order, and only then
// announces the plan, catches signals and hands the run to Drive. Bad settings give 2, an unusable
// folder 1.
int RunHeadless(const CLI::App& app, const Settings& s) {
    namespace fs = std::filesystem;
    // The filesystem calls that take this report trouble through it instead of throwing.
    std::error_code ec;
    if (std::string problem = MethodMismatch(app, s); !problem.empty()) {
        cmd::Error(problem);
        return 2;
    }
    // A data folder that does not exist yet is made.
    if (!fs::exists(s.dataDir, ec)) fs::create_directories(s.dataDir, ec);
    // Found out now rather than after a long run, when the levels would have nowhere to go.
    if (!fs::is_directory(s.dataDir, ec) || ::access(s.dataDir.c_str(), W_OK) != 0) {
        cmd::Error("the data folder " + s.dataDir + " is not a writable folder" + (ec ? ": " + ec.message() : ""));
        return 1;
    }
    // random_device gives 32 bits a call, so two calls fill the upper and the lower half of the
    // seed.
    const uint64_t seed =
        app.get_option("--seed")->count() ? s.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    const bool construct = s.method == "construct";
    // Both forms of the settings are filled in, but only those of the chosen method are checked
    // and used.
    const tools::GenerationSettings settings = s.Generation();
    const tools::ConstructRunSettings made = ConstructSettings(s, seed);
    if (std::string problem = construct ? made.Check() : settings.Check(); !problem.empty()) {
        cmd::Error(problem);
        return 2;
    }
    const std::string wanted = platform::DataFolder(s.dataDir).Join(construct ? made.FileName() : settings.FileName());
    // Counts only with --force, where this exact path is written; otherwise the writer moves on to
    // a free name. The log file is listed because the levels must not replace it.
    if (std::string problem = cmd::OutputProblem(
            "--data-dir", wanted, s.logFile.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.logFile});
        s.force && !problem.empty()) {
        std::fprintf(stderr, "error: %s\n", problem.c_str());
        return 2;
    }

    tools::Console console;
    console.program = cmd::This().name;
    console.quiet = cmd::This().quiet;
    // The batch's JSON goes to the log file only; --print-json prints levels on standard output.
    console.classify = [](const log::Entry& e) {
        return e.text.rfind("JSON: ", 0) == 0 ? tools::Console::Show::Hide : tools::Console::Show::Line;
    };
    console.Say(construct ? ConstructPlan(made, s.jobs, wanted) : Plan(settings, s.jobs, seed, wanted));
    if (!s.force && fs::symlink_status(wanted, ec).type() != fs::file_type::not_found)
        console.Say(wanted + " exists and is kept: this run's levels go to the next free name (--force replaces it)");
    // Installed only now, so a Ctrl-C during the checks ends the program at once, when there are
    // no levels to save.
    CatchSignals();

    if (construct) {
        tools::ConstructRun run(made, s.jobs);
        // Drive is a template, so both kinds of run share one loop; the lambda supplies this
        // method's progress text.
        return Drive(run, s, wanted, console, [&](const tools::GenerationProgress& p, double seconds) {
            return ConstructProgress(made, p, seconds);
        });
    }
    // Drive looks at s.printJson and not at this copy, so switching it off here does not stop the
    // printing of levels.
    tools::GenerationSettings runSettings = settings;
    runSettings.printJson = false;  // levels are printed one by one, not the batch after every board
    tools::ParallelRun run(runSettings, seed, s.jobs);
    run.KeepDiscarded(false);  // nothing shows them here: their count is enough
    return Drive(run, s, wanted, console,
                 [&](const tools::GenerationProgress& p, double seconds) { return Progress(settings, p, seconds); });
}

// The generator's scene in a window with its inspector panel.
int RunWindow(const CLI::App& app, const Settings& s) {
    // Owned by pointer so that reset can destroy it inside the block, while `window`, which refers
    // to it, is still there.
    auto engine = std::make_unique<platform::Engine>();
    int code = 0;
    {
        sdl::SdlPlatform window(*engine);
        // Set once the scene is loaded. The callbacks hold it by reference: while it is null, no
        // panel is drawn and the window may close freely.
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
            // The scene's own settings are the base, and what was typed replaces them; only the
            // solver is replaced in any case.
            generator->SetSettings(Apply(app, s, generator->Settings()));
            generator->saveFolder = s.dataDir;
            generator->jobs = s.jobs;
            // Without --seed both fields stay as the scene set them, so the 0 in `s` is not taken
            // for a chosen seed.
            if (app.get_option("--seed")->count()) {
                generator->fixedSeed = true;
                generator->seed = s.seed;
            }
        }
        while (window.RunFrame()) {}
        // Read before Shutdown and the reset: the generator was found through the engine and must
        // not be used once that is gone.
        if (generator && !generator->lastSaveError.empty()) code = 1;
        window.Shutdown();
        engine.reset();  // before the platform's services go
    }
    return code;
}

}  // namespace

// The order matters: defaults, options, parsing, checks across options, the log file, and then one
// of the two ways to run.
int main(int argc, char** argv) {
    CLI::App app{
        "Generates random levels: boards with walls, solved for every covering path, kept when "
        "their best path has enough turns and they were not met before in a mirror image or turn.",
        "dotpath-generate"};
    cmd::This().name = "dotpath-generate";
    app.set_version_flag("--version",
                         std::string("dotpath-generate ") + DOTPATH_VERSION_TEXT + "\n" + DOTPATH_LICENSE_TEXT);
    // Made before the options, as capture_default_str copies the value a field has at that moment
    // into the help.
    Settings s;
    app.add_option("--width", s.width, "columns of every board")->capture_default_str();
    app.add_option("--height", s.height, "rows of every board")->capture_default_str();
    app.add_option("--walls", s.walls, "walls of every board (0 or more)")->check(AtLeast(0))->capture_default_str();
    app.add_option("--min-turns", s.minTurns, "fewest turns of an accepted level's best path")->capture_default_str();
    app.add_option("--max-levels", s.maxLevels,
                   "with --stop-at-max, the run ends once N boards are recorded, counting accepted levels and "
                   "discarded boards; the board that reaches N is recorded too, so N + 1 are, and the file "
                   "holds the accepted ones. With --method construct: the levels to make (N >= 1)")
        ->type_name("N")
        ->capture_default_str();
    // Neither flag has a variable; the pointers are kept to find the last of the two in
    // parse_order.
    auto* stopOn = app.add_flag("--stop-at-max")->description("end the run by the --max-levels count (default: on)");
    auto* stopOff =
        app.add_flag("--no-stop-at-max")->description("no count limit: only --max-tests or Ctrl-C end the run");
    app.add_option("--max-tests", s.maxTests, "the run ends when N + 1 boards in a row were already met")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--link-check", s.linkCheck, "prune paths that cut the board apart")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    app.add_option("--solver", s.solver, "enumerate, frontier or auto")
        ->check(CLI::IsMember({"enumerate", "frontier", "auto"}))
        ->capture_default_str();
    app.add_option("--method", s.method,
                   "random: boards with random walls, solved and sifted; construct: boards made to order, a "
                   "random covering path walled until few paths remain (--max-levels then counts levels)")
        ->check(CLI::IsMember({"random", "construct"}))
        ->capture_default_str();
    app.add_flag("--unique", s.unique, "construct: boards with exactly one covering path (the default)");
    app.add_option("--max-solutions", s.maxSolutions, "construct: boards with at most K covering paths")
        ->type_name("K")
        ->check(AtLeast(1))
        ->capture_default_str();
    app.add_flag("--minimal-walls", s.minimalWalls,
                 "construct: take away every wall the bound does not need (default: off)");
    app.add_option("--min-grade", s.minGrade,
                   "keep only levels of at least this grade (0 walkable, 1 deduction, 2 one what-if, 3 nested); "
                   "random: other boards are discarded; construct: boards are made until one of the grade comes")
        ->type_name("G")
        ->check(CLI::Range(0, 3));
    app.add_option("--max-grade", s.maxGrade, "keep only levels of at most this grade (default: 3)")
        ->type_name("G")
        ->check(CLI::Range(0, 3));
    app.add_flag("-q,--quiet", cmd::This().quiet, "print nothing but errors");
    app.add_option("-j,--jobs", s.jobs,
                   "boards solved at once, on as many threads, 1 to 1024 (default: the machine's cores)")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("-s,--seed", s.seed,
                   "the seed of the board sequence: the same seed and settings give the same file whatever "
                   "--jobs is (default: a random seed, printed at the start)");
    app.add_flag("--force", s.force,
                 "replace the level file if it exists (default: keep it and write the next free name, "
                 "{W}x{H}-{walls}_2.json and so on)");
    app.add_flag("--print-json", s.printJson,
                 "print each accepted level on standard output as one line of JSON, as it is accepted "
                 "(default: off)");
    app.add_option("--data-dir", s.dataDir, "folder the level file is written to")->capture_default_str();
    app.add_option("--log-file", s.logFile,
                   "append every log line, with a timestamp and its level, to this file (default: none)");
    app.add_flag("--window", s.window, "open the generator's window instead (default: off)");
    app.footer(
        "With no options at all this help is printed and nothing is generated; give any setting (for example "
        "--width 5) to run with the defaults above, the generator scene's settings, for the rest.\n"
        "Ctrl-C or SIGTERM ends a run at the next board and writes the levels accepted so far.\n"
        "Exit codes: 0 written, 1 not written (the levels then go to standard output) or the log file refused, "
        "2 bad settings, "
        "3 interrupted (the levels accepted so far were written).");
    // argc counts the program's name, so 1 means no arguments. The code is 2, so a script can tell
    // this from a run that wrote something.
    if (argc <= 1) {
        std::cout << app.help() << std::flush;
        cmd::Error("nothing generated: give the settings to use (see above)");
        return 2;
    }
    try {
        app.parse(argc, argv);
        // `--stop-at-max --no-stop-at-max` leaves stopAtMax false, the reverse order true; with
        // neither, the default stays.
        for (const CLI::Option* given : app.parse_order()) {  // the last of the two counts
            if (given == stopOn) s.stopAtMax = true;
            if (given == stopOff) s.stopAtMax = false;
        }
        // A count that ends the run before its first board would write an empty file.
        if (s.maxLevels < 1 && (s.stopAtMax || s.method == "construct"))
            throw CLI::ValidationError("--max-levels must be 1 or more, not " + std::to_string(s.maxLevels));
        // RunWindow makes no use of these options, so they are refused rather than dropped without
        // a word.
        if (s.window)
            for (const char* headless : {"--force", "--method", "--unique", "--max-solutions", "--minimal-walls"})
                if (app.get_option(headless)->count())
                    throw CLI::ValidationError(std::string(headless) + " is for runs without a window");
    } catch (const CLI::ParseError& e) {
        return cmd::ParseFailure(app, e);
    }
    if (!s.logFile.empty()) {
        // Never the level file this run writes, nor another level file of its folder.
        std::vector<std::string> own;
        std::error_code ec;
        // A missing or unreadable folder sets `ec`, which skips or ends the loop without an
        // exception; RunHeadless makes a missing folder later.
        for (auto it = std::filesystem::directory_iterator(s.dataDir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".json") own.push_back(it->path().string());
        // This run's file may not exist yet, so the scan can miss it and its name is added, for
        // example 5x5-8.json. A window takes from the scene whatever was not typed, so there the
        // name is known only when all three options are given.
        if (!s.window || (app.count("--width") && app.count("--height") && app.count("--walls")))
            own.push_back(
                (std::filesystem::path(s.dataDir) /
                 (std::to_string(s.width) + "x" + std::to_string(s.height) + "-" + std::to_string(s.walls) + ".json"))
                    .string());
        // The window keeps its settings in the per-user folder, beside the game's progress.
        if (s.window) own.push_back(sdl::DefaultPrefDir(false) + platform::kSettingsFileName);
        // Opened before either way of running, so a refusal stops the program before any board is
        // drawn.
        if (std::string problem = platform::log::OpenLogFile(s.logFile, own); !problem.empty()) {
            cmd::Error(problem);
            return 1;
        }
    }
    if (s.window) return RunWindow(app, s);
    return RunHeadless(app, s);
}
