#pragma once
// The covering-path search written the plain way, step for step as the generator's solver is
// described: a list per path, a copy for every tried step, membership by a linear scan, the link
// check as a recursive flood over lists. Slow on purpose; the fast solvers are checked against it.
#include <vector>

#include "model/cell.h"
#include "model/path.h"
#include "puzzle/solver.h"

namespace naive {

struct Cell {
    int row = 0, column = 0;
    std::vector<int> neighbors;  // indices into the grid, above, below, left, right
};

class Solver {
public:
    Solver(const solver::Board& board, bool withLinkCheck)
        : width_(board.width), height_(board.height), withLinkCheck_(withLinkCheck) {
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < width_; ++c) cells_.push_back({r, c, {}});
        // Neighbour lists as the grid fills them: every step the rules allow, above, below, left, right.
        const model::BoardView view{board.width, board.height, board.walls};
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < width_; ++c)
                for (int side : {model::kTop, model::kBottom, model::kLeft, model::kRight}) {
                    const model::Coordinates next = model::Across({r, c}, side);
                    if (model::CanStep(view, {r, c}, next))
                        cells_[r * width_ + c].neighbors.push_back(view.Index(next));
                }
    }

    void SolveAll() {
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < width_; ++c) ResolveMaze(r * width_ + c, {});
    }
    void Solve(int cell) { ResolveMaze(cell, {}); }

    long long solutions = 0;
    int minCurvesCount = solver::kNoTurns;
    std::vector<int> solution;
    std::vector<std::vector<int>> recorded;  // every path that became `solution`, in order

private:
    static bool Contains(const std::vector<int>& list, int cell) {
        for (int x : list)
            if (x == cell) return true;
        return false;
    }

    void ResolveMaze(int cell, std::vector<int> moves) {
        moves.push_back(cell);
        if (static_cast<int>(moves.size()) == width_ * height_) {
            int c = GetCurvesCount(moves);
            if (c < minCurvesCount) {
                solution = moves;
                minCurvesCount = c;
                recorded.push_back(moves);
            }
            ++solutions;
            return;
        }
        if (withLinkCheck_ && !CheckNeighbors(moves)) return;
        for (int n : cells_[cell].neighbors)
            if (!Contains(moves, n)) ResolveMaze(n, std::vector<int>(moves));
    }

    bool CheckNeighbors(const std::vector<int>& moves) const {
        int u = -1;
        for (int i = 0; i < width_ * height_ && u < 0; ++i)
            if (!Contains(moves, i)) u = i;
        if (u < 0) return true;
        std::vector<int> region;
        GetLinkedNeighbors(u, moves, region);
        return static_cast<int>(region.size() + moves.size()) == width_ * height_;
    }

    void GetLinkedNeighbors(int cell, const std::vector<int>& moves, std::vector<int>& neighbors) const {
        neighbors.push_back(cell);
        for (int n : cells_[cell].neighbors)
            if (!Contains(moves, n) && !Contains(neighbors, n)) GetLinkedNeighbors(n, moves, neighbors);
    }

    int GetCurvesCount(const std::vector<int>& moves) const {
        int turns = 0;
        for (size_t i = 0; i + 2 < moves.size(); ++i) {
            const Cell& a = cells_[moves[i]];
            const Cell& b = cells_[moves[i + 2]];
            if (a.row != b.row && a.column != b.column) ++turns;
        }
        return turns;
    }

    int width_, height_;
    bool withLinkCheck_;
    std::vector<Cell> cells_;
};

inline solver::Result SolveAll(const solver::Board& board, bool withLinkCheck) {
    Solver s(board, withLinkCheck);
    s.SolveAll();
    solver::Result r;
    r.directedCount = static_cast<uint64_t>(s.solutions);
    r.minTurns = s.minCurvesCount;
    r.keptPath = s.solution;
    return r;
}

}  // namespace naive
