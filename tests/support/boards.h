#pragma once
// Boards for tests: written as text (model/board_text.h) so that a reader sees them, or drawn at
// random, all through the one board record.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "model/board_text.h"
#include "model/level.h"
#include "model/path.h"

namespace test_boards {

// Unique boards a person solves in different ways: a 4 x 3 one on which the local rules stall
// and the whole-board rules (no loop, regions) go on, and a 4 x 4 one that needs one what-if.
inline constexpr std::string_view kDeductionBoard =
    "o o|o o\n"
    "- . . .\n"
    "o|o o o\n"
    "o o o o";
inline constexpr std::string_view kWhatIfBoard =
    "o o o o\n"
    ". . . -\n"
    "o o o o\n"
    ". - . .\n"
    "o o o o\n"
    ". . . -\n"
    "o o o o";

// The cell of `level` at (row, column), or null.
inline model::CellPtr At(const model::Level& level, int row, int column) {
    for (const model::CellPtr& cell : level.Cells())
        if (cell->Row() == row && cell->Column() == column) return cell;
    return nullptr;
}

inline std::vector<model::Coordinates> Path(std::initializer_list<std::pair<int, int>> points) {
    std::vector<model::Coordinates> path;
    for (auto [r, c] : points) path.emplace_back(r, c);
    return path;
}

// A level of the board written in `text`, its walls flagged on both cells; `solution` (row,
// column) is stored when one is given.
inline model::Level LevelOfText(std::string_view text, const std::vector<std::pair<int, int>>& solution = {}) {
    model::Level level = model::LevelOf(model::ParseBoard(text));
    if (solution.empty()) return level;
    std::vector<model::Coordinates> steps;
    for (auto [r, c] : solution) steps.emplace_back(r, c);
    level.SetSolution(std::move(steps));
    return level;
}

// A flag on one side of one cell only, as a damaged file may hold; a text board never has one.
inline void FlagOneSide(model::Level& level, int row, int column, int side) {
    At(level, row, column)->Wall()[size_t(side)] = true;
}

// Walls drawn as the generator draws them: a random cell and side, border draws skipped, until
// `walls` inner walls stand (or every inner edge is walled).
inline model::LevelBoard RandomBoard(std::mt19937& rng, int width, int height, int walls) {
    model::LevelBoard b = model::LevelBoard::Open(width, height);
    const int interior = (width - 1) * height + width * (height - 1);
    walls = std::min(walls, interior);
    for (int placed = 0; placed < walls;) {
        const int r = static_cast<int>(rng() % unsigned(height)), c = static_cast<int>(rng() % unsigned(width));
        const int side = static_cast<int>(rng() % 4);
        if (b.Neighbor(r * width + c, side) < 0) continue;
        b.AddWall(r, c, side);
        ++placed;
    }
    return b;
}

// A single snake through the board: every row walled off from the next but at one end, the ends
// taking turns, first the right.
inline model::LevelBoard Corridor(int width, int height) {
    model::LevelBoard b = model::LevelBoard::Open(width, height);
    for (int r = 0; r + 1 < height; ++r)
        for (int c = 0; c < width; ++c)
            if (c != (r % 2 ? 0 : width - 1)) b.AddWall(r, c, model::kBottom);
    return b;
}

// A level with random inner walls (each edge walled with chance 0.3) and a random order of all
// positions as its solution; enough for symmetry and file tests, which never check that a path is
// walkable.
inline model::Level RandomLevel(std::mt19937& rng, int width, int height) {
    model::LevelBoard board = model::LevelBoard::Open(width, height);
    std::bernoulli_distribution wall(0.3);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            if (c + 1 < width && wall(rng)) board.AddWall(r, c, model::kRight);
            if (r + 1 < height && wall(rng)) board.AddWall(r, c, model::kBottom);
        }
    model::Level level = model::LevelOf(board);
    std::vector<model::Coordinates> solution;
    for (const model::CellPtr& cell : level.Cells()) solution.emplace_back(cell->Row(), cell->Column());
    std::shuffle(solution.begin(), solution.end(), rng);
    level.SetSolution(std::move(solution));
    level.SetPossibleSolutions(std::uniform_int_distribution<int>(0, 40)(rng));
    level.SetMinCurvesCount(std::uniform_int_distribution<int>(0, 20)(rng));
    return level;
}

// A board whose solution is the row-by-row snake, with random walls below dots that the snake does
// not cross: a level a file may hold.
inline model::Level WalkableLevel(std::mt19937& rng, int width, int height) {
    model::LevelBoard board = model::LevelBoard::Open(width, height);
    std::vector<model::Coordinates> solution;
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) solution.emplace_back(r, r % 2 == 0 ? i : width - 1 - i);
    std::bernoulli_distribution wall(0.3);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // A wall along a row would cut the snake: drawn, to keep the draws of the seed, and dropped.
            if (c + 1 < width) (void)wall(rng);
            // The snake goes down at the right end of even rows and the left end of odd ones.
            const bool snakeDown = (r % 2 == 0 && c == width - 1) || (r % 2 == 1 && c == 0);
            if (r + 1 < height && !snakeDown && wall(rng)) board.AddWall(r, c, model::kBottom);
        }
    model::Level level = model::LevelOf(board);
    level.SetSolution(std::move(solution));
    level.SetPossibleSolutions(std::uniform_int_distribution<int>(0, 40)(rng));
    level.SetMinCurvesCount(std::uniform_int_distribution<int>(0, 20)(rng));
    return level;
}

}  // namespace test_boards
