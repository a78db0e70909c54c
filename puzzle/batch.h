#pragma once
// Many boards on every core: a board a thread, side by side, with the results handed back in the
// boards' order. A board shares its own steps out only where that pays: when the boards are fewer
// than the threads, or the board is big.
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "puzzle/solver.h"

namespace solver {

struct BatchResult {
    Result result;
    double seconds = 0;        // the board's own solve
    std::exception_ptr error;  // set when the solve threw (MemoryLimit, ...); result is then empty
};

// Solves every board as SolveAll(board, method, linkCheck, ...) would, on options.threads threads
// in all (0: every core), on options.pool when given. Calls done(n, r) on the caller's thread for
// n = 0, 1, ... in order, each as soon as it and the boards before it are solved; done returning
// false stops the batch: boards not yet begun are skipped, and SolveBatch returns once the running
// ones have ended. Boards solved side by side share options.maxMemory; one that outgrows its share
// is solved again on its own with the whole limit, while the others wait.
void SolveBatch(const std::vector<Board>& boards, Method method, bool linkCheck, const FrontierOptions& options,
                const std::function<bool(size_t, BatchResult&)>& done);

}  // namespace solver
