#include "tools/solver_bridge.h"

#include <algorithm>

namespace tools {

solver::Board BoardOf(const Grid& grid) {
    solver::Board board = solver::Board::Open(grid.Width(), grid.Height());
    for (const auto& row : grid.Cells())
        for (const auto& cell : row)
            for (int side = 0; side < 4; ++side)
                if (cell->HasWall(side)) board.AddWall(cell->Row(), cell->Column(), side);
    return board;
}

solver::Board BoardOf(const model::Level& level) {
    solver::Board board = solver::Board::Open(std::max(level.Width(), 0), std::max(level.Height(), 0));
    for (const auto& cell : level.Cells()) {
        if (cell->Row() < 0 || cell->Row() >= board.height || cell->Column() < 0 || cell->Column() >= board.width)
            continue;
        for (int side = 0; side < 4 && side < int(cell->Wall().size()); ++side)
            if (cell->HasWall(side)) board.AddWall(cell->Row(), cell->Column(), side);
    }
    return board;
}

std::string SolverLimit(int width, int height, solver::Method method) {
    if (width < 1 || height < 1)
        return "the board must be at least 1 x 1, not " + std::to_string(width) + " x " + std::to_string(height);
    int64_t cells = int64_t(width) * height;
    int shorter = std::min(width, height);
    switch (method) {
        case solver::Method::Enumerate:
            if (cells > 128)
                return "the enumerating solver takes at most 128 cells, a " + std::to_string(width) + " x " +
                       std::to_string(height) + " board has " + std::to_string(cells);
            break;
        case solver::Method::Frontier:
        case solver::Method::Auto:
            if (shorter > 15)
                return "the solver takes boards whose shorter side is at most 15 cells, not " +
                       std::to_string(width) + " x " + std::to_string(height);
            break;
    }
    return "";
}

const char* MethodName(solver::Method method) {
    switch (method) {
        case solver::Method::Enumerate: return "enumerate";
        case solver::Method::Frontier: return "frontier";
        case solver::Method::Auto: return "auto";
    }
    return "auto";
}

std::optional<solver::Method> ParseMethod(const std::string& name) {
    if (name == "enumerate") return solver::Method::Enumerate;
    if (name == "frontier") return solver::Method::Frontier;
    if (name == "auto") return solver::Method::Auto;
    return std::nullopt;
}

int64_t UndirectedCount(uint64_t directedCount) { return int64_t(directedCount / 2); }

bool FitsLevelFile(uint64_t directedCount) { return directedCount / 2 <= uint64_t(kMaxStoredSolutions); }

int StoredSolutions(uint64_t directedCount) {
    return FitsLevelFile(directedCount) ? int(directedCount / 2) : kMaxStoredSolutions;
}

}  // namespace tools
