#pragma once
// Editing a board by hand: new and duplicated levels, walls put on or taken off an edge (always on
// both cells), and the solver's figures for a level, compared with or written over the stored ones.
// An edited level gets cells of its own: copies of a level share their cells, so a change in place
// would reach every copy (the undo history holds some).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "puzzle/solver.h"

namespace tools::editing {

// The edge between cell (row, column) and its neighbour on side kRight or kBottom.
struct Edge {
    int row = 0;
    int column = 0;
    int side = 1;  // model::kRight or model::kBottom
    bool operator==(const Edge&) const = default;
};

// The inner edge nearest to a point in board units (x along a row from the first column's dot,
// y down the rows from the first row's dot), when it is within `reach` of the edge's middle.
std::optional<Edge> EdgeAt(float x, float y, int width, int height, float reach = 0.35f);

// An open board of width x height, cells in row-major order; its figures are 0 until solved.
model::Level NewLevel(int width, int height);
// The same board, figures and solution, on cells of its own.
model::Level Duplicate(const model::Level& level);
// Whether a wall closes the edge (a flag on either cell does).
bool HasWall(const model::Level& level, Edge edge);
// A copy with the edge's wall put on (when open) or taken off (when closed), on both cells.
model::Level WithWallToggled(const model::Level& level, Edge edge);

// The level file's figures for a board as the solver finds them.
struct Figures {
    int possibleSolutions = 0;                 // paths up to direction, capped at the file's 32-bit field
    bool capped = false;                       // the count did not fit that field
    int minCurvesCount = 0;                    // 0 when the board has no covering path
    std::vector<model::Coordinates> solution;  // the kept path; empty when none
    std::string error;                         // set when the board could not be solved
};
// "" when the solver takes a board of that size, else why not.
std::string CannotSolve(const model::Level& level);
// full, when given, gets the solver's whole result.
Figures Solve(const model::Level& level, solver::Result* full = nullptr);
// Whether the stored count, turns and solution are the solver's.
bool Agrees(const model::Level& level, const Figures& figures);
// Writes the figures over the stored ones (a figures with an error changes nothing).
void Store(model::Level& level, const Figures& figures);

// Every level's figures from the solver. Levels the solver cannot take keep theirs.
struct ResolveReport {
    int changed = 0;   // levels whose stored figures differed
    int capped = 0;    // levels whose count was capped
    int unsolved = 0;  // levels left as they were
    std::string firstError;
};
ResolveReport ResolveAll(model::World& world);

// Levels whose stored count is the file's largest: capped (or, by chance, exactly that).
int CappedLevels(const model::World& world);
// "N levels' counts do not fit the level file's 32-bit field; stored as 2147483647" ("1 level's ...").
std::string CappedLine(int levels);

}  // namespace tools::editing
