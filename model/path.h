#pragma once
// The puzzle's rules: which step a path may take on a board, and when a path covers it.
//
// A step goes from a cell to an orthogonal neighbour inside the board, never to a cell already on
// the path, and is refused by a wall on the side of the cell being left. Boards built by the system
// flag every wall on both cells, and the level file reader closes on both cells a wall that a file
// flags on one only, so either flag closes the edge everywhere.
//
// The game, the generator's grid, the solver's board and the tests all ask these functions, so the
// rule is written once. Everything here is plain code with no engine behind it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/coordinates.h"

namespace model {

class Level;

// A board as the rule reads it: its size and each cell's wall flags.
struct BoardView {
    int width = 0;
    int height = 0;
    // walls[row * width + column], bit s set = wall on side s (0 top, 1 right, 2 bottom, 3 left).
    // Empty means a board without walls.
    std::span<const uint8_t> walls;

    bool Inside(Coordinates cell) const {
        return cell.Row() >= 0 && cell.Row() < height && cell.Column() >= 0 && cell.Column() < width;
    }
    int Index(Coordinates cell) const { return cell.Row() * width + cell.Column(); }
    // cell must be inside.
    bool HasWall(Coordinates cell, int side) const {
        return !walls.empty() && ((walls[size_t(Index(cell))] >> side) & 1u) != 0;
    }
    int64_t Cells() const { return width > 0 && height > 0 ? int64_t(width) * height : 0; }
};

// The one board record of the rules and the solver: a size and each cell's wall flags,
// walls[row * width + column] as in BoardView. Boards the system builds (Open, AddWall) flag
// every wall on both cells; Of keeps a level's own flags as the file holds them.
struct LevelBoard {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> walls;

    static constexpr int64_t kMaxCells = int64_t(1) << 22;
    // From a level: each cell's own flags (not mirrored), cells outside width x height left out.
    // A size no board of cells could fill (more than kMaxCells) keeps no flags rather than
    // allocating for it.
    static LevelBoard Of(const Level& level);
    // A board of width x height without walls.
    static LevelBoard Open(int width, int height);
    BoardView View() const { return {width, height, walls}; }
    bool operator==(const LevelBoard&) const = default;
    int Cells() const { return width * height; }
    // Sets the wall on both cells; a border side is left alone.
    void AddWall(int row, int column, int side);
    // The cell on `side` of cell index `cell`, or -1 when it is off the board or the edge is
    // closed (flagged on either of its cells).
    int Neighbor(int cell, int side) const;
};

// Why a step is refused; None when it is allowed. Tested in this order.
enum class Refusal {
    None,
    OutsideBoard,  // the cell is not on the board
    OnPath,        // the cell is already on the path
    NotNeighbour,  // not an orthogonal neighbour of the path's last cell
    Wall,          // a wall on the last cell's side facing the cell
};

std::string_view RefusalName(Refusal refusal);

// The cell across side `side` of `cell` (which may lie off the board).
inline Coordinates Across(Coordinates cell, int side) {
    static constexpr int kRow[4] = {-1, 0, 1, 0};
    static constexpr int kColumn[4] = {0, 1, 0, -1};
    return {cell.Row() + kRow[side], cell.Column() + kColumn[side]};
}

// One step from `from` (a cell of the board) to `to`, whatever path led to `from`.
inline Refusal StepRefusal(const BoardView& board, Coordinates from, Coordinates to) {
    if (!board.Inside(to)) return Refusal::OutsideBoard;
    const int dr = to.Row() - from.Row();
    const int dc = to.Column() - from.Column();
    if ((dr == 0) == (dc == 0) || dr < -1 || dr > 1 || dc < -1 || dc > 1) return Refusal::NotNeighbour;
    // The side of `from` that faces `to`.
    const int side = dc > 0 ? 1 : dc < 0 ? 3 : dr < 0 ? 0 : 2;
    if (board.HasWall(from, side)) return Refusal::Wall;
    return Refusal::None;
}

inline bool CanStep(const BoardView& board, Coordinates from, Coordinates to) {
    return StepRefusal(board, from, to) == Refusal::None;
}

// The player's forgiving rules; both off is the plain rule.
struct PathOptions {
    // A move back onto the cell before the last one. Off: refused like any cell already on the
    // path. On: the last cell comes off the path.
    bool dragBackUndoes = false;
    // Off: lifting the finger erases the path. On: the path stays, and the next touch resumes it
    // (see Path::Touch).
    bool keepOnLift = false;
};

// What a move onto a cell, or a touch, did to a path.
enum class Move {
    Extended,   // the cell joined the path (also as its first cell)
    Undone,     // the last cell came off
    Refused,    // nothing changed
    Resumed,    // a touch on the path's last cell: it goes on from there, unchanged
    Cut,        // a touch on an earlier cell of the path: the cells after it came off
    Restarted,  // a touch off the path: the path was cleared and starts at the cell
};

// A path drawn over a board: its cells in the order they were entered, each at most once.
class Path {
public:
    const std::vector<Coordinates>& Cells() const { return cells_; }
    bool Empty() const { return cells_.empty(); }
    int Length() const { return int(cells_.size()); }
    // The path must not be empty.
    Coordinates Last() const { return cells_.back(); }
    bool Contains(Coordinates cell) const;

    // Why `cell` cannot be the path's next cell, or None. The first cell may be any cell of the board.
    Refusal Check(const BoardView& board, Coordinates cell) const;
    bool CanExtend(const BoardView& board, Coordinates cell) const { return Check(board, cell) == Refusal::None; }
    // Appends `cell` when the rule allows it; gives the refusal, None when appended.
    Refusal Extend(const BoardView& board, Coordinates cell);
    // A move of the finger onto `cell`: the step rule, and with dragBackUndoes a move onto the
    // cell before the last takes the last off. `refusal` (when given) gets the reason of a refusal.
    Move Apply(const BoardView& board, Coordinates cell, const PathOptions& options, Refusal* refusal = nullptr);
    // The cell before the last one: where a move back goes. The path must have two cells or more.
    bool IsStepBack(Coordinates cell) const { return cells_.size() >= 2 && cells_[cells_.size() - 2] == cell; }
    void RemoveLast() {
        if (!cells_.empty()) cells_.pop_back();
    }
    // A finger put down on `cell`. On an empty path, or with keepOnLift off (the path was erased
    // when the finger lifted), the cell starts the path: Extended, or Refused off the board. With
    // keepOnLift on and a path kept: its last cell resumes it (Resumed), another of its cells cuts
    // it back to that cell (Cut), a cell of the board off the path starts it again there
    // (Restarted), and a cell off the board changes nothing (Refused).
    Move Touch(const BoardView& board, Coordinates cell, const PathOptions& options);
    // Where `cell` is on the path, or -1.
    int IndexOf(Coordinates cell) const;
    // Every cell of the board is on the path.
    bool Covers(const BoardView& board) const;

    void Clear() { cells_.clear(); }

private:
    std::vector<Coordinates> cells_;
};

// The next-step hint: how the player's path stands against a covering path (the kept solution),
// read in whichever direction the player's path follows further.
struct NextStepHint {
    // The cells the path agrees with from its start; the hint goes on from the last of them.
    int agreeing = 0;
    // The solution's next cells after the agreeing ones, at most the count asked for; empty when
    // the path has gone wrong or is complete.
    std::vector<Coordinates> next;
    // The path's first cell that leaves the solution, when it has.
    bool wrong = false;
    Coordinates firstWrong;
};
NextStepHint HintNextSteps(const std::vector<Coordinates>& path, const std::vector<Coordinates>& solution, int count);

}  // namespace model
