#pragma once
// A compact text form of a board, for tests and for typing a board on a command line.
//
// One line per row of dots, "o" for a dot, and between two dots of a row " " (open) or "|"
// (a wall). Between two rows of dots an optional line of marks, one under each dot: "-" for a wall
// below that dot, "." or " " for none. Lines are split by newlines or by "/". A 3 x 2 board with a
// wall between the last two dots of the top row and one under its first dot:
//
//   o o|o
//   - . .
//   o o o        or, on one line: "o o|o/- . ./o o o"
//
// Walls are flagged on both cells.
#include <string>
#include <string_view>

#include "model/level.h"
#include "model/path.h"

namespace model {

// Throws std::invalid_argument naming the line and column of what does not fit the form.
LevelBoard ParseBoard(std::string_view text);
// The form above, rows split by newlines (by "/" when oneLine); ParseBoard reads it back.
std::string FormatBoard(const LevelBoard& board, bool oneLine = false);
// A level of the board's cells, row by row, its walls flagged on both cells, with no solution.
Level LevelOf(const LevelBoard& board);

}  // namespace model
