#include "tools/core/solver.h"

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
  int r = cell / width, c = cell % width;
  int other;
  switch (side) {
    case 0: if (r == 0) return -1; other = cell - width; break;
    case 1: if (c == width - 1) return -1; other = cell + 1; break;
    case 2: if (r == height - 1) return -1; other = cell + width; break;
    default: if (c == 0) return -1; other = cell - 1; break;
  }
  auto flags = [&](int i) { return walls.empty() ? 0 : walls[i]; };
  if (flags(cell) & (1u << side)) return -1;
  if (flags(other) & (1u << ((side + 2) % 4))) return -1;
  return other;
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
