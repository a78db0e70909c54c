#pragma once
// One board cell: its position and the walls on its four sides.
#include <array>
#include <memory>
#include <vector>

namespace model {

// Side numbers of a cell.
enum Side : int { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

class Cell {
public:
    Cell() = default;
    Cell(int row, int column, std::array<bool, 4> wall = {}) : row_(row), column_(column), wall_(wall) {}

    int Row() const { return row_; }
    void SetRow(int row) { row_ = row; }
    int Column() const { return column_; }
    void SetColumn(int column) { column_ = column; }
    // wall[s] is true when side s (0 top, 1 right, 2 bottom, 3 left) carries a wall.
    const std::array<bool, 4>& Wall() const { return wall_; }
    std::array<bool, 4>& Wall() { return wall_; }
    void SetWall(const std::array<bool, 4>& wall) { wall_ = wall; }
    // Cells of the same board reachable in one step; not owned, never persisted.
    const std::vector<Cell*>& Neighbors() const { return neighbors_; }
    std::vector<Cell*>& Neighbors() { return neighbors_; }
    void SetNeighbors(std::vector<Cell*> neighbors) { neighbors_ = std::move(neighbors); }

    // Same position and same four flags; neighbours play no part.
    bool Equals(const Cell& other) const {
        return row_ == other.row_ && column_ == other.column_ && wall_ == other.wall_;
    }
    // side must be 0..3.
    bool HasWall(int side) const { return wall_[static_cast<std::size_t>(side)]; }
    int GetWallCount() const { return int(wall_[0]) + int(wall_[1]) + int(wall_[2]) + int(wall_[3]); }
    // Appends cell unless an equal cell (by Equals) is already listed.
    void AddNeighbors(Cell* cell);

private:
    int row_ = 0;
    int column_ = 0;
    std::array<bool, 4> wall_{};
    std::vector<Cell*> neighbors_;
};

// Cells are shared: the generator's grid and the levels built from it hold the same records.
using CellPtr = std::shared_ptr<Cell>;

}  // namespace model
