/*
 * Builds a rectangular board of cells with walls on the edges between them, either drawn at random
 * or copied from given cells, and links each cell to the neighbours it can step to. A wall is
 * stored twice, once on each of the two cells it parts, and code that sets one side must set the
 * other. Linking comes last in both ways of building, because it reads the finished walls; walls
 * changed later would not alter the links.
 */
#include "tools/grid.h"

#include <algorithm>

#include "model/path.h"

namespace tools {
namespace {

// One engine for the whole process, seeded on first use. Draws from it are not synchronised, so
// work on several threads needs an engine of its own, passed to the constructor that takes one.
std::mt19937& SharedRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Uniform in [0, bound).
int Draw(std::mt19937& random, int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

}  // namespace

// A 5 x 4 board has 4 * 4 = 16 edges between columns and 5 * 3 = 15 between rows, 31 in all. The
// factors are widened before multiplying, so large sizes do not overflow int.
int64_t Grid::InteriorEdges(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return int64_t(width - 1) * height + int64_t(width) * (height - 1);
}

Grid::Grid(int width, int height, int wallCount) : Grid(width, height, wallCount, SharedRandom()) {}

Grid::Grid(int width, int height, int wallCount, std::mt19937& random)
    : width_(width), height_(height), wallCount_(wallCount) {
    // Negative sizes become 0 here; cast straight to size_t they would ask for an enormous vector.
    cells_.assign(size_t(std::max(height_, 0)), std::vector<model::CellPtr>(size_t(std::max(width_, 0))));
    fillCells(wallCount_, random);
    fillNeighbors();
}

Grid::Grid(int width, int height, const std::vector<model::CellPtr>& cells)
    : width_(width), height_(height), wallCount_(0) {
    cells_.assign(size_t(std::max(height_, 0)), std::vector<model::CellPtr>(size_t(std::max(width_, 0))));
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) cells_[size_t(r)][size_t(c)] = std::make_shared<model::Cell>(r, c);
    // A flag on either cell closes the edge; both cells get it, border flags are dropped.
    static constexpr int kDr[4] = {-1, 0, 1, 0};
    // With kDr this gives the step for sides 0 to 3: up, right, down, left. Opposite sides are two
    // apart, which is why the neighbour's flag is at (side + 2) % 4.
    static constexpr int kDc[4] = {0, 1, 0, -1};
    for (const auto& cell : cells) {
        int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= height_ || c < 0 || c >= width_) continue;
        for (int side = 0; side < 4; ++side) {
            int r2 = r + kDr[side], c2 = c + kDc[side];
            if (!cell->HasWall(side) || r2 < 0 || r2 >= height_ || c2 < 0 || c2 >= width_) continue;
            auto& mine = cells_[size_t(r)][size_t(c)]->Wall()[size_t(side)];
            // An edge flagged on both given cells is met twice, but the first visit has already
            // set both new flags, so wallCount_ counts edges and not flags.
            if (!mine) ++wallCount_;
            mine = true;
            cells_[size_t(r2)][size_t(c2)]->Wall()[size_t((side + 2) % 4)] = true;
        }
    }
    fillNeighbors();
}

// Places walls by drawing and rejecting: a side already walled or on the border is drawn again
// without being counted. The loop ends only at the full count, so wallNumber must not exceed
// InteriorEdges(width_, height_).
void Grid::fillCells(int wallNumber, std::mt19937& random) {
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c < width_; ++c) {
            auto cell = std::make_shared<model::Cell>();
            cell->SetRow(r);
            cell->SetColumn(c);
            cells_[size_t(r)][size_t(c)] = std::move(cell);
        }
    }
    if (wallNumber <= 0) return;
    auto at = [this](int r, int c) -> model::Cell& { return *cells_[size_t(r)][size_t(c)]; };
    int placed = 0;
    while (placed < wallNumber) {
        // Row, column and side are drawn in this order; changing the order or the number of draws
        // gives other boards for the same seed.
        int r = Draw(random, height_);
        int c = Draw(random, width_);
        int side = Draw(random, 4);
        model::Cell& cell = at(r, c);
        if (cell.HasWall(side)) continue;
        switch (side) {
            case model::kTop:
                if (r == 0) continue;
                cell.Wall()[model::kTop] = true;
                at(r - 1, c).Wall()[model::kBottom] = true;
                break;
            case model::kRight:
                if (c == width_ - 1) continue;
                cell.Wall()[model::kRight] = true;
                at(r, c + 1).Wall()[model::kLeft] = true;
                break;
            case model::kBottom:
                if (r == height_ - 1) continue;
                cell.Wall()[model::kBottom] = true;
                at(r + 1, c).Wall()[model::kTop] = true;
                break;
            default:
                if (c == 0) continue;
                cell.Wall()[model::kLeft] = true;
                at(r, c - 1).Wall()[model::kRight] = true;
                break;
        }
        ++placed;
    }
}

// One byte per cell, row after row, with bit number side set for each wall: top and right walls
// alone give 1 | 2 = 3.
std::vector<uint8_t> Grid::WallBits() const {
    std::vector<uint8_t> walls(size_t(std::max(width_, 0)) * size_t(std::max(height_, 0)), 0);
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c)
            for (int side = 0; side < 4; ++side)
                if (cells_[size_t(r)][size_t(c)]->HasWall(side)) walls[size_t(r * width_ + c)] |= uint8_t(1u << side);
    return walls;
}

void Grid::fillNeighbors() {
    const std::vector<uint8_t> walls = WallBits();
    const model::BoardView board{width_, height_, walls};
    // The order the solver tries the next step in.
    static constexpr int kOrder[4] = {model::kTop, model::kBottom, model::kLeft, model::kRight};
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c < width_; ++c) {
            model::Cell& cell = *cells_[size_t(r)][size_t(c)];
            for (int side : kOrder) {
                // CanStep has to be asked before cells_ is indexed, since a step across the border
                // leads outside the board. The links are raw pointers, so cells do not keep each
                // other alive.
                const model::Coordinates next = model::Across({r, c}, side);
                if (model::CanStep(board, {r, c}, next))
                    cell.AddNeighbors(cells_[size_t(next.Row())][size_t(next.Column())].get());
            }
        }
    }
}

}  // namespace tools
