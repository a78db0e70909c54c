// The sweeps of a board and the checks on what the programme is given.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "puzzle/frontier_programme.h"

namespace solver::frontier {

int CountSweep(const Board& b, const FrontierOptions& options) {
    if (options.countSweep >= 0) return options.countSweep;
    if (b.width == b.height) {
        const bool walled = std::any_of(b.walls.begin(), b.walls.end(), [](uint8_t w) { return w != 0; });
        return walled ? 1 : 3;
    }
    return b.width < b.height ? 1 : 3;
}

Sweep MakeSweep(const Board& b, int kind) {
    Sweep s;
    s.kind = kind;
    s.transposed = kind >= 2;
    s.w = s.transposed ? b.height : b.width;
    s.h = s.transposed ? b.width : b.height;
    int n = b.Cells();
    s.real.resize(n);
    s.virt.resize(n);
    for (int i = 0; i < s.h; ++i)
        for (int j = 0; j < s.w; ++j) {
            int r, c;
            switch (kind) {
                case 0:
                    r = i;
                    c = j;
                    break;
                case 1:
                    r = b.height - 1 - i;
                    c = b.width - 1 - j;
                    break;
                case 2:
                    r = j;
                    c = i;
                    break;
                default:
                    r = b.height - 1 - j;
                    c = b.width - 1 - i;
                    break;
            }
            s.real[i * s.w + j] = r * b.width + c;
            s.virt[r * b.width + c] = i * s.w + j;
        }
    s.down.assign(n, 0);
    s.right.assign(n, 0);
    auto linked = [&](int a, int c) {
        for (int side = 0; side < 4; ++side)
            if (b.Neighbor(a, side) == c) return true;
        return false;
    };
    for (int v = 0; v < n; ++v) {
        int i = v / s.w, j = v % s.w;
        if (i + 1 < s.h) s.down[v] = linked(s.real[v], s.real[v + s.w]);
        if (j + 1 < s.w) s.right[v] = linked(s.real[v], s.real[v + 1]);
    }
    return s;
}

void CheckFrontierBoard(const Board& board, const FrontierOptions& options) {
    if (board.width < 1 || board.height < 1) throw std::invalid_argument("board needs at least one cell");
    if (!board.walls.empty() && board.walls.size() != static_cast<size_t>(board.Cells()))
        throw std::invalid_argument("walls must hold one entry per cell");
    if (std::min(board.width, board.height) > kFrontierMaxWidth)
        throw std::invalid_argument("the frontier programme takes boards at most " + std::to_string(kFrontierMaxWidth) +
                                    " cells across");
    if (options.countSweep > 3) throw std::invalid_argument("sweeps are numbered 0 to 3");
    if (options.countSweep >= 0 && (options.countSweep >= 2 ? board.height : board.width) > kFrontierMaxWidth)
        throw std::invalid_argument("that sweep's frontier is wider than " + std::to_string(kFrontierMaxWidth));
}
}  // namespace solver::frontier
