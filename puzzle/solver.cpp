#include "puzzle/solver.h"

namespace solver {

// Measured on open and walled boards: enumeration wins up to about a dozen cells (a few
// microseconds either way); beyond that its cost follows the number of covering paths and the
// programme pulls away quickly (6 x 6 open: about 150 ms against 2 ms).
constexpr int kEnumerateMaxCells = 12;

Method AutoMethod(const Board& board) {
    return board.Cells() <= kEnumerateMaxCells ? Method::Enumerate : Method::Frontier;
}

Result SolveAll(const Board& board, Method method, bool linkCheck) {
    return SolveAll(board, method, linkCheck, FrontierOptions{});
}

Result SolveAll(const Board& board, Method method, bool linkCheck, const FrontierOptions& options) {
    if (method == Method::Auto) method = AutoMethod(board);
    return method == Method::Enumerate ? SolveAllEnumerate(board, linkCheck) : SolveAllFrontier(board, options);
}

void SearchFrom(const Board& board, int startCell, Method method, bool linkCheck, Result& acc) {
    if (method == Method::Auto) method = AutoMethod(board);
    if (method == Method::Enumerate)
        SearchFrom(board, startCell, linkCheck, acc);
    else
        SearchFromFrontier(board, startCell, acc);
}

}  // namespace solver
