/*
 * Builds the generator's board from random walls, from wall bits or from the cells of an existing
 * level. The random constructors draw wall bits first and hand them to the constructor that takes
 * bits. Cells and their walls are always made before fillNeighbors runs, because the neighbour
 * lists are worked out from the wall flags. Walls are kept on both cells of an edge.
 */
#include "tools/batch/grid.h"

#include <algorithm>

#include "model/path.h"

namespace tools {
namespace {

// Seeded once, at first use; later boards carry on the same sequence.
std::mt19937& SharedRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Uniform in [0, bound).
int Draw(std::mt19937& random, int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

}  // namespace

// Edges between columns plus edges between rows: 5 x 5 gives 4 * 5 + 5 * 4 = 40. The cast comes
// before each multiplication, so the products are 64-bit.
int64_t Grid::InteriorEdges(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return int64_t(width - 1) * height + int64_t(width) * (height - 1);
}

Grid::Grid(int width, int height, int wallCount) : Grid(width, height, wallCount, SharedRandom()) {}

Grid::Grid(int width, int height, int wallCount, std::mt19937& random)
    : Grid(width, height, DrawWalls(width, height, wallCount, random)) {}

// A negative size is taken as zero when the rows are laid out, which leaves a board without cells.
Grid::Grid(int width, int height, const std::vector<uint8_t>& walls) : width_(width), height_(height), wallCount_(0) {
    cells_.assign(size_t(std::max(height_, 0)), std::vector<model::CellPtr>(size_t(std::max(width_, 0))));
    fillCells(walls);
    fillNeighbors();
}

// Makes new cells and copies only the walls into them, so the given cells stay unchanged. They are
// placed by their own row and column, not by their position in the list.
Grid::Grid(int width, int height, const std::vector<model::CellPtr>& cells)
    : width_(width), height_(height), wallCount_(0) {
    cells_.assign(size_t(std::max(height_, 0)), std::vector<model::CellPtr>(size_t(std::max(width_, 0))));
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) cells_[size_t(r)][size_t(c)] = std::make_shared<model::Cell>(r, c);
    // A flag on either cell closes the edge; both cells get it, border flags are dropped.
    static constexpr int kDr[4] = {-1, 0, 1, 0};
    static constexpr int kDc[4] = {0, 1, 0, -1};
    for (const auto& cell : cells) {
        int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= height_ || c < 0 || c >= width_) continue;
        for (int side = 0; side < 4; ++side) {
            int r2 = r + kDr[side], c2 = c + kDc[side];
            if (!cell->HasWall(side) || r2 < 0 || r2 >= height_ || c2 < 0 || c2 >= width_) continue;
            // When the neighbour's flag closed this edge earlier, it is already set here and the
            // wall isn't counted twice.
            auto& mine = cells_[size_t(r)][size_t(c)]->Wall()[size_t(side)];
            if (!mine) ++wallCount_;
            mine = true;
            // Two sides further round is the opposite side: right (1) becomes left (3), and left
            // becomes (3 + 2) % 4 = 1.
            cells_[size_t(r2)][size_t(c2)]->Wall()[size_t((side + 2) % 4)] = true;
        }
    }
    fillNeighbors();
}

// Draws a row, a column and a side until enough tries have hit a free interior edge. Rejected
// tries use up random numbers too, so changing the order of the draws or tests changes the boards
// a seed gives.
std::vector<uint8_t> Grid::DrawWalls(int width, int height, int wallCount, std::mt19937& random) {
    std::vector<uint8_t> walls(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    if (wallCount <= 0) return walls;
    auto at = [&](int r, int c) -> uint8_t& { return walls[size_t(r) * size_t(width) + size_t(c)]; };
    auto put = [&](int r, int c, int side) { at(r, c) = uint8_t(at(r, c) | (1u << side)); };
    int placed = 0;
    while (placed < wallCount) {
        int r = Draw(random, height);
        int c = Draw(random, width);
        int side = Draw(random, 4);
        // Because put marks both cells, this also catches a wall that was placed from the other
        // side.
        if ((at(r, c) >> side) & 1u) continue;
        // In the cases below, continue goes back to the while loop, so a try on the border places
        // nothing and isn't counted.
        switch (side) {
            case model::kTop:
                if (r == 0) continue;
                put(r, c, model::kTop);
                put(r - 1, c, model::kBottom);
                break;
            case model::kRight:
                if (c == width - 1) continue;
                put(r, c, model::kRight);
                put(r, c + 1, model::kLeft);
                break;
            case model::kBottom:
                if (r == height - 1) continue;
                put(r, c, model::kBottom);
                put(r + 1, c, model::kTop);
                break;
            default:
                if (c == 0) continue;
                put(r, c, model::kLeft);
                put(r, c - 1, model::kRight);
                break;
        }
        ++placed;
    }
    return walls;
}

// A vector whose size doesn't match the board is ignored, and the cells are left without walls.
void Grid::fillCells(const std::vector<uint8_t>& walls) {
    const bool given = walls.size() == size_t(std::max(width_, 0)) * size_t(std::max(height_, 0));
    int flags = 0;
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c < width_; ++c) {
            auto cell = std::make_shared<model::Cell>();
            cell->SetRow(r);
            cell->SetColumn(c);
            const uint8_t m = given ? walls[size_t(r) * size_t(width_) + size_t(c)] : 0;
            for (int side = 0; side < 4; ++side)
                if ((m >> side) & 1u) {
                    cell->Wall()[size_t(side)] = true;
                    ++flags;
                }
            cells_[size_t(r)][size_t(c)] = std::move(cell);
        }
    }
    wallCount_ = flags / 2;  // each wall is flagged on its two cells
}

// Sides 0 and 2 walled give 1 + 4 = 5.
std::vector<uint8_t> Grid::WallBits() const {
    std::vector<uint8_t> walls(size_t(std::max(width_, 0)) * size_t(std::max(height_, 0)), 0);
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c)
            for (int side = 0; side < 4; ++side)
                if (cells_[size_t(r)][size_t(c)]->HasWall(side)) walls[size_t(r * width_ + c)] |= uint8_t(1u << side);
    return walls;
}

// Appends to the lists, so it must run once per board, after the walls are set. The lists are
// handed plain pointers; the cells are held by cells_.
void Grid::fillNeighbors() {
    const std::vector<uint8_t> walls = WallBits();
    const model::BoardView board{width_, height_, walls};
    // The order the solver tries the next step in.
    static constexpr int kOrder[4] = {model::kTop, model::kBottom, model::kLeft, model::kRight};
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c < width_; ++c) {
            model::Cell& cell = *cells_[size_t(r)][size_t(c)];
            for (int side : kOrder) {
                const model::Coordinates next = model::Across({r, c}, side);
                // The lookup below relies on this test to turn down squares off the board.
                if (model::CanStep(board, {r, c}, next))
                    cell.AddNeighbors(cells_[size_t(next.Row())][size_t(next.Column())].get());
            }
        }
    }
}

}  // namespace tools
