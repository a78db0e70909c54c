// The covering-path count without listing paths: a dynamic programme that visits the cells line
// by line and keeps, for every way the path pieces already laid can cross the frontier (which
// frontier edges carry a piece, and which pairs of them are the two ends of one piece), the number
// of ways to get there and the fewest turns among them.
//
// A frontier of w cells has w + 1 plugs: the edges going down out of the cells already visited in
// the current line, the edge going right into the current cell, and the edges coming down into the
// cells not yet visited. A plug holds 0 (no edge), a label shared with the other end of its piece
// (1..14, numbered in order of first appearance), or kSingle when the piece's other end is one of
// the path's two ends, already placed. At most two ends exist, pieces never close into a loop, and
// the two single pieces may only be joined at the last cell.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tools/core/solver.h"

namespace solver {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kSingle = 15;
constexpr uint64_t kFresh = 14;  // label of a new piece before the labels are renumbered
constexpr int kMaxWidth = 15;    // (w + 1) plugs of 4 bits in 64 bits
constexpr int kUnreachable = std::numeric_limits<int>::max();

// A view of the board in one sweep order: virtual cell (i, j) of a grid `w` wide and `h` lines
// high is board cell real[i * w + j]. Sweeps: 0 rows from the top, 1 rows from the bottom
// (a half turn), 2 columns from the left, 3 columns from the right (the two transposes).
struct Sweep {
  int kind = 0;
  int w = 0, h = 0;
  bool transposed = false;
  std::vector<int> real;     // virtual cell -> board cell
  std::vector<int> virt;     // board cell -> virtual cell
  std::vector<uint8_t> down, right;  // open edges to the virtual cell below / to the right
};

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
        case 0: r = i; c = j; break;
        case 1: r = b.height - 1 - i; c = b.width - 1 - j; break;
        case 2: r = j; c = i; break;
        default: r = b.height - 1 - j; c = b.width - 1 - i; break;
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

inline uint64_t Plug(uint64_t code, int p) { return (code >> (4 * p)) & 15; }
inline uint64_t WithPlug(uint64_t code, int p, uint64_t v) {
  return (code & ~(15ull << (4 * p))) | (v << (4 * p));
}
inline int Singles(uint64_t code) {
  uint64_t t = code & (code >> 1) & (code >> 2) & (code >> 3) & 0x1111111111111111ull;
  return std::popcount(t);
}
inline int Partner(uint64_t code, int p, int plugs) {
  uint64_t label = Plug(code, p);
  for (int q = 0; q < plugs; ++q)
    if (q != p && Plug(code, q) == label) return q;
  return -1;  // not reached for a well-formed state
}
// Renumbers the pair labels in order of first appearance, so that equal frontiers share one key.
inline uint64_t Normalize(uint64_t code) {
  std::array<uint8_t, 16> map{};
  map[kSingle] = kSingle;
  uint8_t next = 1;
  uint64_t out = 0;
  for (int p = 0; code; ++p, code >>= 4) {
    uint64_t v = code & 15;
    if (!v) continue;
    if (!map[v]) map[v] = next++;
    out |= static_cast<uint64_t>(map[v]) << (4 * p);
  }
  return out;
}

inline u128 SatAdd(u128 a, u128 b) {
  u128 s = a + b;
  return s < a ? ~u128{0} : s;
}

// States with their fewest turns and, when counting, their number of ways, stored densely and
// found through an open-addressed index.
class StateTable {
 public:
  explicit StateTable(bool counting) : counting_(counting) {}

  void Clear() {
    keys_.clear();
    turns_.clear();
    counts_.clear();
    if (!slots_.empty()) std::fill(slots_.begin(), slots_.end(), -1);
  }
  void Reserve(size_t states) {
    size_t want = 64;
    while (want < states * 2) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }
  void Add(uint64_t key, int turns, u128 count) {
    if ((keys_.size() + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(64, slots_.size() * 2));
    size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      int32_t s = slots_[i];
      if (s < 0) {
        slots_[i] = static_cast<int32_t>(keys_.size());
        keys_.push_back(key);
        turns_.push_back(static_cast<uint16_t>(turns));
        if (counting_) counts_.push_back(count);
        return;
      }
      if (keys_[s] == key) {
        if (turns < turns_[s]) turns_[s] = static_cast<uint16_t>(turns);
        if (counting_) counts_[s] = SatAdd(counts_[s], count);
        return;
      }
    }
  }
  size_t Size() const { return keys_.size(); }
  uint64_t Key(size_t i) const { return keys_[i]; }
  int Turns(size_t i) const { return turns_[i]; }
  u128 Count(size_t i) const { return counting_ ? counts_[i] : 0; }
  size_t Bytes() const {
    return keys_.capacity() * 8 + turns_.capacity() * 2 + counts_.capacity() * 16 +
           slots_.capacity() * 4;
  }

 private:
  static size_t Hash(uint64_t k) { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 20); }
  void Rehash(size_t n) {
    slots_.assign(n, -1);
    size_t mask = n - 1;
    for (size_t s = 0; s < keys_.size(); ++s) {
      size_t i = Hash(keys_[s]) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = static_cast<int32_t>(s);
    }
  }

  bool counting_;
  std::vector<uint64_t> keys_;
  std::vector<uint16_t> turns_;
  std::vector<u128> counts_;
  std::vector<int32_t> slots_;
};

// A frozen table: the states after the first lines of a sweep.
struct Snapshot {
  std::vector<uint64_t> keys;
  std::vector<uint16_t> turns;
  size_t Bytes() const { return keys.capacity() * 8 + turns.capacity() * 2; }
};

enum CellKind : uint8_t { kNormal = 0, kBlocked = 1, kEnd = 2 };
enum Orient : int { kNone = 0, kVertical = 1, kHorizontal = 2 };

// What one run of the programme is asked: which cells are taken out, which cell must be an end
// of the path (and along which orientation the path arrives there from outside), and the most
// turns worth keeping.
struct Constraints {
  std::vector<uint8_t> kind;  // per virtual cell; empty: all normal
  int endCell = -1;           // virtual cell that must be an end, or -1
  int endOrient = kNone;      // orientation of the step into endCell, in virtual terms
  int maxTurns = std::numeric_limits<uint16_t>::max() - 1;
};

struct Outcome {
  u128 count = 0;
  int minTurns = kUnreachable;
};

class Programme {
 public:
  Programme(const Sweep& sweep, bool counting, FrontierStats* stats)
      : g_(sweep), counting_(counting), stats_(stats), cur_(counting), next_(counting) {}

  // Runs from line `firstLine`, starting from `start` (the states after the lines above it) or,
  // when null, from the empty frontier at line 0. If `snapshots` is given, the table after each
  // line is stored there as long as the lines run so far hold only normal cells (an end cell
  // further on only makes them stricter, as it does for every later query); `storedLines` is
  // then the last line boundary stored.
  Outcome Run(const Constraints& c, int firstLine, const Snapshot* start,
              std::vector<Snapshot>* snapshots, size_t heldBytes, int* storedLines = nullptr) {
    if (stats_) ++stats_->programmes;
    const int w = g_.w, plugs = w + 1, n = w * g_.h;
    auto kindOf = [&](int v) -> uint8_t { return c.kind.empty() ? uint8_t{kNormal} : c.kind[v]; };
    int last = -1;
    for (int v = n - 1; v >= 0 && last < 0; --v)
      if (kindOf(v) != kBlocked) last = v;
    Outcome out;
    if (last < 0) return out;

    cur_.Clear();
    int tableLine = firstLine - 1;  // states are laid out as after this line
    int maxSinglesBefore = c.endCell >= 0 ? 1 : 2;
    if (start) {
      cur_.Reserve(start->keys.size());
      for (size_t i = 0; i < start->keys.size(); ++i) {
        uint64_t code = start->keys[i];
        if (start->turns[i] > c.maxTurns) continue;
        if (Singles(code) > maxSinglesBefore) continue;
        bool ok = true;  // no piece may come down into a cell taken out
        for (int j = 0; j < w && ok; ++j)
          if (Plug(code, j) && kindOf(firstLine * w + j) == kBlocked) ok = false;
        if (ok) cur_.Add(code, start->turns[i], 0);
      }
    } else {
      cur_.Add(0, 0, 1);
    }
    int plainLines = g_.h;  // lines before the first cell that is not normal
    for (int v = 0; v < n && plainLines == g_.h; ++v)
      if (kindOf(v) != kNormal) plainLines = v / w;
    if (snapshots) {
      snapshots->assign(g_.h, Snapshot{});
      Freeze(cur_, (*snapshots)[firstLine]);
      *storedLines = firstLine;
    }

    for (int v = firstLine * w; v <= last; ++v) {
      const int i = v / w, j = v % w;
      const uint8_t kind = kindOf(v);
      if (kind == kBlocked) continue;
      const int shift = 4 * (i - tableLine);
      tableLine = i;
      const bool isLast = v == last;
      const bool canDown = g_.down[v] && (i + 1 >= g_.h || kindOf(v + w) != kBlocked);
      const bool canRight = g_.right[v] && kindOf(v + 1) != kBlocked;
      const int maxSingles = (c.endCell > v) ? 1 : 2;
      const int endOrient = c.endOrient;
      next_.Clear();
      next_.Reserve(cur_.Size());
      for (size_t s = 0; s < cur_.Size(); ++s) {
        uint64_t code = cur_.Key(s);
        if (shift) code = shift >= 64 ? 0 : code << shift;
        const int t0 = cur_.Turns(s);
        const u128 n0 = cur_.Count(s);
        auto emit = [&](uint64_t key, int add) {
          if (isLast) return;
          int t = t0 + add;
          if (t <= c.maxTurns) next_.Add(key, t, n0);
        };
        auto finish = [&](int add) {
          int t = t0 + add;
          if (t > c.maxTurns) return;
          out.count = SatAdd(out.count, n0);
          out.minTurns = std::min(out.minTurns, t);
        };
        const uint64_t a = Plug(code, j), b = Plug(code, j + 1);
        const uint64_t rest = code & ~(0xFFull << (4 * j));
        if (kind == kEnd) {
          if (a && b) continue;
          if (!a && !b) {
            if (Singles(rest) + 1 > 2) continue;
            if (canDown) emit(rest | kSingle << (4 * j), endOrient == kHorizontal);
            if (canRight) emit(rest | kSingle << (4 * (j + 1)), endOrient == kVertical);
            continue;
          }
          const uint64_t x = a | b;
          const int edge = a ? kHorizontal : kVertical;
          const int add = endOrient != kNone && endOrient != edge;
          if (x == kSingle) {
            if (isLast && rest == 0) finish(add);
          } else if (Singles(rest) + 1 <= 2) {
            emit(Normalize(WithPlug(rest, Partner(code, a ? j : j + 1, plugs), kSingle)), add);
          }
          continue;
        }
        if (!a && !b) {
          if (canDown && canRight)
            emit(Normalize(rest | kFresh << (4 * j) | kFresh << (4 * (j + 1))), 1);
          if (Singles(rest) + 1 <= maxSingles) {
            if (canDown) emit(rest | kSingle << (4 * j), 0);
            if (canRight) emit(rest | kSingle << (4 * (j + 1)), 0);
          }
        } else if (a && b) {
          if (a == kSingle && b == kSingle) {
            if (isLast && rest == 0) finish(1);
          } else if (a == b) {
            // the two ends of one piece: a closed loop
          } else if (a == kSingle || b == kSingle) {
            int q = Partner(code, a == kSingle ? j + 1 : j, plugs);
            emit(Normalize(WithPlug(rest, q, kSingle)), 1);
          } else {
            int q = Partner(code, j + 1, plugs);
            emit(Normalize(WithPlug(rest, q, a)), 1);
          }
        } else {
          const uint64_t x = a | b;
          const bool fromLeft = a != 0;
          if (canDown) emit(rest | x << (4 * j), fromLeft);
          if (canRight) emit(rest | x << (4 * (j + 1)), !fromLeft);
          if (x == kSingle) {
            if (isLast && rest == 0) finish(0);
          } else if (Singles(rest) + 1 <= maxSingles) {
            emit(Normalize(WithPlug(rest, Partner(code, a ? j : j + 1, plugs), kSingle)), 0);
          }
        }
      }
      std::swap(cur_, next_);
      if (stats_) {
        stats_->peakStates = std::max(stats_->peakStates, std::max(cur_.Size(), next_.Size()));
        stats_->peakBytes = std::max(stats_->peakBytes, heldBytes + cur_.Bytes() + next_.Bytes());
      }
      if (snapshots && j == w - 1 && i + 1 < g_.h && i + 1 <= plainLines) {
        Freeze(cur_, (*snapshots)[i + 1]);
        heldBytes += (*snapshots)[i + 1].Bytes();
        *storedLines = i + 1;
      }
    }
    return out;
  }

 private:
  static void Freeze(const StateTable& t, Snapshot& s) {
    s.keys.resize(t.Size());
    s.turns.resize(t.Size());
    for (size_t i = 0; i < t.Size(); ++i) {
      s.keys[i] = t.Key(i);
      s.turns[i] = static_cast<uint16_t>(t.Turns(i));
    }
  }

  const Sweep& g_;
  bool counting_;
  FrontierStats* stats_;
  StateTable cur_, next_;
};

void CheckFrontierBoard(const Board& board) {
  if (board.width < 1 || board.height < 1)
    throw std::invalid_argument("board needs at least one cell");
  if (!board.walls.empty() && board.walls.size() != static_cast<size_t>(board.Cells()))
    throw std::invalid_argument("walls must hold one entry per cell");
  if (std::min(board.width, board.height) > kMaxWidth)
    throw std::invalid_argument("the frontier programme takes boards at most 15 cells across");
}

int OrientOf(const Board& b, int from, int to) {
  return (from / b.width == to / b.width) ? kHorizontal : kVertical;
}

// Finds the first covering path in the search order whose turns equal a known fewest number,
// asking the programme at every step whether a choice can still be completed with that many.
class PathWalk {
 public:
  PathWalk(const Board& board, FrontierStats* stats)
      : b_(board), n_(board.Cells()), stats_(stats) {
    stored_.fill(-1);
  }
  // The fewest turns of a covering path (from the counting run), before any question.
  void SetTarget(int target) { target_ = target; }

  // Takes the states a counting run stored for its sweep's first lines, so that queries in front
  // of them need no caching run of their own.
  void Adopt(Sweep sweep, std::vector<Snapshot> snapshots, int storedLines) {
    int kind = sweep.kind;
    sweeps_[kind] = std::move(sweep);
    snapshots_[kind] = std::move(snapshots);
    stored_[kind] = storedLines;
  }

  // Whether the path `prefix` (with `prefixTurns` turns at its inner cells) can be completed into
  // a covering path with at most target turns.
  bool Feasible(const std::vector<int>& prefix, int prefixTurns) {
    int limit = target_ - prefixTurns;
    if (limit < 0) return false;
    if (static_cast<int>(prefix.size()) == n_) return true;
    // The cells still free must hang together.
    std::vector<uint8_t> taken(n_, 0);
    for (size_t k = 0; k + 1 < prefix.size(); ++k) taken[prefix[k]] = 1;
    if (!FreeLinked(taken, prefix.back())) return false;

    // The sweep that leaves the most lines untouched by the prefix in front of it, so that the
    // programme can resume from its stored states there.
    int best = -1, bestLines = 0;
    double bestCost = 0;
    for (int kind = 0; kind < 4; ++kind) {
      bool transposed = kind >= 2;
      int w = transposed ? b_.height : b_.width, h = transposed ? b_.width : b_.height;
      if (w > kMaxWidth) continue;
      int firstLine = h;
      for (int cell : prefix) {
        int r = cell / b_.width, c = cell % b_.width;
        int line = kind == 0 ? r : kind == 1 ? b_.height - 1 - r : kind == 2 ? c : b_.width - 1 - c;
        firstLine = std::min(firstLine, line);
      }
      // Lines left to run, weighted by how the number of states grows with the frontier's
      // width; between equals, a sweep whose states are already stored.
      double cost = (h - firstLine) * std::pow(2.6, w);
      if (firstLine > 0 && stored_[kind] < firstLine) cost += 0.5;
      if (best < 0 || cost < bestCost) {
        best = kind;
        bestCost = cost;
        bestLines = firstLine;
      }
    }
    const Sweep& g = SweepOf(best);
    Constraints c;
    c.kind.assign(n_, kNormal);
    for (size_t k = 0; k + 1 < prefix.size(); ++k) c.kind[g.virt[prefix[k]]] = kBlocked;
    c.endCell = g.virt[prefix.back()];
    c.kind[c.endCell] = kEnd;
    if (prefix.size() >= 2) {
      int o = OrientOf(b_, prefix[prefix.size() - 2], prefix.back());
      if (g.transposed) o = o == kVertical ? kHorizontal : kVertical;
      c.endOrient = o;
    }
    c.maxTurns = limit;
    Programme p(g, false, stats_);
    const Snapshot* start = nullptr;
    if (bestLines > 0) start = &SnapshotsOf(best, bestLines)[bestLines];
    Outcome o = p.Run(c, bestLines, start, nullptr, CachedBytes());
    return o.minTurns <= limit;
  }

  // The first covering path from `start` with target turns; `start` must admit one.
  std::vector<int> From(int start) {
    static constexpr int kOrder[4] = {0, 2, 3, 1};  // above, below, left, right
    std::vector<int> path{start};
    std::vector<uint8_t> onPath(n_, 0);
    onPath[start] = 1;
    int turns = 0;
    while (static_cast<int>(path.size()) < n_) {
      int head = path.back();
      std::array<int, 4> choice{};
      int count = 0;
      for (int side : kOrder) {
        int nb = b_.Neighbor(head, side);
        if (nb >= 0 && !onPath[nb]) choice[count++] = nb;
      }
      int chosen = -1;
      for (int k = 0; k < count && chosen < 0; ++k) {
        int nb = choice[k];
        int t = turns + (path.size() >= 2 && OrientOf(b_, path[path.size() - 2], head) !=
                                                 OrientOf(b_, head, nb));
        path.push_back(nb);
        // The prefix is known to complete, so the last choice standing needs no question.
        if (k == count - 1 || Feasible(path, t)) {
          chosen = nb;
          turns = t;
        } else {
          path.pop_back();
        }
      }
      if (chosen < 0) return {};  // not reached when `start` admits a path
      onPath[chosen] = 1;
    }
    return path;
  }

 private:
  bool FreeLinked(const std::vector<uint8_t>& taken, int head) const {
    std::vector<uint8_t> seen(n_, 0);
    std::vector<int> stack{head};
    seen[head] = 1;
    int reached = 1, free = 0;
    for (int v = 0; v < n_; ++v) free += !taken[v];
    while (!stack.empty()) {
      int v = stack.back();
      stack.pop_back();
      for (int side = 0; side < 4; ++side) {
        int nb = b_.Neighbor(v, side);
        if (nb >= 0 && !taken[nb] && !seen[nb]) {
          seen[nb] = 1;
          ++reached;
          stack.push_back(nb);
        }
      }
    }
    return reached == free;
  }

  const Sweep& SweepOf(int kind) {
    if (sweeps_[kind].real.empty()) sweeps_[kind] = MakeSweep(b_, kind);
    return sweeps_[kind];
  }
  // The states of sweep `kind` after its first lines, stored at least up to line boundary `lines`.
  const std::vector<Snapshot>& SnapshotsOf(int kind, int lines) {
    if (stored_[kind] < lines) {
      snapshots_[kind].clear();
      Programme p(SweepOf(kind), false, stats_);
      Constraints c;
      c.maxTurns = target_;
      p.Run(c, 0, nullptr, &snapshots_[kind], CachedBytes(), &stored_[kind]);
    }
    return snapshots_[kind];
  }
  size_t CachedBytes() const {
    size_t bytes = 0;
    for (const auto& list : snapshots_)
      for (const auto& s : list) bytes += s.Bytes();
    return bytes;
  }

  const Board& b_;
  int n_;
  int target_ = 0;
  FrontierStats* stats_;
  std::array<Sweep, 4> sweeps_;
  std::array<std::vector<Snapshot>, 4> snapshots_;
  std::array<int, 4> stored_{};  // last line boundary stored per sweep, -1 for none
};

// The sweep for counting: along the shorter side, from the far end (rows from the bottom, or
// columns from the right), so that its stored first lines serve the kept-path walk, whose path
// starts at the top left.
int CountSweep(const Board& b) { return b.width < b.height ? 1 : 3; }

// Counts the covering paths (undirected; with an end cell: those that end there) and hands the
// states it stored on the way to `walk`.
Outcome CountPaths(const Board& board, int endCell, FrontierStats* stats, PathWalk& walk) {
  Sweep g = MakeSweep(board, CountSweep(board));
  Constraints c;
  if (endCell >= 0) {
    c.kind.assign(board.Cells(), kNormal);
    c.endCell = g.virt[endCell];
    c.kind[c.endCell] = kEnd;
  }
  std::vector<Snapshot> snapshots;
  int stored = -1;
  Outcome out;
  {
    Programme p(g, true, stats);
    out = p.Run(c, 0, nullptr, &snapshots, 0, &stored);
  }
  walk.Adopt(std::move(g), std::move(snapshots), stored);
  return out;
}

void AddCount(Result& acc, u128 count) {
  u128 sum = SatAdd(acc.directedCount, count);
  if (sum > UINT64_MAX) {
    acc.saturated = true;
    acc.directedCount = UINT64_MAX;
  } else {
    acc.directedCount = static_cast<uint64_t>(sum);
  }
}

}  // namespace

Result SolveAllFrontier(const Board& board, FrontierStats* stats) {
  CheckFrontierBoard(board);
  Result r;
  if (board.Cells() == 1) {
    r.directedCount = 1;
    r.minTurns = 0;
    r.keptPath = {0};
    return r;
  }
  PathWalk walk(board, stats);
  Outcome all = CountPaths(board, -1, stats, walk);
  if (all.count == 0) return r;
  AddCount(r, SatAdd(all.count, all.count));
  r.minTurns = all.minTurns;
  walk.SetTarget(all.minTurns);
  for (int s = 0; s < board.Cells(); ++s) {
    if (walk.Feasible({s}, 0)) {
      r.keptPath = walk.From(s);
      break;
    }
  }
  return r;
}

void SearchFromFrontier(const Board& board, int startCell, Result& acc, FrontierStats* stats) {
  CheckFrontierBoard(board);
  if (startCell < 0 || startCell >= board.Cells())
    throw std::out_of_range("start cell outside the board");
  if (board.Cells() == 1) {
    AddCount(acc, 1);
    if (0 < acc.minTurns) {
      acc.minTurns = 0;
      acc.keptPath = {0};
    }
    return;
  }
  PathWalk walk(board, stats);
  Outcome from = CountPaths(board, startCell, stats, walk);
  AddCount(acc, from.count);
  if (from.count == 0 || from.minTurns >= acc.minTurns) return;
  acc.minTurns = from.minTurns;
  walk.SetTarget(from.minTurns);
  acc.keptPath = walk.From(startCell);
}

}  // namespace solver
