/*
 * Checks generation settings and names the output file. Check, meant for the start, builds on
 * BoardProblem, which a run also repeats for every new board; both give back the first reason
 * found, or an empty text.
 */
#include "tools/batch/generation_settings.h"

#include <cstdint>

#include "tools/batch/grid.h"
#include "tools/batch/solver_bridge.h"

namespace tools {
namespace {

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

std::string GenerationSettings::FileName() const {
    return std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(wallCount) + ".json";
}

// The size is tested first, so the edge count is only compared for a real board. A 5 x 5 board
// passes with 40 walls and fails with 41.
std::string GenerationSettings::BoardProblem() const {
    if (width < 1 || height < 1) return "Board size must be at least 1 x 1, not " + Size(width, height);
    // Placement only ends once every requested wall has found a free edge.
    if (int64_t edges = Grid::InteriorEdges(width, height); wallCount > edges)
        return "Too many walls: " + std::to_string(wallCount) + " requested, a " + Size(width, height) + " board has " +
               std::to_string(edges) + " interior edges";
    return "";
}

// Cheap size tests come before the solver's own limit, which depends on the method. A side of 64
// passes, 65 does not.
std::string GenerationSettings::Check() const {
    if (std::string problem = BoardProblem(); !problem.empty()) return problem;
    if (width > kMaxGeneratedSide || height > kMaxGeneratedSide)
        return "Board too large: the generator takes boards of at most " + std::to_string(kMaxGeneratedSide) +
               " cells a side, not " + Size(width, height);
    if (std::string limit = SolverLimit(width, height, method); !limit.empty()) return "Board too large: " + limit;
    if (std::string range = grades.Check(); !range.empty()) return "Bad grade range: " + range;
    return "";
}

}  // namespace tools
