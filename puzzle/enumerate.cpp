// The enumerating depth-first search over bit masks: one bit per cell, neighbour tables built once,
// the path held in a fixed array and copied out only when it becomes the kept path. With the link
// check on, each step is tested in order of cost: the dead-end and colour rule (a few mask
// operations), the free cells around the new head (a table), and only then a flood fill.
#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "puzzle/solver.h"

namespace solver {
namespace {

using u128 = unsigned __int128;

// Search order of the steps from a cell: above, below, left, right (as board sides).
constexpr std::array<int, 4> kOrder = {0, 2, 3, 1};
constexpr int Orient(int side) { return side & 1; }  // 0 vertical, 1 horizontal

template <class Mask>
int LowestBit(Mask m) {
    if constexpr (sizeof(Mask) == 8) {
        return std::countr_zero(m);
    } else {
        uint64_t lo = static_cast<uint64_t>(m);
        return lo ? std::countr_zero(lo) : 64 + std::countr_zero(static_cast<uint64_t>(m >> 64));
    }
}

template <class Mask>
class Enumerator {
public:
    Enumerator(const Board& board, bool linkCheck) : board_(board), link_(linkCheck) {
        n_ = board.Cells();
        w_ = board.width;
        // One row down is a shift by the width; on a board one row high (where the width may be the
        // mask's whole size) there is no row to reach, and a shift by 0 of empty masks stands in.
        row_ = board.height > 1 ? w_ : 0;
        // The window's rows come out of one shift while the three rows fit in the mask's low bits.
        narrow_ = 2 * w_ + 3 <= static_cast<int>(sizeof(Mask) * 8);
        for (int c = 0; c < n_; ++c) {
            all_ |= Bit(c);
            for (int k = 0; k < 4; ++k) next_[c][k] = board.Neighbor(c, kOrder[k]);
            for (int k = 0; k < 4; ++k) side_[c][k] = board.Neighbor(c, k);
            if (((c / w_) + (c % w_)) % 2 == 0) black_ |= Bit(c);
            if (board.Neighbor(c, 0) >= 0) up_ |= Bit(c);
            if (board.Neighbor(c, 1) >= 0) right_ |= Bit(c);
            if (board.Neighbor(c, 2) >= 0) down_ |= Bit(c);
            if (board.Neighbor(c, 3) >= 0) left_ |= Bit(c);
        }
        if (link_) BuildLocalTables();
    }

    void Run(int start, Result& acc) {
        count_ = 0;
        fewest_ = kNoTurns;
        atFewest_ = 0;
        const int before = acc.minTurns;
        minTurns_ = acc.minTurns;
        kept_ = &acc.keptPath;
        Mask visited = Bit(start);
        path_[0] = start;
        if (n_ == 1) {
            Record(0);
        } else if (!link_ || (Balanced(start) && Linked(all_ & ~visited))) {
            Expand(start, 0, -1, 0, visited);
        }
        acc.minTurns = before;
        AddPaths(acc, count_, fewest_, atFewest_);
        acc.minTurns = minTurns_;
    }

private:
    static Mask Bit(int c) { return Mask{1} << c; }

    void Record(int turns) {
        ++count_;
        if (turns < fewest_) {
            fewest_ = turns;
            atFewest_ = 0;
        }
        atFewest_ += turns == fewest_;
        if (turns < minTurns_) {
            minTurns_ = turns;
            kept_->assign(path_.begin(), path_.begin() + n_);
        }
    }

    // path_[0..depth] is the path, `cell` its last cell, entered along `orient` (-1 at the start).
    void Expand(int cell, int depth, int orient, int turns, Mask visited) {
        for (int k = 0; k < 4; ++k) {
            int nb = next_[cell][k];
            if (nb < 0 || (visited >> nb) & 1) continue;
            int o = Orient(kOrder[k]);
            int t = turns + (orient >= 0 && o != orient);
            Mask v = visited | Bit(nb);
            path_[depth + 1] = nb;
            if (depth + 2 == n_) {
                Record(t);
                continue;
            }
            if (link_ && (DeadEnds(nb, all_ & ~v) || !LinkedAfter(nb, all_ & ~v))) continue;
            Expand(nb, depth + 1, o, t, v);
        }
    }

    static int Ones(Mask m) {
        if constexpr (sizeof(Mask) == 8) {
            return std::popcount(m);
        } else {
            return std::popcount(static_cast<uint64_t>(m)) + std::popcount(static_cast<uint64_t>(m >> 64));
        }
    }

    // A path alternates colours on the checkerboard, so after `start` it covers as many cells of
    // the other colour as of the start's, or one more.
    bool Balanced(int start) const {
        bool startBlack = (black_ >> start) & 1;
        int black = Ones(black_), white = n_ - black;
        int same = (startBlack ? black : white) - 1, other = startBlack ? white : black;
        return other == same || other == same + 1;
    }

    // Whether the free cells rule out every way on from `head`: a free cell with at most one
    // way in (from a free cell or the head) can only be the far end, so two of them are too many,
    // and one of them must have the far end's colour, fixed by the head's and the number of cells.
    bool DeadEnds(int head, Mask free) const {
        Mask hb = Bit(head);
        Mask a = free | hb;
        Mask u = (a << row_) & up_, d = (a >> row_) & down_, l = (a << 1) & left_, r = (a >> 1) & right_;
        Mask low = free & ~((u & d) | (l & r) | ((u ^ d) & (l ^ r)));  // fewer than two ways in
        if (!low) return false;
        if (low & (low - 1)) return true;
        bool endBlack = ((black_ & hb) != 0) ^ (Ones(free) & 1);
        return ((black_ & low) != 0) != endBlack;
    }

    Mask Grow(Mask region, Mask free) const {
        return (region | ((region & down_) << row_) | ((region & up_) >> row_) | ((region & right_) << 1) |
                ((region & left_) >> 1)) &
               free;
    }

    // Whether every cell of `free` is linked to the first of them without leaving `free`.
    bool Linked(Mask free) const {
        Mask region = Bit(LowestBit(free));
        for (;;) {
            Mask grown = Grow(region, free);
            if (grown == region) return region == free;
            region = grown;
        }
    }

    // The same question for the cells left free after `cell` joined the path, knowing that they
    // were linked together with `cell`. Then every piece of `free` touches `cell`, so it is enough
    // that the free cells next to `cell` are linked: first through the ring of eight cells around
    // it (a table), and failing that by growing one region from each of them in step until they
    // meet or one stops growing (a closed-off pocket is found after as many steps as it is wide).
    bool LinkedAfter(int cell, Mask free) const {
        unsigned bits = 0;
        if (narrow_) {  // the window's three rows read through one shift of the mask
            int base = cell - w_ - 1;
            Mask t = base >= 0 ? free >> base : free << -base;
            bits = (static_cast<unsigned>(t) & 7u) | ((static_cast<unsigned>(t >> w_) & 7u) << 3) |
                   ((static_cast<unsigned>(t >> (2 * w_)) & 7u) << 6);
            bits &= windows_[cell].cells;
        } else {
            for (int i = 0; i < 9; ++i) {
                int c = windows_[cell].cellAt[i];
                if (c >= 0 && ((free >> c) & 1)) bits |= 1u << i;
            }
        }
        unsigned reps = LocalPieces(cell, bits);
        if (std::popcount(reps) <= 1) return true;
        static constexpr int kSide[4] = {0, 3, 1, 2};  // 3x3 positions 1, 3, 5, 7
        std::array<Mask, 4> region{};
        int k = 0;
        for (int i = 0; i < 4; ++i)
            if (reps >> i & 1) region[k++] = Bit(side_[cell][kSide[i]]);
        for (;;) {
            for (int a = 0; a < k; ++a) {
                Mask grown = Grow(region[a], free);
                if (grown == region[a]) return false;
                for (int b = 0; b < k; ++b) {
                    if (b == a || !(grown & region[b])) continue;
                    grown |= region[b];
                    region[b] = region[--k];
                    if (a == k) a = b;
                    if (k == 1) return true;
                    b = -1;
                }
                region[a] = grown;
            }
        }
    }

    // For a cell c and a pattern p of free cells in the 3x3 window around it (row-major bits, the
    // centre ignored): one bit per piece of the window, linked through window cells, that holds
    // free cells linked to c (bit i for the piece's first such cell, window position 2i+1).
    // Filled in on first use: a search meets only a few of the patterns.
    uint8_t LocalPieces(int c, unsigned p) const {
        uint8_t& entry = local_[c * 512 + p];
        if (entry != kUnknown) return entry;
        const Window& win = windows_[c];
        std::array<int, 9> comp{};
        for (int i = 0; i < 9; ++i) comp[i] = i;
        auto find = [&](int x) {
            while (comp[x] != x) x = comp[x];
            return x;
        };
        for (int k = 0; k < 12; ++k) {
            int i = kPairs[k][0], j = kPairs[k][1];
            if ((win.open >> k & 1) && (p >> i & 1) && (p >> j & 1)) comp[find(i)] = find(j);
        }
        unsigned reps = 0, seen = 0;
        for (int i = 1; i < 9; i += 2) {
            if (!(p >> i & 1) || !(win.toCell >> i & 1)) continue;
            int root = find(i);
            if (!(seen >> root & 1)) reps |= 1u << (i / 2);
            seen |= 1u << root;
        }
        entry = static_cast<uint8_t>(reps);
        return entry;
    }

    // The twelve pairs of window positions that are orthogonal neighbours.
    static constexpr int kPairs[12][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8},
                                          {0, 3}, {3, 6}, {1, 4}, {4, 7}, {2, 5}, {5, 8}};
    static constexpr uint8_t kUnknown = 0xFF;
    struct Window {
        uint16_t cells = 0;              // window positions on the board
        uint16_t open = 0;               // bit k: the pair kPairs[k] is linked
        uint16_t toCell = 0;             // bit i: window position i is linked to the centre
        std::array<int8_t, 9> cellAt{};  // window position -> board cell, -1 off the board
    };

    void BuildLocalTables() {
        local_.assign(static_cast<size_t>(n_) * 512, kUnknown);
        windows_.assign(static_cast<size_t>(n_), Window{});
        auto linked = [&](int a, int b) {
            for (int s = 0; s < 4; ++s)
                if (a >= 0 && b >= 0 && board_.Neighbor(a, s) == b) return true;
            return false;
        };
        for (int c = 0; c < n_; ++c) {
            int r0 = c / w_, c0 = c % w_;
            std::array<int, 9> cellAt{};
            Window& win = windows_[c];
            for (int i = 0; i < 9; ++i) {
                int r = r0 + i / 3 - 1, cc = c0 + i % 3 - 1;
                bool on = i != 4 && r >= 0 && r < board_.height && cc >= 0 && cc < w_;
                cellAt[i] = on ? r * w_ + cc : -1;
                win.cellAt[i] = static_cast<int8_t>(cellAt[i]);
                if (on) win.cells |= static_cast<uint16_t>(1u << i);
            }
            for (int k = 0; k < 12; ++k)
                if (linked(cellAt[kPairs[k][0]], cellAt[kPairs[k][1]])) win.open |= 1u << k;
            for (int i = 1; i < 9; i += 2)
                if (linked(c, cellAt[i])) win.toCell |= 1u << i;
        }
    }

    const Board& board_;
    bool link_;
    int n_ = 0, w_ = 0, row_ = 0;
    bool narrow_ = true;
    Mask black_{}, all_{}, up_{}, down_{}, left_{}, right_{};
    std::array<std::array<int, 4>, 128> next_{}, side_{};
    std::vector<Window> windows_;
    mutable std::vector<uint8_t> local_;
    std::array<int, 128> path_{};
    uint64_t count_ = 0;
    int fewest_ = kNoTurns;  // of this run's paths, and how many have that many turns
    uint64_t atFewest_ = 0;
    int minTurns_ = kNoTurns;
    std::vector<int>* kept_ = nullptr;
};

void CheckBoard(const Board& board) {
    if (board.width < 1 || board.height < 1) throw std::invalid_argument("board needs at least one cell");
    if (!board.walls.empty() && board.walls.size() != static_cast<size_t>(board.Cells()))
        throw std::invalid_argument("walls must hold one entry per cell");
}

template <class Mask>
void Search(const Board& board, const std::vector<int>& starts, bool linkCheck, Result& acc) {
    Enumerator<Mask> e(board, linkCheck);
    for (int s : starts) e.Run(s, acc);
}

void SearchCells(const Board& board, const std::vector<int>& starts, bool linkCheck, Result& acc) {
    CheckBoard(board);
    if (board.Cells() > 128) throw std::invalid_argument("enumeration takes at most 128 cells");
    for (int s : starts)
        if (s < 0 || s >= board.Cells()) throw std::out_of_range("start cell outside the board");
    if (board.Cells() <= 64)
        Search<uint64_t>(board, starts, linkCheck, acc);
    else
        Search<u128>(board, starts, linkCheck, acc);
}

}  // namespace

void SearchFrom(const Board& board, int startCell, bool linkCheck, Result& acc) {
    SearchCells(board, {startCell}, linkCheck, acc);
}

Result SolveAllEnumerate(const Board& board, bool linkCheck) {
    std::vector<int> starts(static_cast<size_t>(std::max(0, board.Cells())));
    for (size_t i = 0; i < starts.size(); ++i) starts[i] = static_cast<int>(i);
    Result r;
    SearchCells(board, starts, linkCheck, r);
    return r;
}

}  // namespace solver
