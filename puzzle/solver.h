#pragma once
// The covering-path solver: counts every path that visits each cell of a walled board once, finds
// the fewest turns such a path can have, and keeps the first path with that many turns in the
// search order (start cells row by row; from each cell the neighbour above, below, left, right).
//
// Two methods give the same three results:
//  - Enumerate: the depth-first search itself, made fast with bit masks. Its cost grows with the
//    number of covering paths, so it is for small boards (and as the cross-check).
//  - Frontier: a dynamic programme over the board cell by cell whose state is the connectivity of
//    the path pieces crossing the frontier. It never lists paths; the kept path is found by walking
//    the search order and asking at each step which choice can still be completed with the fewest
//    turns: the states of the part of the board the path has not reached are stored by the
//    counting sweep, so a question is a short run over the lines the path touches and a join with
//    the stored states at one frontier line.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/path.h"

namespace solver {

inline constexpr int kNoTurns = 999;  // minTurns when no covering path was recorded

// The solver reads the rules' board record: walls[r * width + c] bit s set = wall on side s (0 top,
// 1 right, 2 bottom, 3 left); an edge flagged on either of its cells is closed. Border sides are
// ignored.
using Board = model::LevelBoard;

// An exact unsigned count of any size (path counts outgrow 128 bits on wide boards).
class Count {
public:
    Count() = default;
    Count(uint64_t v) {  // NOLINT: a plain number is a count
        if (v) words_.push_back(v);
    }
    // Little-endian 64-bit words; leading zero words are dropped.
    static Count FromWords(std::vector<uint64_t> words);
    Count& operator+=(const Count& other);
    Count Twice() const;
    Count Half() const;
    bool operator==(const Count&) const = default;
    bool IsZero() const { return words_.empty(); }
    bool FitsIn64() const { return words_.size() <= 1; }
    uint64_t Saturated64() const;  // the value, or UINT64_MAX when it does not fit
    std::string ToString() const;  // decimal
    const std::vector<uint64_t>& Words() const { return words_; }

private:
    std::vector<uint64_t> words_;
};

struct Result {
    uint64_t directedCount = 0;  // covering paths counted from every start: each path once per end
                                 // (on a 1 x 1 board the single path counts once)
    bool saturated = false;      // the count did not fit in 64 bits; directedCount is UINT64_MAX
    int minTurns = kNoTurns;
    std::vector<int> keptPath;  // cells r * width + c in path order; empty when none
    // The two counts below add up as directedCount does, but without a cap. They are only
    // meaningful when the same Result has been filled by the solver from the first start cell on.
    Count exactCount;        // directedCount, exact
    Count fewestTurnsCount;  // directed covering paths with minTurns turns
};

// Adds the paths of one search into `acc`: `count` paths, of which `atMin` have `minTurns`
// turns, the fewest among them. Keeps directedCount, saturated, exactCount and
// fewestTurnsCount; minTurns and keptPath are the caller's (the first path found stays).
void AddPaths(Result& acc, const Count& count, int minTurns, const Count& atMin);

// Turns of a path: cells whose predecessor and successor differ in both row and column.
int CountTurns(const Board& board, const std::vector<int>& path);

// ---- Enumerate (boards of at most 128 cells) ----
// The depth-first search from one start cell, adding into `acc` as the search does: the count is
// added, and a covering path replaces the kept one only with strictly fewer turns than acc.minTurns.
// The link check prunes a branch when the cells not yet on the path are not all linked to the first
// of them (row-major). With it on, the search also drops a start cell of the wrong colour (a path
// alternates colours on the checkerboard) and a branch that leaves two free cells with at most
// one way in each, or one such cell of the wrong colour for the far end. All of these cut only
// branches that cannot be completed: they change the amount of work, never the results.
void SearchFrom(const Board& board, int startCell, bool linkCheck, Result& acc);
Result SolveAllEnumerate(const Board& board, bool linkCheck);

// ---- Frontier (boards whose shorter side is at most kFrontierMaxWidth cells) ----
inline constexpr int kFrontierMaxWidth = 31;  // (w + 1) plugs of 2 bits in a 64-bit key
struct FrontierStats {
    int programmes = 0;      // dynamic-programme runs (counting, path-walk questions, tables)
    int joins = 0;           // path-walk questions answered at one frontier line
    size_t peakStates = 0;   // largest state table held by one step
    size_t peakBytes = 0;    // largest memory held at once by tables and stored tables
    double seconds = 0;      // the whole solve
    double walkSeconds = 0;  // of which the kept-path walk
};
// The default table limit: 4 GiB where the address space is 64 bits; on 32-bit targets (the
// browser build) a quarter of the address space, well inside what a browser grants a page.
inline constexpr size_t kDefaultMaxMemory = sizeof(size_t) >= 8 ? size_t(uint64_t{4} << 30) : size_t{1} << 30;
class WorkerPool;
struct FrontierOptions {
    int threads = 1;                       // workers for the cell steps of big tables; results do not
                                           // depend on it
    WorkerPool* pool = nullptr;            // threads to share them with; null: the solve starts its own
    size_t maxMemory = kDefaultMaxMemory;  // bytes of tables; past it the solve ends with MemoryLimit
    int countSweep = -1;                   // the count's sweep: 0 rows from the top, 1 from the bottom, 2 columns
                          // from the left, 3 from the right; -1 along the shorter side from the far end
};
// Thrown when the tables would outgrow FrontierOptions::maxMemory.
class MemoryLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A rough figure of the bytes the frontier solver needs for a board of this size, open: the
// cells' own arrays and the stored tables. Meant to refuse hopeless boards before any work.
double EstimateFrontierBytes(int width, int height);
// Bytes of tables an open board of this size cannot do without (measured on open boards, on one
// thread, and rounded down): the states of a frontier as wide as the shorter side. A board with no
// walls that needs more than FrontierOptions::maxMemory is refused with MemoryLimit before any
// work. Walls only take states away, so this bounds nothing for a walled board.
uint64_t OpenBoardBytesAtLeast(int width, int height);
// Same results as SolveAllEnumerate on the same board.
Result SolveAllFrontier(const Board& board, FrontierStats* stats = nullptr);
Result SolveAllFrontier(const Board& board, const FrontierOptions& options, FrontierStats* stats = nullptr);
// Same effect on `acc` as SearchFrom(board, startCell, ...): adds the paths that start at
// startCell and, if their fewest turns beat acc.minTurns, keeps the first of them with that many.
// Calling it for every cell row by row gives SolveAllFrontier's result; it costs more in total
// (one counting programme per cell) but bounds the work of each call.
void SearchFromFrontier(const Board& board, int startCell, Result& acc, FrontierStats* stats = nullptr);
void SearchFromFrontier(const Board& board, int startCell, Result& acc, const FrontierOptions& options,
                        FrontierStats* stats = nullptr);

enum class Method { Enumerate, Frontier, Auto };
// The method Auto picks for a board: Enumerate for small boards, Frontier otherwise.
Method AutoMethod(const Board& board);
Result SolveAll(const Board& board, Method method, bool linkCheck = true);
Result SolveAll(const Board& board, Method method, bool linkCheck, const FrontierOptions& options);
// Per start cell, for callers that spread the work over frames.
void SearchFrom(const Board& board, int startCell, Method method, bool linkCheck, Result& acc);

}  // namespace solver
