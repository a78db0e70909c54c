#include "model/path.h"

#include <algorithm>

#include "model/level.h"

namespace model {

LevelBoard LevelBoard::Of(const Level& level) {
    LevelBoard board;
    board.width = level.Width();
    board.height = level.Height();
    const BoardView bounds{board.width, board.height, {}};
    if (bounds.Cells() == 0 || bounds.Cells() > kMaxCells) return board;
    board.walls.assign(size_t(bounds.Cells()), 0);
    for (const CellPtr& cell : level.Cells()) {
        const Coordinates at(cell->Row(), cell->Column());
        if (!bounds.Inside(at)) continue;
        uint8_t bits = 0;
        for (int side = 0; side < 4; ++side)
            if (cell->HasWall(side)) bits = uint8_t(bits | (1u << side));
        board.walls[size_t(bounds.Index(at))] = bits;
    }
    return board;
}

LevelBoard LevelBoard::Open(int width, int height) {
    LevelBoard b;
    b.width = width;
    b.height = height;
    b.walls.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    return b;
}

void LevelBoard::AddWall(int row, int column, int side) {
    const Coordinates to = Across({row, column}, side);
    if (!View().Inside(to)) return;
    walls[size_t(row) * size_t(width) + size_t(column)] |= static_cast<uint8_t>(1u << side);
    walls[size_t(View().Index(to))] |= static_cast<uint8_t>(1u << ((side + 2) % 4));
}

int LevelBoard::Neighbor(int cell, int side) const {
    const BoardView view = View();
    const Coordinates from{cell / width, cell % width};
    const Coordinates to = Across(from, side);
    // An edge flagged on either of its cells is closed, so the step is asked both ways.
    if (!CanStep(view, from, to) || !CanStep(view, to, from)) return -1;
    return view.Index(to);
}

std::string_view RefusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::None: return "none";
        case Refusal::OutsideBoard: return "outside the board";
        case Refusal::OnPath: return "already on the path";
        case Refusal::NotNeighbour: return "not a neighbour";
        case Refusal::Wall: return "wall";
    }
    return "none";
}

bool Path::Contains(Coordinates cell) const {
    for (const Coordinates& c : cells_)
        if (c == cell) return true;
    return false;
}

Refusal Path::Check(const BoardView& board, Coordinates cell) const {
    if (!board.Inside(cell)) return Refusal::OutsideBoard;
    if (cells_.empty()) return Refusal::None;
    if (Contains(cell)) return Refusal::OnPath;
    return StepRefusal(board, cells_.back(), cell);
}

Refusal Path::Extend(const BoardView& board, Coordinates cell) {
    const Refusal refusal = Check(board, cell);
    if (refusal == Refusal::None) cells_.push_back(cell);
    return refusal;
}

Move Path::Apply(const BoardView& board, Coordinates cell, const PathOptions& options, Refusal* refusal) {
    if (options.dragBackUndoes && IsStepBack(cell)) {
        cells_.pop_back();
        if (refusal) *refusal = Refusal::None;
        return Move::Undone;
    }
    const Refusal r = Extend(board, cell);
    if (refusal) *refusal = r;
    return r == Refusal::None ? Move::Extended : Move::Refused;
}

int Path::IndexOf(Coordinates cell) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i] == cell) return int(i);
    return -1;
}

Move Path::Touch(const BoardView& board, Coordinates cell, const PathOptions& options) {
    if (!options.keepOnLift || cells_.empty()) {
        cells_.clear();
        return Extend(board, cell) == Refusal::None ? Move::Extended : Move::Refused;
    }
    if (!board.Inside(cell)) return Move::Refused;
    const int at = IndexOf(cell);
    if (at == int(cells_.size()) - 1) return Move::Resumed;
    if (at >= 0) {
        cells_.resize(size_t(at) + 1);
        return Move::Cut;
    }
    cells_.assign(1, cell);
    return Move::Restarted;
}

NextStepHint HintNextSteps(const std::vector<Coordinates>& path, const std::vector<Coordinates>& solution, int count) {
    NextStepHint hint;
    if (solution.empty()) return hint;
    // The solution read forwards, then backwards: a path may be drawn from either end.
    size_t best = 0;
    bool backwards = false;
    for (bool back : {false, true}) {
        size_t k = 0;
        while (k < path.size() && k < solution.size() && path[k] == solution[back ? solution.size() - 1 - k : k]) ++k;
        if (k > best) {
            best = k;
            backwards = back;
        }
    }
    hint.agreeing = int(best);
    if (best < path.size()) {
        hint.wrong = true;
        hint.firstWrong = path[best];
        return hint;
    }
    for (size_t i = best; i < solution.size() && int(hint.next.size()) < count; ++i)
        hint.next.push_back(solution[backwards ? solution.size() - 1 - i : i]);
    return hint;
}

bool Path::Covers(const BoardView& board) const {
    // Cells enter only through Extend, so they are distinct; asked of another board, they must
    // still all lie on it.
    if (int64_t(cells_.size()) != board.Cells()) return false;
    for (const Coordinates& c : cells_)
        if (!board.Inside(c)) return false;
    return true;
}

}  // namespace model
