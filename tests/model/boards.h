#pragma once
// Small board builders for the model tests.
#include <algorithm>
#include <random>
#include <vector>

#include "model/level.h"

namespace model_test {

using model::Cell;
using model::CellPtr;
using model::Coordinates;
using model::Level;

// A width × height level, cells row by row, no walls.
inline Level Board(int width, int height) {
    Level level(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) level.Cells().push_back(std::make_shared<Cell>(r, c));
    return level;
}

inline CellPtr At(const Level& level, int row, int column) {
    for (const CellPtr& cell : level.Cells())
        if (cell->Row() == row && cell->Column() == column) return cell;
    return nullptr;
}

// A wall on side `side` of (row, column), flagged on both cells.
inline void AddWall(Level& level, int row, int column, int side) {
    static constexpr int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
    At(level, row, column)->Wall()[side] = true;
    At(level, row + dr[side], column + dc[side])->Wall()[(side + 2) % 4] = true;
}

inline std::vector<Coordinates> Path(std::initializer_list<std::pair<int, int>> points) {
    std::vector<Coordinates> path;
    for (auto [r, c] : points) path.emplace_back(r, c);
    return path;
}

// A board with random inner walls (mirror rule kept) and a random order of all positions as its
// solution; enough for symmetry and file tests, which never check that a path is walkable.
inline Level RandomLevel(std::mt19937& rng, int width, int height) {
    Level level = Board(width, height);
    std::bernoulli_distribution wall(0.3);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            if (c + 1 < width && wall(rng)) AddWall(level, r, c, model::kRight);
            if (r + 1 < height && wall(rng)) AddWall(level, r, c, model::kBottom);
        }
    std::vector<Coordinates> solution;
    for (const CellPtr& cell : level.Cells()) solution.emplace_back(cell->Row(), cell->Column());
    std::shuffle(solution.begin(), solution.end(), rng);
    level.SetSolution(std::move(solution));
    level.SetPossibleSolutions(std::uniform_int_distribution<int>(0, 40)(rng));
    level.SetMinCurvesCount(std::uniform_int_distribution<int>(0, 20)(rng));
    return level;
}

// A board whose solution is the row-by-row snake, with random inner walls the snake does not cross:
// a level a file may hold.
inline Level WalkableLevel(std::mt19937& rng, int width, int height) {
    Level level = Board(width, height);
    std::vector<Coordinates> solution;
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) solution.emplace_back(r, r % 2 == 0 ? i : width - 1 - i);
    std::bernoulli_distribution wall(0.3);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            if (c + 1 < width && wall(rng)) AddWall(level, r, c, model::kRight);
            // The snake goes down at the right end of even rows and the left end of odd ones.
            const bool snakeDown = (r % 2 == 0 && c == width - 1) || (r % 2 == 1 && c == 0);
            if (r + 1 < height && !snakeDown && wall(rng)) AddWall(level, r, c, model::kBottom);
        }
    // Walls along a row would cut the snake: take them off again.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c + 1 < width; ++c) {
            At(level, r, c)->Wall()[model::kRight] = false;
            At(level, r, c + 1)->Wall()[model::kLeft] = false;
        }
    level.SetSolution(std::move(solution));
    level.SetPossibleSolutions(std::uniform_int_distribution<int>(0, 40)(rng));
    level.SetMinCurvesCount(std::uniform_int_distribution<int>(0, 20)(rng));
    return level;
}

}  // namespace model_test
