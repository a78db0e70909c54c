#pragma once
// A board position: row from 0 at the top, column from 0 at the left.

namespace model {

class Coordinates {
public:
    Coordinates() = default;
    Coordinates(int row, int column) : row_(row), column_(column) {}

    int Row() const { return row_; }
    void SetRow(int row) { row_ = row; }
    int Column() const { return column_; }
    void SetColumn(int column) { column_ = column; }

    bool Equals(const Coordinates& other) const { return row_ == other.row_ && column_ == other.column_; }
    bool operator==(const Coordinates& other) const { return Equals(other); }

private:
    int row_ = 0;
    int column_ = 0;
};

}  // namespace model
