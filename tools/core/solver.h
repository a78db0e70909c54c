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
//    the search order and asking the programme at each step which choice can still be completed
//    with the fewest turns.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace solver {

inline constexpr int kNoTurns = 999;  // minTurns when no covering path was recorded

// walls[r * width + c] bit s set = wall on side s (0 top, 1 right, 2 bottom, 3 left). Walls are
// mirrored on both cells; an edge flagged on either of its cells is closed. Border sides are ignored.
struct Board {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> walls;

  static Board Open(int width, int height);
  int Cells() const { return width * height; }
  // Sets the wall on both cells; a border side is left alone.
  void AddWall(int row, int column, int side);
  // The cell on `side` of `cell`, or -1 when it is off the board or behind a wall.
  int Neighbor(int cell, int side) const;
};

struct Result {
  uint64_t directedCount = 0;  // covering paths counted from every start: each path once per end
                               // (on a 1 x 1 board the single path counts once)
  bool saturated = false;      // the count did not fit in 64 bits; directedCount is UINT64_MAX
  int minTurns = kNoTurns;
  std::vector<int> keptPath;   // cells r * width + c in path order; empty when none
};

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

// ---- Frontier (boards whose shorter side is at most 15 cells) ----
struct FrontierStats {
  int programmes = 0;          // dynamic-programme runs (counting, oracle queries, caches)
  size_t peakStates = 0;       // largest state table held by one step
  size_t peakBytes = 0;        // largest memory held at once by tables and caches
};
// Same results as SolveAllEnumerate on the same board.
Result SolveAllFrontier(const Board& board, FrontierStats* stats = nullptr);
// Same effect on `acc` as SearchFrom(board, startCell, ...): adds the paths that start at
// startCell and, if their fewest turns beat acc.minTurns, keeps the first of them with that many.
// Calling it for every cell row by row gives SolveAllFrontier's result; it costs more in total
// (one counting programme per cell) but bounds the work of each call.
void SearchFromFrontier(const Board& board, int startCell, Result& acc,
                        FrontierStats* stats = nullptr);

enum class Method { Enumerate, Frontier, Auto };
// The method Auto picks for a board: Enumerate for small boards, Frontier otherwise.
Method AutoMethod(const Board& board);
Result SolveAll(const Board& board, Method method, bool linkCheck = true);
// Per start cell, for callers that spread the work over frames.
void SearchFrom(const Board& board, int startCell, Method method, bool linkCheck, Result& acc);

}  // namespace solver
