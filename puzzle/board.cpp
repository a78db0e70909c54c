/*
 * Counts the turns of a path by comparing cells two steps apart: a turn changes both row and
 * column.
 */
#include "puzzle/solver.h"

#include "model/path.h"

namespace solver {

int CountTurns(const Board& board, const std::vector<int>& path) {
    int turns = 0;
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        int a = path[i], b = path[i + 2];
        if (a / board.width != b / board.width && a % board.width != b % board.width) ++turns;
    }
    return turns;
}

}  // namespace solver
