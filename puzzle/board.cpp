#include "puzzle/solver.h"

#include "model/path.h"

namespace solver {

Board Board::Open(int width, int height) {
    Board b;
    b.width = width;
    b.height = height;
    b.walls.assign(static_cast<size_t>(width * height), 0);
    return b;
}

void Board::AddWall(int row, int column, int side) {
    static constexpr int kDr[4] = {-1, 0, 1, 0};
    static constexpr int kDc[4] = {0, 1, 0, -1};
    int r2 = row + kDr[side], c2 = column + kDc[side];
    if (r2 < 0 || r2 >= height || c2 < 0 || c2 >= width) return;
    walls[row * width + column] |= static_cast<uint8_t>(1u << side);
    walls[r2 * width + c2] |= static_cast<uint8_t>(1u << ((side + 2) % 4));
}

int Board::Neighbor(int cell, int side) const {
    const model::BoardView view{width, height, walls};
    const model::Coordinates from{cell / width, cell % width};
    const model::Coordinates to = model::Across(from, side);
    // An edge flagged on either of its cells is closed, so the step is asked both ways.
    if (!model::CanStep(view, from, to) || !model::CanStep(view, to, from)) return -1;
    return view.Index(to);
}

int CountTurns(const Board& board, const std::vector<int>& path) {
    int turns = 0;
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        int a = path[i], b = path[i + 2];
        if (a / board.width != b / board.width && a % board.width != b % board.width) ++turns;
    }
    return turns;
}

}  // namespace solver
