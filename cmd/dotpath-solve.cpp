// dotpath-solve: solves boards on the generator's solver core, one line per board:
//
//   WIDTH HEIGHT DIRECTED POSSIBLE TURNS PATH
//
// DIRECTED counts every covering path once from each end (64-bit), POSSIBLE is what the level
// file stores (DIRECTED / 2, capped at 2147483647), TURNS the fewest turns (999: no path) and PATH
// the kept path as r,c;r,c;... ("-" when there is none). The boards are the levels of a level file
// (their walls; the stored solution is not used) or an open board (--open WxH).
//
// --check compares each level's stored possibleSolutions, minCurvesCount and solution with the
// solver's and stops at the first difference.
//
// Exit codes: 0 done (and, with --check, everything matched), 1 a file could not be read or a
// check failed, 2 bad arguments.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "model/data_loader.h"
#include "platform/data_folder.h"
#include "tools/core/solver.h"
#include "tools/solver_bridge.h"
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Counts the covering paths of boards and finds the one with the fewest turns.", "dotpath-solve"};
    app.footer("Prints WIDTH HEIGHT DIRECTED POSSIBLE TURNS PATH per board.\n"
               "Exit codes: 0 done (with --check: everything matched), 1 a file could not be read or a check "
               "failed, 2 bad arguments.");
    app.set_version_flag("--version", std::string("dotpath-solve ") + DOTPATH_VERSION_TEXT);
    app.option_defaults()->always_capture_default();
    std::string file, open, linkCheck = "on", method = "auto";
    bool check = false;
    auto* fileOpt = app.add_option("FILE", file, "a level file");
    auto* openOpt = app.add_option("--open", open, "an open board, WxH, instead of a file");
    fileOpt->excludes(openOpt);
    app.add_option("--link-check", linkCheck, "prune paths that cut the board apart (enumerate)")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    app.add_option("--solver", method, "enumerate, frontier or auto")
        ->check(CLI::IsMember({"enumerate", "frontier", "auto"}))
        ->capture_default_str();
    app.add_flag("--check", check, "compare with the file's stored figures; exit 1 at the first difference");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (file.empty() == open.empty()) {
        std::fprintf(stderr, "error: give a level file or --open WxH\n");
        return 2;
    }
    if (check && file.empty()) {
        std::fprintf(stderr, "error: --check needs a level file\n");
        return 2;
    }

    std::vector<model::Level> levels;
    if (!open.empty()) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        if (std::sscanf(open.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) {
            std::fprintf(stderr, "error: --open takes WxH, for example 5x4, not %s\n", open.c_str());
            return 2;
        }
        levels.emplace_back(w, h);
    } else {
        model::FileText text = platform::DataFolder::ReadDiskFile(file);
        if (!text.found) {
            std::fprintf(stderr, "error: %s\n", text.error.c_str());
            return 1;
        }
        model::LoadResult read = model::ParseWorld(text.text, file);
        if (!read.ok()) {
            std::fprintf(stderr, "error: %s\n", read.error.c_str());
            return 1;
        }
        levels = std::move(read.world->Levels());
    }

    const solver::Method m = *tools::ParseMethod(method);
    for (size_t n = 0; n < levels.size(); ++n) {
        const model::Level& level = levels[n];
        if (std::string limit = tools::SolverLimit(level.Width(), level.Height(), m); !limit.empty()) {
            std::fprintf(stderr, "error: level %zu: %s\n", n + 1, limit.c_str());
            return open.empty() ? 1 : 2;
        }
        const solver::Board board = tools::BoardOf(level);
        solver::Result r;
        try {
            r = solver::SolveAll(board, m, linkCheck == "on");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: level %zu: %s\n", n + 1, e.what());
            return 1;
        }
        const std::string path = PathText(board, r.keptPath);
        std::printf("%d %d %llu %d %d %s\n", board.width, board.height, (unsigned long long)r.directedCount,
                    tools::StoredSolutions(r.directedCount), r.minTurns, path.c_str());
        if (r.saturated) std::fprintf(stderr, "warning: level %zu: the count does not fit 64 bits\n", n + 1);
        if (!check) continue;
        auto mismatch = [&](const char* what, const std::string& stored, const std::string& solved) {
            std::fflush(stdout);
            std::fprintf(stderr, "level %zu: %s differs: stored %s, solved %s\n", n + 1, what, stored.c_str(),
                         solved.c_str());
            return 1;
        };
        if (level.PossibleSolutions() != tools::StoredSolutions(r.directedCount))
            return mismatch("possibleSolutions", std::to_string(level.PossibleSolutions()),
                            std::to_string(tools::StoredSolutions(r.directedCount)));
        const int turns = r.keptPath.empty() ? 0 : r.minTurns;
        if (level.MinCurvesCount() != turns)
            return mismatch("minCurvesCount", std::to_string(level.MinCurvesCount()), std::to_string(turns));
        if (SolutionText(level) != path) return mismatch("solution", SolutionText(level), path);
    }
    return 0;
}
