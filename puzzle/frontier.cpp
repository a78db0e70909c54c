// The frontier solver's entry points: the count (in 64 bits, wider from where that overflows) with the
// tables it stores for the kept-path walk, then the walk. The programme itself is in
// frontier_programme.h, its tables in frontier_tables.h, the counting runs in frontier_count*.cpp,
// the walk in frontier_walk.cpp.
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/frontier_count.h"
#include "puzzle/frontier_programme.h"
#include "puzzle/frontier_walk.h"
#include "puzzle/solver.h"

namespace solver {
namespace {

using namespace frontier;

// Counts the covering paths, in 64 bits and, from where that overflows, in wider counts. Hands
// the states stored on a plain run to `walk`.
Counted CountPaths(const Board& board, int endCell, Context& ctx, PathWalk& walk) {
    Sweep g = MakeSweep(board, CountSweep(board, ctx.options));
    Constraints c;
    if (endCell >= 0) {
        c.kind.assign(board.Cells(), kNormal);
        c.endCell = g.virt[endCell];
        c.kind[c.endCell] = kEnd;
    }
    std::vector<Frozen> tables;
    Counted out;
    if (!CountAll(g, c, ctx, endCell < 0 ? &tables : nullptr, out))
        throw std::overflow_error("the path count outgrows 16384 bits");
    if (endCell < 0) {
        walk.SetTarget(out.minTurns == kUnreachable ? 0 : out.minTurns);
        walk.Adopt(g.kind, std::move(tables));
    }
    return out;
}

Context MakeContext(const FrontierOptions& options, FrontierStats* stats) {
    Context ctx;
    ctx.options = options;
    ctx.stats = stats;
    int threads = options.threads;
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (threads > 1) {
        ctx.slots = threads;
        ctx.pool = options.pool;
        if (!ctx.pool) {
            ctx.own = std::make_unique<WorkerPool>(threads - 1);
            ctx.pool = ctx.own.get();
        }
    }
    return ctx;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

double EstimateFrontierBytes(int width, int height) {
    // What grows with the board whatever its walls: per cell the board, up to four sweeps, the
    // walk's questions and the kept path; per line the stored tables of up to four sweeps. The
    // state tables depend on the walls and are held to the limit while the solver runs.
    const double cells = double(width) * double(height);
    const double lines = std::max(width, height);
    return cells * 1024 + lines * 4 * 512;
}

uint64_t OpenBoardBytesAtLeast(int width, int height) {
    // Below the smallest limit open n x n boards were measured to fit on one thread (12: 47 MiB,
    // 13: 105 MiB, 14: 413 MiB, 15: 1137 MiB, 16: more than 2900 MiB; their peaks without a limit:
    // 52 MiB, 95 MiB, 359 MiB, 1.0 GiB, 4.0 GiB); past 16, twice as much per cell of frontier,
    // below the growth seen from 12 on (1.5 to 7.5 times a cell).
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    static constexpr uint64_t kMeasured[] = {40 * kMiB, 72 * kMiB, 320 * kMiB, 750 * kMiB, 2880 * kMiB};  // 12 to 16
    const int w = std::min(width, height);
    if (w < 12) return 0;
    if (w <= 16) return kMeasured[w - 12];
    uint64_t bytes = kMeasured[4];
    for (int k = 16; k < w && bytes < (uint64_t{1} << 60); ++k) bytes *= 2;
    return bytes;
}

namespace {

// Refuses an open board whose tables cannot fit, before any work.
void CheckOpenBoardFits(const Board& board, const FrontierOptions& options) {
    if (std::any_of(board.walls.begin(), board.walls.end(), [](uint8_t w) { return w != 0; })) return;
    if (const uint64_t need = OpenBoardBytesAtLeast(board.width, board.height); need > options.maxMemory)
        throw MemoryLimit("an open " + std::to_string(board.width) + " x " + std::to_string(board.height) +
                          " board needs at least " + std::to_string(need >> 20) +
                          " MiB, more than the memory limit of " + std::to_string(options.maxMemory >> 20) + " MiB");
}

}  // namespace

Result SolveAllFrontier(const Board& board, FrontierStats* stats) {
    return SolveAllFrontier(board, FrontierOptions{}, stats);
}

Result SolveAllFrontier(const Board& board, const FrontierOptions& options, FrontierStats* stats) {
    CheckFrontierBoard(board, options);
    CheckOpenBoardFits(board, options);
    const auto began = std::chrono::steady_clock::now();
    Result r;
    if (board.Cells() == 1) {
        AddPaths(r, 1, 0, 1);
        r.minTurns = 0;
        r.keptPath = {0};
        return r;
    }
    Context ctx = MakeContext(options, stats);
    PathWalk walk(board, ctx);
    Counted all = CountPaths(board, -1, ctx, walk);
    if (!all.count.IsZero()) {
        AddPaths(r, all.count.Twice(), all.minTurns, all.atMin.Twice());
        r.minTurns = all.minTurns;
        const auto walkBegan = std::chrono::steady_clock::now();
        const int start = all.first >= 0 ? all.first : walk.FirstStart();
        if (start >= 0) r.keptPath = walk.From(start);
        if (stats) stats->walkSeconds += Seconds(walkBegan);
    }
    if (stats) stats->seconds += Seconds(began);
    return r;
}

void SearchFromFrontier(const Board& board, int startCell, Result& acc, FrontierStats* stats) {
    SearchFromFrontier(board, startCell, acc, FrontierOptions{}, stats);
}

void SearchFromFrontier(const Board& board, int startCell, Result& acc, const FrontierOptions& options,
                        FrontierStats* stats) {
    CheckFrontierBoard(board, options);
    if (startCell < 0 || startCell >= board.Cells()) throw std::out_of_range("start cell outside the board");
    CheckOpenBoardFits(board, options);
    const auto began = std::chrono::steady_clock::now();
    if (board.Cells() == 1) {
        AddPaths(acc, 1, 0, 1);
        if (0 < acc.minTurns) {
            acc.minTurns = 0;
            acc.keptPath = {0};
        }
        return;
    }
    Context ctx = MakeContext(options, stats);
    PathWalk walk(board, ctx);
    Counted from = CountPaths(board, startCell, ctx, walk);
    AddPaths(acc, from.count, from.minTurns, from.atMin);
    if (!from.count.IsZero() && from.minTurns < acc.minTurns) {
        acc.minTurns = from.minTurns;
        const auto walkBegan = std::chrono::steady_clock::now();
        walk.SetTarget(from.minTurns);
        acc.keptPath = walk.From(startCell);
        if (stats) stats->walkSeconds += Seconds(walkBegan);
    }
    if (stats) stats->seconds += Seconds(began);
}

}  // namespace solver