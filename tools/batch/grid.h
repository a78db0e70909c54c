#pragma once
// The level generator's working board: width x height cells with a number of walls placed at
// random on interior edges, and every cell's neighbour list (above, below, left, right; only
// where no wall lies between). Complete once the constructor returns.
#include <cstdint>
#include <random>
#include <vector>

#include "model/cell.h"

namespace tools {

class Grid {
public:
    using Rows = std::vector<std::vector<model::CellPtr>>;

    // wallCount must not exceed InteriorEdges(width, height): placement only ends once that many
    // distinct walls are placed. Callers check (see MazeGenerator::Generate).
    Grid(int width, int height, int wallCount);
    // The same with a given random source (tests).
    Grid(int width, int height, int wallCount, std::mt19937& random);
    // A board with exactly the walls of these cells' flags (row-major, width x height cells; each
    // wall flagged on both sides). For tools that solve a level that already exists.
    Grid(int width, int height, const std::vector<model::CellPtr>& cells);
    // A board with these walls (WallBits' form, mirrored on both cells), e.g. from DrawWalls.
    Grid(int width, int height, const std::vector<uint8_t>& walls);

    // The walls the random constructor places, drawn from `random` exactly as it draws them, as
    // WallBits: a run can draw boards in order and build them elsewhere.
    static std::vector<uint8_t> DrawWalls(int width, int height, int wallCount, std::mt19937& random);

    // cells[row][column].
    const Rows& Cells() const { return cells_; }
    void SetCells(Rows cells) { cells_ = std::move(cells); }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }

    int GetCellsNumber() const { return width_ * height_; }
    // The cells' wall flags for the rules: [row * width + column], bit s = wall on side s.
    std::vector<uint8_t> WallBits() const;

    // (W - 1) x H + W x (H - 1): the most walls a board of that size can hold. 64-bit so that
    // absurd settings are compared, not wrapped.
    static int64_t InteriorEdges(int width, int height);

private:
    void fillCells(const std::vector<uint8_t>& walls);
    void fillNeighbors();

    Rows cells_;
    int width_;
    int height_;
    int wallCount_;
};

}  // namespace tools
