// The kept-path walk's questions: the sides of the head's line kept between questions, the quick
// tests that rule a choice out before any run, the runs over the head's line and the join of
// their states with the other side, and the hints a found completion gives the steps after it.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "puzzle/frontier_walk.h"

namespace solver::frontier {
namespace {

// Whether two frontiers seen from both sides of one line (in the same plug order, the same plugs
// taken) close into a single path through every plug.
bool Joins(uint64_t top, uint64_t bottom, int w) {
    if (Singles(top) + Singles(bottom) != 2) return false;
    std::array<int, 32> pt, pb;  // partner plug, -1 for a single
    auto partners = [&](uint64_t code, std::array<int, 32>& p) {
        std::array<int, 32> stack;
        int depth = 0;
        for (int q = 0; q < w; ++q) {
            uint64_t v = Plug(code, q);
            if (v == kOpen)
                stack[depth++] = q;
            else if (v == kClose) {
                int o = stack[--depth];
                p[o] = q;
                p[q] = o;
            } else if (v == kSingle)
                p[q] = -1;
        }
    };
    partners(top, pt);
    partners(bottom, pb);
    const int taken = std::popcount(Occupied(top));
    int p = -1;
    bool viaBottom = true;
    for (int q = 0; q < w && p < 0; ++q)
        if (Plug(top, q) == kSingle) p = q;
    if (p < 0) {
        viaBottom = false;
        for (int q = 0; q < w && p < 0; ++q)
            if (Plug(bottom, q) == kSingle) p = q;
    }
    int visited = 1;
    for (;;) {
        int q = viaBottom ? pb[p] : pt[p];
        if (q < 0) break;
        p = q;
        ++visited;
        viaBottom = !viaBottom;
    }
    return visited == taken;
}

}  // namespace

class PathWalk::Impl {
public:
    Impl(const Board& board, Context& ctx) : b_(board), n_(board.Cells()), ctx_(ctx), around_(n_) {
        empty_.keys = {0};
        empty_.turns = {0};
        for (int v = 0; v < n_; ++v)
            for (int side = 0; side < 4; ++side) around_[v][side] = b_.Neighbor(v, side);
        for (int kind = 0; kind < 4; ++kind) {
            lines_[kind].resize(n_);
            for (int v = 0; v < n_; ++v) {
                const int r = v / b_.width, c = v % b_.width;
                lines_[kind][v] = kind == 0 ? r : kind == 1 ? b_.height - 1 - r : kind == 2 ? c : b_.width - 1 - c;
            }
        }
    }
    ~Impl() { ctx_.held -= HeldBytes(); }

    void SetTarget(int target) { target_ = target; }

    // Takes the tables a plain run of sweep `kind` stored at every boundary, keeping what can serve
    // the target.
    void Adopt(int kind, std::vector<Frozen> tables) {
        // With threads the tables are trimmed side by side and sorted now for the joins to come:
        // the walk asks one question at a time, and sorting them as it goes kept the other
        // threads idle. Small tables are not worth handing out.
        uint64_t states = 0;
        for (const auto& t : tables) states += t.keys.size();
        const bool aside = ctx_.pool && ctx_.slots > 1 && tables.size() > 1 && states >= 16 * kParallelStates;
        auto trim = [&](Frozen& t) {
            size_t k = 0;
            for (size_t i = 0; i < t.keys.size(); ++i)
                if (t.turns[i] <= target_) {
                    t.keys[k] = t.keys[i];
                    t.turns[k++] = t.turns[i];
                }
            t.keys.resize(k);
            t.turns.resize(k);
            t.keys.shrink_to_fit();
            t.turns.shrink_to_fit();
            if (aside) t.Sort();
        };
        if (aside) {
            std::atomic<size_t> next{0};
            ctx_.pool->ForEachSlot(ctx_.slots, [&](int) {
                for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < tables.size();) trim(tables[i]);
            });
        } else {
            for (auto& t : tables) trim(t);
        }
        ctx_.held -= HeldBytes();
        tables_[kind] = std::move(tables);
        ctx_.held += HeldBytes();
    }

    // Whether the path `prefix` (with `prefixTurns` turns at its inner cells) can be completed into
    // a covering path with at most target turns.
    bool Feasible(const std::vector<int>& prefix, int prefixTurns) {
        const int limit = target_ - prefixTurns;
        if (limit < 0) return false;
        if (static_cast<int>(prefix.size()) == n_) return true;
        // Scratch kept between questions: they are many and small.
        std::vector<uint8_t>& taken = taken_;
        taken.assign(n_, 0);
        for (size_t k = 0; k + 1 < prefix.size(); ++k) taken[prefix[k]] = 1;
        // The head turns the path unless the way straight on is free.
        int headTurn = 0;
        if (prefix.size() >= 2) {
            const int prev = prefix[prefix.size() - 2], head = prefix.back();
            for (int side = 0; side < 4; ++side)
                if (around_[prev][side] == head) {
                    const int on = around_[head][side];
                    headTurn = on < 0 || taken[on];
                }
        }
        if (!MayCover(taken, prefix.back(), limit - headTurn)) return false;
        const int head = prefix.back();
        const int near = CountKind(), far = Opposite(near);
        const int h = SweepOf(near).h;
        const int line = LineOf(head, near);
        // The sides serve every choice of this step and the steps after: they may spend what the
        // prefix without its head leaves.
        const size_t k = prefix.size();
        const bool turnAtTail =
            k >= 3 && OrientOf(b_, prefix[k - 3], prefix[k - 2]) != OrientOf(b_, prefix[k - 2], head);
        const int sideLimit = limit + turnAtTail;
        CountBefore(prefix, near, h);
        CountBefore(prefix, far, h);
        Frozen& before = Side(near, line, prefix, sideLimit);
        Frozen* after = line + 1 < h ? &Side(far, h - 1 - line, prefix, sideLimit) : nullptr;
        int kind = near, runLine = line;
        Frozen* from = &before;
        Frozen* other = after;
        if (after && after->keys.size() < before.keys.size()) {
            kind = far;
            runLine = h - 1 - line;
            std::swap(from, other);
        }
        const Sweep& g = SweepOf(kind);
        Constraints& c = asked_;
        Block(c, g, prefix);
        c.endCell = g.virt[head];
        c.kind[c.endCell] = kEnd;
        c.endOrient = kNone;
        if (prefix.size() >= 2) {
            int o = OrientOf(b_, prefix[prefix.size() - 2], head);
            if (g.transposed) o = o == kVertical ? kHorizontal : kVertical;
            c.endOrient = o;
        }
        c.maxTurns = limit;
        Programme<None>& p = Asker(kind, from->keys.size() > kParallelStates);
        typename Programme<None>::Job job;
        job.c = &c;
        job.firstLine = runLine;
        job.start = runLine > 0 ? from : nullptr;
        job.stopLine = other ? runLine + 1 : -1;
        job.trace = true;
        // States that no state beyond the line can meet are dropped while the line is laid.
        if (other && g.w <= Fewest::kMaxPlugs) job.leading = &LeadingOf(*other, g.w);
        const Outcome<None> o = p.Run(job);
        hint_.clear();
        if (o.minTurns <= limit) return true;
        if (!other) return false;

        if (ctx_.stats) ++ctx_.stats->joins;
        other->Sort();
        for (const auto& shard : p.States().shards)
            for (size_t i = 0; i < shard.Size(); ++i) {
                const int tf = shard.Turns(i);
                if (tf > limit) continue;
                const uint64_t seen = Mirror(shard.Key(i), g.w);
                auto [lo, hi] = other->Range(Occupied(seen));
                for (size_t j = lo; j < hi && other->turns[j] + tf <= limit; ++j)
                    if (Joins(seen, other->keys[j], g.w)) {
                        Hint(g, runLine, p.TraceBack(shard.Key(i)), head);
                        return true;
                    }
            }
        return false;
    }

    // The first cell, row by row, at which a covering path with target turns ends, or -1, asked
    // cell by cell: for boards too large for the count to name its first end.
    int FirstStart() {
        for (int s = 0; s < n_; ++s)
            if (Feasible({s}, 0)) return s;
        return -1;
    }

    // The first covering path from `start` with target turns; `start` must admit one.
    std::vector<int> From(int start) {
        static constexpr int kOrder[4] = {0, 2, 3, 1};  // above, below, left, right
        std::vector<int> path{start};
        std::vector<uint8_t> onPath(n_, 0);
        onPath[start] = 1;
        int turns = 0;
        std::deque<int> moves;
        while (static_cast<int>(path.size()) < n_) {
            int head = path.back();
            std::array<int, 4> choice{};
            int count = 0;
            for (int side : kOrder) {
                int nb = b_.Neighbor(head, side);
                if (nb >= 0 && !onPath[nb]) choice[count++] = nb;
            }
            // A completion found by an earlier question leads on: its next cell needs no question.
            const int hinted = moves.empty() ? -1 : moves.front();
            int chosen = -1;
            bool asked = false;  // chosen by a question, whose completion leads on from here
            for (int k = 0; k < count && chosen < 0; ++k) {
                int nb = choice[k];
                int t =
                    turns + (path.size() >= 2 && OrientOf(b_, path[path.size() - 2], head) != OrientOf(b_, head, nb));
                path.push_back(nb);
                // The prefix is known to complete, so the last choice standing needs no question.
                if (nb == hinted || k == count - 1) {
                    chosen = nb;
                    turns = t;
                } else if (Feasible(path, t)) {
                    chosen = nb;
                    turns = t;
                    asked = true;
                } else {
                    path.pop_back();
                }
            }
            if (chosen < 0) return {};  // not reached when `start` admits a path
            if (asked)
                moves.assign(hint_.begin(), hint_.end());
            else if (chosen == hinted)
                moves.pop_front();
            else
                moves.clear();
            onPath[chosen] = 1;
        }
        return path;
    }

private:
    // The sweep the count runs (rows from the bottom or columns from the right, along the
    // shorter side).
    int CountKind() const { return CountSweep(b_, ctx_.options); }
    // The states of one sweep at one line boundary with the prefix's cells before that line taken
    // out, pruned to a turn limit.
    struct Cached {
        int cells = 0;  // how many
        int limit = 0;
        Frozen states;
    };

    // The prefix's cells, its head left out, taken out of the board.
    void Block(Constraints& c, const Sweep& g, const std::vector<int>& prefix) const {
        c.kind.assign(n_, kNormal);
        for (size_t k = 0; k + 1 < prefix.size(); ++k) c.kind[g.virt[prefix[k]]] = kBlocked;
    }

    // The states of sweep `kind` at boundary `line` with the prefix's cells before it taken out and
    // at most `limit` turns: kept ones, or made from the nearest kept ones before.
    Frozen& Side(int kind, int line, const std::vector<int>& prefix, int limit) {
        if (line == 0) return empty_;
        int first = 0;
        Frozen* start = nullptr;
        // The walk only ever adds cells to the prefix, so kept states whose lines held as many of
        // its cells as the prefix holds now saw the same cells.
        const std::vector<int>& before = before_[kind];
        for (int at = line; at >= 1 && !start; --at) {
            auto it = cache_[kind].find(at);
            if (it != cache_[kind].end() && it->second.limit >= limit && it->second.cells == before[at]) {
                first = at;
                start = &it->second.states;
            } else if (!tables_[kind].empty() && before[at] == 0) {
                first = at;
                start = &tables_[kind][at];
            }
        }
        if (first == line) return *start;
        const Sweep& g = SweepOf(kind);
        Constraints& c = asked_;
        Block(c, g, prefix);
        c.endCell = n_;  // the head lies beyond: the cells before hold at most the other end
        c.endOrient = kNone;
        c.maxTurns = limit;
        Programme<None>& p = Asker(kind, start && start->keys.size() > kParallelStates);
        typename Programme<None>::Job job;
        job.c = &c;
        job.firstLine = first;
        job.start = start;
        job.stopLine = line;
        std::vector<Frozen>& captured = captured_;
        for (auto& f : captured) {
            f.keys.clear();
            f.turns.clear();
        }
        job.capture = &captured;
        job.captureTo = line;
        p.Run(job);
        Remember(kind, captured, first, line, limit);
        return cache_[kind][line].states;
    }

    // The moves from the head of the completion a question found, as far as the traced line shows
    // them: along the head's line and the move out of it. `codes` are the states before each cell
    // of the line and after its last (empty: nothing known).
    void Hint(const Sweep& g, int line, const std::vector<uint64_t>& codes, int head) {
        hint_.clear();
        const int w = g.w;
        if (codes.size() != size_t(w) + 1) return;
        enum { kLeft = 1, kUp = 2, kDown = 4, kRight = 8 };
        auto edges = [&](int j) {
            const uint64_t before = j == 0 ? codes[0] << 2 : codes[j], after = codes[j + 1];
            return (Plug(before, j) ? kLeft : 0) | (Plug(before, j + 1) ? kUp : 0) | (Plug(after, j) ? kDown : 0) |
                   (Plug(after, j + 1) ? kRight : 0);
        };
        int j = g.virt[head] - line * w, from = 0;
        for (int steps = 0; steps <= w; ++steps) {
            const int e = edges(j) & ~from;
            if (std::popcount(unsigned(e)) != 1) return;  // the path ends here
            if (e == kLeft || e == kRight) {
                j += e == kLeft ? -1 : 1;
                from = e == kLeft ? kRight : kLeft;
                hint_.push_back(g.real[line * w + j]);
                continue;
            }
            const int next = e == kUp ? line - 1 : line + 1;
            if (next >= 0 && next < g.h) hint_.push_back(g.real[next * w + j]);
            return;
        }
    }

    // How many of the prefix's cells, its head left out, lie before each line of sweep `kind`.
    void CountBefore(const std::vector<int>& prefix, int kind, int h) {
        std::vector<int>& before = before_[kind];
        before.assign(h + 1, 0);
        for (size_t k = 0; k + 1 < prefix.size(); ++k)
            if (int line = LineOf(prefix[k], kind); line + 1 <= h) ++before[line + 1];
        for (int line = 1; line <= h; ++line) before[line] += before[line - 1];
    }
    // Takes the states a run captured at the lines after `first` up to `upto`.
    void Remember(int kind, std::vector<Frozen>& captured, int first, int upto, int limit) {
        const int end = std::min(upto, static_cast<int>(captured.size()) - 1);
        for (int line = first + 1; line <= end; ++line) {
            Cached entry;
            entry.cells = before_[kind][line];
            entry.limit = limit;
            entry.states = std::move(captured[line]);
            auto& slot = cache_[kind][line];
            ctx_.held -= slot.states.Bytes();
            slot = std::move(entry);
            ctx_.held += slot.states.Bytes();
        }
    }

    // A table's fewest turns for the plugs laid (Frozen::Leading), made side by side on the
    // workers for a big table: the walk asks one question at a time, and the other threads would
    // wait.
    const std::vector<Fewest>& LeadingOf(Frozen& f, int w) {
        const size_t n = f.keys.size();
        if (f.leading.empty() && ctx_.pool && ctx_.slots > 1 && n >= 16 * kParallelStates) {
            const int parts = ctx_.slots;
            std::vector<Fewest> part(parts);
            ctx_.pool->ForEachSlot(parts,
                                   [&](int k) { part[k] = Fewest(f, w, w, n * k / parts, n * (k + 1) / parts); });
            for (int k = 1; k < parts; ++k) part[0].Take(part[k]);
            f.Lead(std::move(part[0]), w);
        }
        return f.Leading(w);
    }

    // Questions are many and mostly small: each sweep keeps one programme and its tables.
    Programme<None>& Asker(int kind, bool big) {
        auto& slot = asking_[kind][big];
        if (!slot) slot = std::make_unique<Programme<None>>(SweepOf(kind), ctx_, big);
        return *slot;
    }

    static int Opposite(int kind) { return kind ^ 1; }
    int LineOf(int cell, int kind) const { return lines_[kind][cell]; }

    // Quick tests that the cells left can be covered from the head within `limit` turns: they hang
    // together, at most one of them besides the head is a dead end (which must be the path's far
    // end), the corners they force are few enough, and their colours alternate along a path that
    // starts at the head.
    bool MayCover(const std::vector<uint8_t>& taken, int head, int limit) {
        std::vector<uint8_t>& seen = seen_;
        seen.assign(n_, 0);
        std::vector<int>& stack = stack_;
        stack.assign(1, head);
        seen[head] = 1;
        int reached = 1, free = 0, deadEnds = 0, colour = 0, corners = 0;
        for (int v = 0; v < n_; ++v) free += !taken[v];
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            colour += (lines_[0][v] + lines_[2][v]) & 1 ? 1 : -1;
            int degree = 0, sides = 0;
            for (int side = 0; side < 4; ++side) {
                const int nb = around_[v][side];
                if (nb < 0 || taken[nb]) continue;
                ++degree;
                sides |= 1 << side;
                if (!seen[nb]) {
                    seen[nb] = 1;
                    ++reached;
                    stack.push_back(nb);
                }
            }
            if (v != head && degree <= 1 && ++deadEnds > 1) return false;
            // A cell with two ways out at a right angle turns the path, unless the path ends there.
            if (v != head && degree == 2 && sides != 0b0101 && sides != 0b1010) ++corners;
        }
        if (reached != free) return false;
        if (corners - (deadEnds == 0) > limit) return false;
        const int headColour = (lines_[0][head] + lines_[2][head]) & 1 ? 1 : -1;
        return colour == 0 || colour == headColour;
    }

    const Sweep& SweepOf(int kind) {
        if (sweeps_[kind].real.empty()) sweeps_[kind] = MakeSweep(b_, kind);
        return sweeps_[kind];
    }
    size_t HeldBytes() const {
        size_t bytes = 0;
        for (const auto& list : tables_)
            for (const auto& s : list) bytes += s.Bytes();
        for (const auto& m : cache_)
            for (const auto& [line, entry] : m) bytes += entry.states.Bytes();
        return bytes;
    }

    const Board& b_;
    int n_;
    Context& ctx_;
    int target_ = 0;
    std::array<Sweep, 4> sweeps_;
    std::array<std::vector<Frozen>, 4> tables_;
    std::array<std::map<int, Cached>, 4> cache_;
    Frozen empty_;  // the frontier before the first line
    std::array<std::array<std::unique_ptr<Programme<None>>, 2>, 4> asking_;
    std::array<std::vector<int>, 4> lines_;   // per sweep, each cell's line
    std::vector<std::array<int, 4>> around_;  // each cell's neighbours, -1 where a wall or the edge is
    std::array<std::vector<int>, 4> before_;  // per sweep: the prefix's cells before each line
    std::vector<uint8_t> taken_, seen_;
    std::vector<int> stack_;
    Constraints asked_;
    std::vector<Frozen> captured_;
    std::vector<int> hint_;  // the moves on from the last question's head, as far as known
};

PathWalk::PathWalk(const Board& board, Context& ctx) : impl_(std::make_unique<Impl>(board, ctx)) {}
PathWalk::~PathWalk() = default;
void PathWalk::SetTarget(int target) { impl_->SetTarget(target); }
void PathWalk::Adopt(int kind, std::vector<Frozen> tables) { impl_->Adopt(kind, std::move(tables)); }
int PathWalk::FirstStart() { return impl_->FirstStart(); }
std::vector<int> PathWalk::From(int start) { return impl_->From(start); }

}  // namespace solver::frontier
