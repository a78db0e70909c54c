// dotpath-solve: solves boards on the generator's solver core, one line per board under a line of
// column names:
//
//   width height directed possibleSolutions fewestTurns path fewestTurnsPaths seconds
//
// directed counts every covering path once from each end, exactly; possibleSolutions is what the
// level file stores (directed / 2, capped at 2147483647); fewestTurns the fewest
// turns (999: no path); path the kept path as r,c;r,c;... ("-" when there is none);
// fewestTurnsPaths how many of the directed paths have the fewest turns; seconds the time the
// board took. The boards are the levels of a level file (their walls; the stored solution is not
// used) or an open board (--open WxH). --json writes the same as a JSON array of objects, the two
// counts both as exact numbers and, for readers that hold numbers in doubles, as strings.
//
// --grade adds two columns at the end, grade and score (JSON fields "grade" and "score"): the
// grade a person needs to solve the board (0 walkable, 1 deduction, 2 one what-if, 3 nested, -1 no
// covering path) and the finer score that orders boards within and across grades.
//
// --check compares each level's stored possibleSolutions, minCurvesCount and solution with the
// solver's and stops at the first difference.
//
// Exit codes: 0 done (and, with --check, everything matched), 1 a file could not be read, a board
// could not be solved within the memory limit, the results could not be written, or a check
// failed, 2 bad arguments.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <string>
#include <thread>

#include "cmd/cli.h"
#include "model/board_text.h"
#include "model/data_loader.h"
#include "platform/data_folder.h"
#include "puzzle/batch.h"
#include "puzzle/grader.h"
#include "puzzle/solver.h"
#include "tools/batch/solver_bridge.h"
#include "version.h"

namespace {

std::string PathText(const solver::Board& board, const std::vector<int>& path) {
    if (path.empty()) return "-";
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += ';';
        out += std::to_string(path[i] / board.width) + "," + std::to_string(path[i] % board.width);
    }
    return out;
}

std::string PathJson(const solver::Board& board, const std::vector<int>& path) {
    std::string out = "[";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += ',';
        out += "[" + std::to_string(path[i] / board.width) + "," + std::to_string(path[i] % board.width) + "]";
    }
    return out + "]";
}

std::string SolutionText(const model::Level& level) {
    if (!level.Solution() || level.Solution()->empty()) return "-";
    std::string out;
    for (size_t i = 0; i < level.Solution()->size(); ++i) {
        const auto& p = (*level.Solution())[i];
        if (i) out += ';';
        out += std::to_string(p.Row()) + "," + std::to_string(p.Column());
    }
    return out;
}

// Standard output, every write checked: a full disk or a reader gone away ends the run.
bool failed = false;
void Out(const std::string& text) {
    if (failed) return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failed = true;
}
int Flush() {
    if (!failed && std::fflush(stdout) != 0) failed = true;
    if (failed || std::ferror(stdout)) {
        cmd::Error(std::string("writing the results failed: ") + std::strerror(errno ? errno : EIO));
        return 1;
    }
    return 0;
}

// Errors about a level name the file it came from ("" for a board given on the command line).
std::string levelsFrom;

// Solves the levels side by side (solver::SolveBatch) and writes each one's line in file order;
// with `check`, stops at the first level whose stored figures differ. Returns the exit code.
int SolveLevels(const std::vector<model::Level>& levels, solver::Method m, bool linkCheck,
                const solver::FrontierOptions& options, bool json, bool check, bool grade) {
    Out(json    ? "["
        : grade ? "width height directed possibleSolutions fewestTurns path fewestTurnsPaths seconds grade score\n"
                : "width height directed possibleSolutions fewestTurns path fewestTurnsPaths seconds\n");
    std::vector<solver::Board> boards;
    for (const model::Level& level : levels) boards.push_back(tools::BoardOf(level));
    int status = 0;
    size_t done = 0;
    cmd::Progress progress;
    auto say = [&] {
        progress.Set("solving " + (boards.size() == 1 ? std::string("the board")
                                                      : std::to_string(done) + " of " + std::to_string(boards.size()) +
                                                            " boards solved"));
    };
    say();
    solver::SolveBatch(boards, m, linkCheck, options, [&](size_t n, solver::BatchResult& solved) {
        ++done;
        say();
        const model::Level& level = levels[n];
        const solver::Board& board = boards[n];
        if (solved.error) {
            if (json) Out("\n]\n");  // what was written stays a whole document
            Flush();
            progress.Stop();
            try {
                std::rethrow_exception(solved.error);
            } catch (const solver::MemoryLimit& e) {
                cmd::Error(levelsFrom + "level " + std::to_string(n + 1) + ": " + e.what() +
                           "; --max-memory raises it");
            } catch (const std::bad_alloc&) {
                // The memory ran out below the solver's own limit: a limit set from outside.
                cmd::Error(levelsFrom + "level " + std::to_string(n + 1) +
                           ": out of memory below the solver's limit of " + std::to_string(options.maxMemory >> 20) +
                           " MB; --max-memory lowers it");
            } catch (const std::exception& e) {
                cmd::Error(levelsFrom + "level " + std::to_string(n + 1) + ": " + e.what());
            }
            status = 1;
            return false;
        }
        const solver::Result& r = solved.result;
        const double seconds = solved.seconds;
        const std::string directed = r.exactCount.ToString(), fewest = r.fewestTurnsCount.ToString();
        const int stored = tools::StoredSolutions(r.exactCount);
        char secondsText[32];
        std::snprintf(secondsText, sizeof secondsText, "%.6f", seconds);
        // Graded beside the solve's figures; seconds stays the solver's time.
        const solver::Grade graded = grade ? solver::GradeBoard(board) : solver::Grade{};
        const std::string gradeJson =
            grade ? ",\"grade\":" + std::to_string(graded.grade) + ",\"score\":" + std::to_string(graded.score)
                  : std::string();
        const std::string gradeText =
            grade ? " " + std::to_string(graded.grade) + " " + std::to_string(graded.score) : std::string();
        if (json) {
            Out(std::string(n ? ",\n" : "\n") + "{\"width\":" + std::to_string(board.width) +
                ",\"height\":" + std::to_string(board.height) + ",\"directed\":" + directed + ",\"directedText\":\"" +
                directed + "\",\"possibleSolutions\":" + std::to_string(stored) +
                ",\"fewestTurns\":" + std::to_string(r.minTurns) + ",\"fewestTurnsPaths\":" + fewest +
                ",\"fewestTurnsPathsText\":\"" + fewest + "\",\"path\":" + PathJson(board, r.keptPath) +
                ",\"seconds\":" + secondsText + gradeJson + "}");
        } else {
            Out(std::to_string(board.width) + " " + std::to_string(board.height) + " " + directed + " " +
                std::to_string(stored) + " " + std::to_string(r.minTurns) + " " + PathText(board, r.keptPath) + " " +
                fewest + " " + secondsText + gradeText + "\n");
        }
        if (!check) return true;
        auto mismatch = [&](const char* what, const std::string& storedText, const std::string& solvedText) {
            if (json) Out("\n]\n");
            Flush();
            progress.Stop();
            cmd::Error("level " + std::to_string(n + 1) + ": " + what + " differs: stored " + storedText + ", solved " +
                       solvedText);
            status = 1;
            return false;
        };
        if (level.PossibleSolutions() != stored)
            return mismatch("possibleSolutions", std::to_string(level.PossibleSolutions()), std::to_string(stored));
        const int turns = r.keptPath.empty() ? 0 : r.minTurns;
        if (level.MinCurvesCount() != turns)
            return mismatch("minCurvesCount", std::to_string(level.MinCurvesCount()), std::to_string(turns));
        const std::string path = PathText(board, r.keptPath);
        if (SolutionText(level) != path) return mismatch("solution", SolutionText(level), path);
        return true;
    });
    progress.Stop();
    if (status) return status;
    if (json) Out("\n]\n");
    return Flush();
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away is a failed write to report, not a signal that ends the run unsaid.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"Counts the covering paths of boards and finds the one with the fewest turns.", "dotpath-solve"};
    app.footer(
        "Prints a line of column names, then per board: width height directed possibleSolutions\n"
        "fewestTurns path fewestTurnsPaths seconds, with --grade also grade score (--json: a JSON array\n"
        "of objects with those names).\n"
        "Exit codes: 0 done (with --check: everything matched), 1 a file could not be read, a board\n"
        "did not fit the memory limit, the results could not be written, or a check failed,\n"
        "2 bad arguments.");
    app.set_version_flag("--version",
                         std::string("dotpath-solve ") + DOTPATH_VERSION_TEXT + "\n" + DOTPATH_LICENSE_TEXT);
    app.option_defaults()->always_capture_default();
    std::string file, open, boardText, linkCheck = "on", method = "auto", maxMemory, sweep = "auto";
    bool check = false, json = false, grade = false;
    int threads = 0;
    cmd::This().name = "dotpath-solve";
    auto* fileOpt = app.add_option("FILE", file, "a level file; - reads standard input");
    auto* openOpt = app.add_option("--open", open, "an open board, WxH, instead of a file");
    auto* boardOpt =
        app.add_option("--board", boardText,
                       "a board in text form instead of a file: rows of dots \"o\", \"|\" a wall between two, "
                       "a line of \"-\" (wall below) and \".\" marks between rows; \"/\" splits lines");
    fileOpt->excludes(openOpt);
    boardOpt->excludes(fileOpt);
    boardOpt->excludes(openOpt);
    app.add_option("--link-check", linkCheck, "prune paths that cut the board apart (enumerate)")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    app.add_option("--solver", method, "enumerate, frontier or auto")
        ->check(CLI::IsMember({"enumerate", "frontier", "auto"}))
        ->capture_default_str();
    app.add_option("--sweep", sweep,
                   "the frontier count's order: rows, columns, or auto (along the shorter side; an open "
                   "square board by columns, a walled one by rows); the results are the same")
        ->check(CLI::IsMember({"auto", "rows", "columns"}))
        ->capture_default_str();
    app.add_flag("--check", check, "compare with the file's stored figures; exit 1 at the first difference");
    app.add_flag("--json", json, "write the results as a JSON array of objects");
    app.add_flag("--grade", grade,
                 "add the grade a person needs (0 walkable, 1 deduction, 2 one what-if, 3 nested; -1 no path) "
                 "and its score");
    app.add_flag("-q,--quiet", cmd::This().quiet, "print nothing but errors (no progress line)");
    app.add_option("-j,--threads", threads,
                   "threads in all: boards side by side, a big one shared out; 0: all cores (default)")
        ->check(CLI::Range(0, 1024));
    const size_t defaultMemory = tools::DefaultMaxMemory();
    app.add_option("--max-memory", maxMemory,
                   "memory limit of the frontier solver, e.g. 2G or 512M (default: half the machine's, " +
                       std::to_string(defaultMemory >> 20) + "M)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cmd::ParseFailure(app, e);
    }
    if (int(!file.empty()) + int(!open.empty()) + int(!boardText.empty()) != 1) {
        cmd::Error("give a level file, --open WxH or --board TEXT");
        return 2;
    }
    if (check && file.empty()) {
        cmd::Error("--check needs a level file");
        return 2;
    }
    solver::FrontierOptions options;
    options.threads = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
#ifdef __GLIBC__
    // Many workers taking and giving back memory at every step: each thread's heap grows in steps
    // of 4 MiB and keeps up to 16 MiB free, so that it is not grown and trimmed again and again,
    // each time under the process's one map lock.
    if (options.threads > 1) {
        mallopt(M_TOP_PAD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 16 << 20);
    }
#endif
    options.maxMemory = defaultMemory;
    // From the far end, as the solver's own choice is: its stored states then serve the kept path.
    if (sweep != "auto") options.countSweep = sweep == "rows" ? 1 : 3;
    if (!maxMemory.empty()) {
        std::optional<size_t> bytes = tools::ParseBytes(maxMemory);
        if (!bytes) {
            cmd::Error("--max-memory takes a size such as 2G, 512M or 1048576, not " + maxMemory);
            return 2;
        }
        options.maxMemory = *bytes;
    }

    std::vector<model::Level> levels;
    if (!open.empty()) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        if (std::sscanf(open.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) {
            cmd::Error("--open takes WxH, for example 5x4, not " + open);
            return 2;
        }
        levels.emplace_back(w, h);
    } else if (!boardText.empty()) {
        try {
            levels.push_back(model::LevelOf(model::ParseBoard(boardText)));
        } catch (const std::invalid_argument& e) {
            cmd::Error(std::string("--board: ") + e.what());
            return 2;
        }
    } else {
        model::FileText text = cmd::ReadInput(file);
        if (!text.found) {
            cmd::Error(text.error);
            return 1;
        }
        model::LoadResult read = model::ParseWorld(text.text, cmd::Shown(file));
        if (!read.ok()) {
            cmd::Error(read.error);
            return 1;
        }
        for (const std::string& warning : read.warnings) cmd::Warning(warning);
        levels = std::move(read.world->Levels());
        levelsFrom = cmd::Shown(file) + ": ";
    }

    const solver::Method m = *tools::ParseMethod(method);
    // Every board is checked before the first is solved, so a hopeless one costs nothing.
    for (size_t n = 0; n < levels.size(); ++n) {
        const model::Level& level = levels[n];
        if (std::string limit = tools::SolverLimit(level.Width(), level.Height(), m, options.maxMemory);
            !limit.empty()) {
            cmd::Error(levelsFrom + "level " + std::to_string(n + 1) + ": " + limit);
            return file.empty() ? 2 : 1;
        }
    }
    return SolveLevels(levels, m, linkCheck == "on", options, json, check, grade);
}
