/*
 * Finds the board edge under a point, toggles its wall on a copy, and compares or replaces a
 * level's stored figures with the solver's. A toggle reads the old state, duplicates the level and
 * writes both cells of the copy, leaving the figures as they were until Solve and Store are
 * called. Failures travel in the error field of Figures, which Agrees and Store treat as nothing
 * to change.
 */
#include "tools/batch/editing.h"

#include <cmath>
#include <memory>

#include "tools/batch/solver_bridge.h"

namespace tools::editing {
using model::Cell;
using model::CellPtr;
using model::Level;

std::optional<Edge> EdgeAt(float x, float y, int width, int height, float reach) {
    if (width < 1 || height < 1) return std::nullopt;
    // Nearest edge middle: a vertical edge sits at (c + 0.5, r), a horizontal one at (c, r + 0.5).
    std::optional<Edge> best;
    // Starting from reach makes it the cutoff: an edge middle exactly that far away is not taken.
    // On a tie the edge found first stays.
    float bestDistance = reach;
    // The four cells around the point own all the nearby edges as right or bottom sides. A point
    // just above the board, at y = -0.1, floors to row -1 and still reaches row 0 through dr = 1.
    // For (1.4, 0.1), the right edge of row 0, column 1 wins at a distance of about 0.14.
    const int c = int(std::floor(x)), r = int(std::floor(y));
    for (int dr = 0; dr <= 1; ++dr)
        for (int dc = 0; dc <= 1; ++dc) {
            const int row = r + dr, column = c + dc;
            if (row < 0 || row >= height || column < 0 || column >= width) continue;
            if (column + 1 < width) {
                const float d = std::hypot(x - (float(column) + 0.5f), y - float(row));
                if (d < bestDistance) best = Edge{row, column, model::kRight}, bestDistance = d;
            }
            if (row + 1 < height) {
                const float d = std::hypot(x - float(column), y - (float(row) + 0.5f));
                if (d < bestDistance) best = Edge{row, column, model::kBottom}, bestDistance = d;
            }
        }
    return best;
}

Level NewLevel(int width, int height) {
    Level level(width, height);
    std::vector<CellPtr> cells;
    cells.reserve(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) cells.push_back(std::make_shared<Cell>(r, c));
    level.SetCells(std::move(cells));
    level.SetSolution(std::vector<model::Coordinates>{});
    return level;
}

Level Duplicate(const Level& level) {
    // This copy still holds the same cell pointers; the new cells below are what separate the two
    // levels.
    Level copy = level;
    std::vector<CellPtr> cells;
    cells.reserve(level.Cells().size());
    for (const CellPtr& cell : level.Cells())
        cells.push_back(std::make_shared<Cell>(cell->Row(), cell->Column(), cell->Wall()));
    copy.SetCells(std::move(cells));
    return copy;
}

namespace {

// Facing sides are two apart in the numbering: side 1 gives 3, and side 3 wraps round to 1.
int Opposite(int side) { return (side + 2) % 4; }

// The two cells of an edge (either may be missing from a level read from a file).
std::pair<Cell*, Cell*> CellsOf(const Level& level, Edge edge) {
    const int row2 = edge.side == model::kBottom ? edge.row + 1 : edge.row;
    const int column2 = edge.side == model::kRight ? edge.column + 1 : edge.column;
    Cell *a = nullptr, *b = nullptr;
    // Cells are matched by their own row and column, so their order in the list does not matter. A
    // cell that is not found stays null, which the callers check.
    for (const CellPtr& cell : level.Cells()) {
        if (cell->Row() == edge.row && cell->Column() == edge.column) a = cell.get();
        if (cell->Row() == row2 && cell->Column() == column2) b = cell.get();
    }
    return {a, b};
}

}  // namespace

bool HasWall(const Level& level, Edge edge) {
    auto [a, b] = CellsOf(level, edge);
    return (a && a->HasWall(edge.side)) || (b && b->HasWall(Opposite(edge.side)));
}

Level WithWallToggled(const Level& level, Edge edge) {
    // An edge flagged on only one of its cells counts as closed, so toggling it clears both flags.
    // Writing one value to both sides leaves the cells in agreement.
    const bool wall = !HasWall(level, edge);
    Level copy = Duplicate(level);
    auto [a, b] = CellsOf(copy, edge);
    if (a) a->Wall()[size_t(edge.side)] = wall;
    if (b) b->Wall()[size_t(Opposite(edge.side))] = wall;
    return copy;
}

std::string CannotSolve(const Level& level) {
    if (level.Width() < 1 || level.Height() < 1) return "an empty board";
    return SolverLimit(level.Width(), level.Height(), solver::Method::Auto);
}

Figures Solve(const Level& level, solver::Result* full) {
    Figures f;
    // On this return, and on the one after an exception, full is left untouched.
    if (f.error = CannotSolve(level); !f.error.empty()) return f;
    solver::Result r;
    try {
        r = solver::SolveAll(BoardOf(level), solver::Method::Auto);
    } catch (const std::exception& e) {
        f.error = e.what();
        return f;
    }
    if (full) *full = r;
    // A saturated result is stored as the maximum without consulting directedCount. Either reason
    // for a count not fitting sets capped.
    f.possibleSolutions = r.saturated ? kMaxStoredSolutions : StoredSolutions(r.directedCount);
    f.capped = r.saturated || !FitsLevelFile(r.directedCount);
    if (r.keptPath.empty()) return f;
    f.minCurvesCount = r.minTurns;
    f.solution.reserve(r.keptPath.size());
    // Solver cells are numbered row by row: on a board 5 wide, cell 13 is row 2, column 3.
    for (int cell : r.keptPath) f.solution.emplace_back(cell / level.Width(), cell % level.Width());
    return f;
}

bool Agrees(const Level& level, const Figures& figures) {
    // Figures with an error agree with any level, so a caller that needs to know about failures
    // must look at error first, as ResolveAll does.
    if (!figures.error.empty()) return true;
    if (level.PossibleSolutions() != figures.possibleSolutions || level.MinCurvesCount() != figures.minCurvesCount)
        return false;
    // Lets a level with no stored solution compare equal to figures with an empty path.
    const std::vector<model::Coordinates> none;
    const auto& stored = level.Solution() ? *level.Solution() : none;
    if (stored.size() != figures.solution.size()) return false;
    // The order of cells counts: the same path stored from its other end does not agree.
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i].Row() != figures.solution[i].Row() || stored[i].Column() != figures.solution[i].Column())
            return false;
    return true;
}

void Store(Level& level, const Figures& figures) {
    if (!figures.error.empty()) return;
    level.SetPossibleSolutions(figures.possibleSolutions);
    level.SetMinCurvesCount(figures.minCurvesCount);
    level.SetSolution(figures.solution);
}

ResolveReport ResolveAll(model::World& world) {
    ResolveReport report;
    for (Level& level : world.Levels()) {
        const Figures f = Solve(level);
        if (!f.error.empty()) {
            ++report.unsolved;
            if (report.firstError.empty()) report.firstError = f.error;
            continue;
        }
        // Counted whether or not the stored figures differ, so one level can add to both capped
        // and changed.
        if (f.capped) ++report.capped;
        if (!Agrees(level, f)) {
            ++report.changed;
            Store(level, f);
        }
    }
    return report;
}

int CappedLevels(const model::World& world) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Level& l : world.Levels()) n += l.PossibleSolutions() == kMaxStoredSolutions;
    return n;
}

std::string CappedLine(int levels) {
    return std::to_string(levels) + (levels == 1 ? " level's count does" : " levels' counts do") +
           " not fit the level file's 32-bit field; stored as " + std::to_string(kMaxStoredSolutions);
}

}  // namespace tools::editing
