#include "puzzle/grader.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace solver {
namespace {

enum : uint8_t { kOpen = 0, kUsed = 1, kClosed = 2 };

using How = GradeStep::How;

// The board as a graph: one edge per pair of neighbouring dots with no wall between.
struct Graph {
    int n = 0;
    std::vector<int> ea, eb;      // the edge's dots, ea < eb
    std::vector<int> incident;    // per cell 4 slots: edges, -1 past the last
    std::vector<int> degree;      // edges per cell
    std::vector<uint8_t> colour;  // (row + column) % 2
    int colourCount[2] = {0, 0};
    std::vector<int> ofColour[2], all;  // the dots of each colour, and every dot, in cell order

    explicit Graph(const Board& board) {
        n = board.Cells();
        incident.assign(size_t(n) * 4, -1);
        degree.assign(size_t(n), 0);
        colour.assign(size_t(n), 0);
        for (int c = 0; c < n; ++c) {
            colour[size_t(c)] = uint8_t((c / board.width + c % board.width) % 2);
            ++colourCount[colour[size_t(c)]];
            ofColour[colour[size_t(c)]].push_back(c);
            all.push_back(c);
            for (int side : {1, 2}) {  // right, then below: each edge once, from its lower cell
                const int d = board.Neighbor(c, side);
                if (d < 0) continue;
                const int e = int(ea.size());
                ea.push_back(c);
                eb.push_back(d);
                incident[size_t(c) * 4 + size_t(degree[size_t(c)]++)] = e;
                incident[size_t(d) * 4 + size_t(degree[size_t(d)]++)] = e;
            }
        }
    }
    int Edges() const { return int(ea.size()); }
    int Other(int e, int c) const { return ea[size_t(e)] == c ? eb[size_t(e)] : ea[size_t(e)]; }
    int EdgeBetween(int a, int b) const {
        for (int k = 0; k < degree[size_t(a)]; ++k) {
            const int e = incident[size_t(a) * 4 + size_t(k)];
            if (Other(e, a) == b) return e;
        }
        return -1;
    }
};

// What is fixed: each edge open, used or closed, and per dot the used and still possible edges.
// The used edges form paths ("segments"); each end of a segment knows the other end and the length.
struct State {
    std::vector<uint8_t> edge;
    std::vector<uint8_t> used, avail;
    std::vector<int> partner, length;  // valid at segment ends (dots with fewer than two used edges)
    int ends = 0;                      // dots with at most one possible edge: they must be path ends
    int endsOfColour[2] = {0, 0};      // the same by colour
    int terminal[2] = {-1, -1};        // the first two of them
    int usedEdges = 0;
    int closedEdges = 0;
    int regionAt = -1;  // closedEdges when the region rule last ran through: until more close, it has
                        // nothing to add (it depends on the closed edges only, and used its bridges)
    bool bad = false;
};

// The deductions of one-deep trials that held, each a whole consistent state with nothing more to
// deduce; kept while the state they were made from grows inside them.
struct Known {
    static constexpr size_t kMostKept = 1024;  // past this, new ones are not kept (only speed is lost)
    std::vector<std::vector<uint8_t>> states;
    std::vector<int> with[2];      // per edge, the kept states that have it used, and closed
    std::vector<uint8_t> checked;  // the state they all lie inside (empty before the first check)
    std::vector<int> changed;
    int settled = -1;  // what that state had settled

    void Count(const std::vector<uint8_t>& f, int by) {
        for (size_t e = 0; e < f.size(); ++e)
            if (f[e] != kOpen) with[f[e] == kUsed ? 0 : 1][e] += by;
    }
    void Add(const std::vector<uint8_t>& edges) {
        if (with[0].empty()) {
            with[0].assign(edges.size(), 0);
            with[1].assign(edges.size(), 0);
        }
        states.push_back(edges);
        Count(edges, 1);
    }
    // Drops the kept states that s no longer lies inside. s only grows between calls, so only the
    // edges it settled since the last call need a look.
    void Keep(const State& s, int nowSettled) {
        if (nowSettled == settled) return;
        settled = nowSettled;
        const size_t m = s.edge.size();
        changed.clear();
        for (size_t e = 0; e < m; ++e)
            if (s.edge[e] != kOpen && (checked.size() != m || checked[e] == kOpen)) changed.push_back(int(e));
        checked = s.edge;
        if (changed.empty()) return;
        size_t kept = 0;
        for (size_t i = 0; i < states.size(); ++i) {
            const uint8_t* const f = states[i].data();
            bool inside = true;
            for (const int e : changed) inside &= f[e] == s.edge[size_t(e)];
            if (!inside) {
                Count(states[i], -1);
                continue;
            }
            if (kept != i) std::swap(states[kept], states[i]);
            ++kept;
        }
        states.resize(kept);
    }
    bool Holds(int e, bool asUsed) const { return !with[0].empty() && with[asUsed ? 0 : 1][size_t(e)] > 0; }
    // The states of `from` that have the edge as assumed.
    void Seed(const Known& from, int e, bool asUsed) {
        if (!from.Holds(e, asUsed)) return;
        const uint8_t want = asUsed ? kUsed : kClosed;
        for (const auto& f : from.states)
            if (f[size_t(e)] == want) Add(f);
    }
};

// What the main line of the solve records; trials record nothing.
struct Recorder {
    Grade* grade = nullptr;
    std::vector<GradeStep>* trace = nullptr;
    const Graph* graph = nullptr;
    void Note(int e, bool used, How how) {
        switch (how) {
            case How::Local: ++grade->localSettled; break;
            case How::Global: ++grade->globalSettled; break;
            case How::WhatIf: ++grade->whatIfSettled; break;
            case How::Nested: ++grade->nestedSettled; break;
            case How::Free: ++grade->freeChoices; break;
            case How::Beyond: ++grade->beyond; break;
        }
        if (trace) trace->push_back({graph->ea[size_t(e)], graph->eb[size_t(e)], used, how});
    }
};

// The most propagations one grading does; past it the board counts as unsolved by the tiers. Open
// 16 x 16 boards, the costliest that get a full solve, take about a third of it; the cost grows
// with the free choices of boards with many covering paths, not on boards with one.
constexpr int64_t kWorkBudget = 400000;
// Boards with more dots get the deduction tiers only (trials and the exact search hold a copy of
// the board per level, too much past this size).
constexpr int kMaxSearchedCells = 400;

class Grader {
public:
    explicit Grader(const Board& board) : g_(board) {}

    State Start() {
        State s;
        const size_t n = size_t(g_.n);
        s.edge.assign(size_t(g_.Edges()), kOpen);
        s.used.assign(n, 0);
        s.avail.resize(n);
        s.partner.resize(n);
        s.length.assign(n, 1);
        for (int c = 0; c < g_.n; ++c) {
            s.avail[size_t(c)] = uint8_t(g_.degree[size_t(c)]);
            s.partner[size_t(c)] = c;
            if (g_.degree[size_t(c)] <= 1) {
                if (s.ends < 2) s.terminal[s.ends] = c;
                ++s.ends;
                ++s.endsOfColour[g_.colour[size_t(c)]];
            }
            if (g_.degree[size_t(c)] == 0) s.bad = true;
        }
        if (s.ends > 2) s.bad = true;
        const int diff = g_.colourCount[0] - g_.colourCount[1];
        if (diff > 1 || diff < -1) s.bad = true;
        for (int c = 0; c < g_.n; ++c) Push(c);
        return s;
    }

    bool Solved(const State& s) const { return !s.bad && s.usedEdges == g_.n - 1; }

    // Deduces until nothing more follows: the local rules first, the whole-board rules (tier 1)
    // only when the local ones stall, and then the local ones again.
    void Propagate(State& s, int tier, Recorder* rec) {
        ++work_;
        for (;;) {
            Drain(s, rec);
            if (s.bad || Solved(s) || tier < 1) {
                queue_.clear();
                std::fill(queued_.begin(), queued_.end(), 0);
                return;
            }
            if (!Global(s, rec)) return;
            if (rec) ++rec->grade->globalMoments;
        }
    }

    void Use(State& s, int e, How how, Recorder* rec) {
        if (s.edge[size_t(e)] != kOpen) {
            if (s.edge[size_t(e)] != kUsed) s.bad = true;
            return;
        }
        if (rec) rec->Note(e, true, how);
        const int a = g_.ea[size_t(e)], b = g_.eb[size_t(e)];
        s.edge[size_t(e)] = kUsed;
        ++s.usedEdges;
        if (++s.used[size_t(a)] > 2 || ++s.used[size_t(b)] > 2) {
            s.bad = true;
            return;
        }
        const int pa = s.partner[size_t(a)], pb = s.partner[size_t(b)];
        if (pa == b) {  // a loop
            s.bad = true;
            return;
        }
        const int len = s.length[size_t(pa)] + s.length[size_t(pb)];
        s.partner[size_t(pa)] = pb;
        s.partner[size_t(pb)] = pa;
        s.length[size_t(pa)] = s.length[size_t(pb)] = len;
        // Both far ends can go no further, and dots are left over.
        if (len < g_.n && s.avail[size_t(pa)] == 1 && s.avail[size_t(pb)] == 1) s.bad = true;
        Push(a);
        Push(b);
    }

    void Close(State& s, int e, How how, Recorder* rec) {
        if (s.edge[size_t(e)] != kOpen) {
            if (s.edge[size_t(e)] != kClosed) s.bad = true;
            return;
        }
        if (rec) rec->Note(e, false, how);
        s.edge[size_t(e)] = kClosed;
        ++s.closedEdges;
        for (int x : {g_.ea[size_t(e)], g_.eb[size_t(e)]}) {
            const int left = --s.avail[size_t(x)];
            if (left == 0 && g_.n > 1) s.bad = true;
            if (left == 1) {
                if (s.ends < 2) s.terminal[s.ends] = x;
                ++s.endsOfColour[g_.colour[size_t(x)]];
                if (++s.ends > 2) s.bad = true;
                if (s.ends == 2)  // every other dot is now a middle dot
                    for (int c = 0; c < g_.n; ++c)
                        if (s.avail[size_t(c)] == 2) Push(c);
            }
            Push(x);
        }
    }

    // A trial: the edge assumed used (or closed); true when that leads to a contradiction with
    // deductions and, past depth 1, trials one level shallower inside it. A one-deep trial that
    // holds leaves its deductions in *known.
    bool Refutes(const State& s, int e, bool asUsed, int depth, Known* known) {
        State& t = Scratch(depth);
        t = s;
        if (asUsed)
            Use(t, e, How::Local, nullptr);
        else
            Close(t, e, How::Local, nullptr);
        Propagate(t, 1, nullptr);
        if (t.bad) return true;
        if (depth >= 2) {
            Known inner;
            if (known) inner.Seed(*known, e, asUsed);
            const size_t seeded = inner.states.size();
            bool refuted = false;
            while (!Solved(t)) {
                const bool settled = Sweep(t, depth - 1, nullptr, false, -1, &inner);
                if (t.bad) {
                    refuted = true;
                    break;
                }
                if (!settled) break;
            }
            // What the inner trials deduced holds for every trial from s that lies inside it.
            if (known)
                for (size_t i = seeded; i < inner.states.size() && known->states.size() < Known::kMostKept; ++i)
                    known->Add(inner.states[i]);
            if (refuted) return true;
        } else if (known) {
            known->Add(t.edge);
        }
        return false;
    }

    // Tries the open edges, the most constrained first; a refuted assumption settles the opposite.
    // True when something was settled. With firstOnly the sweep ends at the first settlement.
    //
    // One-deep trials are skipped when their answer is already known: deductions are monotone, so
    // an assumption that lies inside the deductions of an earlier trial that held (made from a
    // state that s still lies inside) deduces nothing beyond them and holds too. A skipped trial
    // counts as tried and as the work it would have done, so the figures and the work budget are
    // the same as when every trial is made.
    //
    // `known` holds what is known of s: the sweep adds to it one deep; deeper, each trial starts
    // from the kept states that lie inside its assumption (they lie inside its deductions too).
    bool Sweep(State& s, int depth, Recorder* rec, bool firstOnly, int maxCandidates = -1, Known* known = nullptr) {
        Known local;
        if (depth == 1 && !known) known = &local;
        bool settled = false;
        for (const auto& [freedom, e] : Candidates(s, maxCandidates)) {
            (void)freedom;
            if (Spent()) break;
            if (s.edge[size_t(e)] != kOpen) continue;
            settled |= Try(s, e, depth, rec, known);
            if (s.bad || Solved(s) || (settled && firstOnly)) break;
        }
        return settled;
    }

    // A sweep's open edges, the most constrained first (freedom, edge), at most maxCandidates.
    std::vector<std::pair<int, int>> Candidates(const State& s, int maxCandidates) const {
        std::vector<std::pair<int, int>> order;
        for (int e = 0; e < g_.Edges(); ++e) {
            if (s.edge[size_t(e)] != kOpen) continue;
            const int a = g_.ea[size_t(e)], b = g_.eb[size_t(e)];
            const int freedom = s.avail[size_t(a)] - s.used[size_t(a)] + s.avail[size_t(b)] - s.used[size_t(b)];
            order.emplace_back(freedom, e);
        }
        std::sort(order.begin(), order.end());
        if (maxCandidates >= 0 && int(order.size()) > maxCandidates) order.resize(size_t(maxCandidates));
        return order;
    }

    // One edge of a sweep: assumed used, then closed; true when one was refuted and the opposite
    // settled.
    bool Try(State& s, int e, int depth, Recorder* rec, Known* known) {
        if (depth > 2) known = nullptr;
        if (known) known->Keep(s, Settled(s));
        for (const bool asUsed : {true, false}) {
            if (rec) ++(depth == 1 ? rec->grade->whatIfTrials : rec->grade->nestedTrials);
            if (depth == 1 && known->Holds(e, asUsed)) {
                ++work_;  // the propagation the trial would have made
                continue;
            }
            if (!Refutes(s, e, asUsed, depth, known)) continue;
            const How how = depth == 1 ? How::WhatIf : How::Nested;
            if (asUsed)
                Close(s, e, how, rec);
            else
                Use(s, e, how, rec);
            Propagate(s, 1, rec);
            return true;
        }
        return false;
    }

    // The exact search for a completion of a state (with propagation), depth first, used first.
    // It can stop and go on: a search run in parts visits the same states in the same order.
    struct Search {
        std::vector<State> stack;
        int spent = 0;    // branchings so far
        int budget = -1;  // at most this many, after which the answer is "unknown"; -1: no cap
    };
    enum class Found : uint8_t { Yes, No, Unknown, Paused };

    // Goes on with the search for at most maxStates states; a completion into *found.
    Found Complete(Search& q, std::vector<uint8_t>* found, int maxStates) {
        for (int states = 0; !q.stack.empty(); ++states) {
            if (states >= maxStates) return Found::Paused;
            if (Spent()) return Found::Unknown;
            State t = std::move(q.stack.back());
            q.stack.pop_back();
            for (int c = 0; c < g_.n; ++c) Push(c);
            Propagate(t, 1, nullptr);
            if (t.bad) continue;
            if (Solved(t)) {
                if (found) *found = CompleteEdges(t);
                return Found::Yes;
            }
            if (q.budget >= 0 && ++q.spent > q.budget) return Found::Unknown;
            const int e = BranchEdge(t);
            State closed = t;
            Close(closed, e, How::Local, nullptr);
            Use(t, e, How::Local, nullptr);
            q.stack.push_back(std::move(closed));  // tried second
            q.stack.push_back(std::move(t));
        }
        return Found::No;
    }

    const Graph& G() const { return g_; }
    // The whole grading's work, in propagations, against its budget.
    bool Spent() const { return work_ > kWorkBudget; }

private:
    void Push(int c) {
        if (queued_.empty()) queued_.assign(size_t(g_.n), 0);
        if (queued_[size_t(c)]) return;
        queued_[size_t(c)] = 1;
        queue_.push_back(c);
    }

    // The local rules, dot by dot from the queue.
    void Drain(State& s, Recorder* rec) {
        while (!queue_.empty() && !s.bad) {
            const int c = queue_.back();
            queue_.pop_back();
            queued_[size_t(c)] = 0;
            const int used = s.used[size_t(c)], avail = s.avail[size_t(c)];
            if (used == 2 && avail > 2) {
                ForOpen(s, c, [&](int e) { Close(s, e, How::Local, rec); });
            } else if (avail == 1 && used == 0) {
                ForOpen(s, c, [&](int e) { Use(s, e, How::Local, rec); });
            } else if (s.ends == 2 && avail == 2 && used < 2) {
                ForOpen(s, c, [&](int e) { Use(s, e, How::Local, rec); });
            }
            if (s.bad) break;
            if (used == 1 && avail == 1) {  // an end: its segment's far end must not be one too
                const int far = s.partner[size_t(c)];
                if (s.length[size_t(c)] < g_.n && far != c && s.used[size_t(far)] <= 1 && s.avail[size_t(far)] == 1)
                    s.bad = true;
            }
        }
        if (s.bad) {
            for (int c : queue_) queued_[size_t(c)] = 0;
            queue_.clear();
        }
    }

    template <class F>
    void ForOpen(const State& s, int c, F f) {
        int open[4], k = 0;
        for (int i = 0; i < g_.degree[size_t(c)]; ++i) {
            const int e = g_.incident[size_t(c) * 4 + size_t(i)];
            if (s.edge[size_t(e)] == kOpen) open[k++] = e;
        }
        for (int i = 0; i < k; ++i) f(open[i]);
    }

    // The whole-board rules; true when one of them settled something.
    bool Global(State& s, Recorder* rec) {
        const int before = Settled(s);
        // No loop, and no joining of two known ends while dots are left over.
        for (int e = LoopRuleMayClose(s) ? 0 : g_.Edges(); e < g_.Edges() && !s.bad; ++e) {
            if (s.edge[size_t(e)] != kOpen) continue;
            const int a = g_.ea[size_t(e)], b = g_.eb[size_t(e)];
            if (s.used[size_t(a)] >= 2 || s.used[size_t(b)] >= 2) continue;
            const int ta = s.partner[size_t(a)], tb = s.partner[size_t(b)];
            const bool loop = ta == b;
            const bool shortEnds = s.length[size_t(a)] + s.length[size_t(b)] < g_.n && s.avail[size_t(ta)] == 1 &&
                                   s.avail[size_t(tb)] == 1;
            if (loop || shortEnds) Close(s, e, How::Global, rec);
        }
        if (s.bad) return true;
        if (Settled(s) != before) return true;
        Parity(s, rec);
        if (s.bad || Settled(s) != before) return true;
        Region(s, rec);
        return s.bad || Settled(s) != before;
    }

    static int Settled(const State& s) { return s.usedEdges + s.closedEdges; }

    // Whether the loop rule has an edge to close: only an open edge between the two ends of one
    // segment, or between the far ends of the two segments that start at the known ends, can be
    // one. The rule's scan closes nothing when none is.
    bool LoopRuleMayClose(const State& s) const {
        auto open = [&](int a, int b) {
            const int e = g_.EdgeBetween(a, b);
            return e >= 0 && s.edge[size_t(e)] == kOpen;
        };
        if (s.ends >= 2 && s.terminal[0] >= 0 && s.terminal[1] >= 0) {
            const int a = s.partner[size_t(s.terminal[0])], b = s.partner[size_t(s.terminal[1])];
            if (s.used[size_t(a)] < 2 && s.used[size_t(b)] < 2 && open(a, b)) return true;
        }
        const uint8_t* const used = s.used.data();
        for (int c = 0; c < g_.n; ++c) {
            if (used[c] != 1) continue;
            const int d = s.partner[size_t(c)];
            if (d > c && open(c, d)) return true;
        }
        return false;
    }

    // A path alternates colours: with one colour more, both ends have that colour; with equal
    // counts the ends differ. A dot that cannot be an end needs two edges.
    void Parity(State& s, Recorder* rec) {
        const int diff = g_.colourCount[0] - g_.colourCount[1];
        bool endColour[2] = {diff >= 0, diff <= 0};
        const int knownEnds[2] = {s.endsOfColour[0], s.endsOfColour[1]};
        for (int k = 0; k < 2; ++k)
            if (knownEnds[k] && !endColour[k]) {
                s.bad = true;
                return;
            }
        if (diff == 0) {
            if (knownEnds[0] > 1 || knownEnds[1] > 1) {
                s.bad = true;
                return;
            }
            if (knownEnds[0]) endColour[0] = false;  // the one end of that colour is known
            if (knownEnds[1]) endColour[1] = false;
        }
        if (endColour[0] && endColour[1]) return;
        // The middle dots in cell order: one colour's list, or every dot when both colours are.
        const std::vector<int>& middles = endColour[0] ? g_.ofColour[1] : endColour[1] ? g_.ofColour[0] : g_.all;
        for (const int c : middles) {
            if (s.bad) break;
            if (s.avail[size_t(c)] == 2 && s.used[size_t(c)] < 2)
                ForOpen(s, c, [&](int e) { Use(s, e, How::Global, rec); });
        }
    }

    // The dots must stay one region over the edges still possible, and a bridge must be used.
    // Bridges by the depth-first low-link walk from dot 0, on arrays kept between calls.
    void Region(State& s, Recorder* rec) {
        if (s.regionAt == s.closedEdges) return;
        const int n = g_.n;
        if (int(disc_.size()) != n) {
            disc_.assign(size_t(n), -1);
            low_.assign(size_t(n), 0);
            frames_.resize(size_t(n));
        }
        int* const disc = disc_.data();
        int* const low = low_.data();
        Frame* const stack = frames_.data();
        const int* const incident = g_.incident.data();
        const int* const degree = g_.degree.data();
        const uint8_t* const edge = s.edge.data();
        std::fill(disc, disc + n, -1);
        bridges_.clear();
        int time = 0, top = 0;
        disc[0] = low[0] = time++;
        stack[top++] = {0, -1, 0};
        while (top > 0) {
            Frame& f = stack[top - 1];
            if (f.next < degree[f.cell]) {
                const int e = incident[f.cell * 4 + f.next++];
                if (e == f.parentEdge || edge[e] == kClosed) continue;
                const int d = g_.Other(e, f.cell);
                if (disc[d] < 0) {
                    disc[d] = low[d] = time++;
                    stack[top++] = {d, e, 0};
                } else if (disc[d] < low[f.cell]) {
                    low[f.cell] = disc[d];
                }
                continue;
            }
            const Frame done = f;
            if (--top > 0) {
                const int parent = stack[top - 1].cell;
                if (low[done.cell] < low[parent]) low[parent] = low[done.cell];
                if (low[done.cell] > disc[parent] && edge[done.parentEdge] == kOpen)
                    bridges_.push_back(done.parentEdge);
            }
        }
        if (time < n) {
            s.bad = true;
            return;
        }
        std::sort(bridges_.begin(), bridges_.end());
        for (int e : bridges_) {
            if (s.bad) return;
            Use(s, e, How::Global, rec);
        }
        if (!s.bad) s.regionAt = s.closedEdges;
    }

    // The edge to branch on in the exact search: the most constrained open edge.
    int BranchEdge(const State& s) const {
        int best = -1, bestKey = 1 << 30;
        for (int e = 0; e < g_.Edges(); ++e) {
            if (s.edge[size_t(e)] != kOpen) continue;
            const int a = g_.ea[size_t(e)], b = g_.eb[size_t(e)];
            const int key = s.avail[size_t(a)] - s.used[size_t(a)] + s.avail[size_t(b)] - s.used[size_t(b)];
            if (key < bestKey) {
                bestKey = key;
                best = e;
            }
        }
        return best;
    }

    // A solved state's edges with the remaining open ones closed.
    static std::vector<uint8_t> CompleteEdges(const State& t) {
        std::vector<uint8_t> out = t.edge;
        for (uint8_t& v : out)
            if (v == kOpen) v = kClosed;
        return out;
    }

    struct Frame {
        int cell, parentEdge, next;
    };

    // The trial state of each depth, kept so trials do not allocate.
    State& Scratch(int depth) { return scratch_.at(size_t(depth)); }

    Graph g_;
    int64_t work_ = 0;
    std::vector<State> scratch_ = std::vector<State>(3);  // trials go two deep
    std::vector<int> queue_;
    std::vector<uint8_t> queued_;
    std::vector<int> disc_, low_, bridges_;
    std::vector<Frame> frames_;
};

// The cap on the exact search when a choice is tested for being free; past it the choice counts
// as not free (the answer stays the same on every platform: it counts branchings, not time).
constexpr int kFreeCheckBudget = 4096;
// States the exact search visits in one turn of a graded solve (a few milliseconds at most).
constexpr int kSearchStatesPerTurn = 256;
// Outer assumptions a nested sweep tries, the most constrained first.
constexpr int kNestedCandidates = 24;

// The work within a grade, 0 to 999: a raw figure pressed into that range as 999 * raw / (raw + k),
// so that it rises with every step of work and never saturates.
int Work(const Grade& r) {
    int64_t raw = 0, k = 100;
    const int64_t rules = r.localSettled + r.globalSettled;
    switch (r.grade) {
        case kGradeWalkable: raw = r.cells; break;
        case kGradeDeduction: raw = 10 * int64_t(r.globalMoments) + (rules ? 200 * r.globalSettled / rules : 0); break;
        case kGradeWhatIf:
            raw = 20 * int64_t(r.whatIfSettled) + r.whatIfTrials / 8 + 2 * int64_t(r.globalMoments);
            k = 300;
            break;
        default:
            raw = 50 * int64_t(r.nestedSettled) + 100 * int64_t(r.beyond) + r.nestedTrials / 16 +
                  10 * int64_t(r.whatIfSettled);
            k = 500;
            break;
    }
    raw = std::max<int64_t>(raw, 0);
    return int(999 * raw / (raw + k));
}

}  // namespace

struct GradeRun::Impl {
    Grade result;
    std::vector<GradeStep>* trace;
    Grader grader;
    Recorder rec;
    State s;
    Known known;                   // deductions of one-deep trials from s that held
    std::vector<uint8_t> witness;  // a covering path that agrees with s, once one was needed
    bool haveWitness = false;
    Grader::Search search;  // the exact search under way, for the witness or a free choice
    bool searching = false;
    int freeEdge = 0;  // the edge tested for a free choice
    bool freeWitnessUses = false;
    enum class Phase : uint8_t { Sweep, Witness, Free, Nested };
    Phase phase = Phase::Sweep;
    std::vector<std::pair<int, int>> nested;  // the nested sweep under way: its edges, the next one
    size_t nextNested = 0;
    int nestedEdge = 0;  // the edge it was made for, fixed from the witness when nothing settles
    bool nestedWitnessUses = false;
    int tier = kGradeWalkable;
    bool done = false;

    // A board of no size gets a grader of nothing.
    static Board Usable(const Board& board) { return board.width < 1 || board.height < 1 ? Board::Open(0, 0) : board; }

    Impl(const Board& board, std::vector<GradeStep>* steps) : trace(steps), grader(Usable(board)) {
        if (trace) trace->clear();
        result.cells = board.Cells();
        if (board.width < 1 || board.height < 1) {
            done = true;
            return;
        }
        const Graph& g = grader.G();
        result.edges = g.Edges();
        if (g.n == 1) {
            result.grade = kGradeWalkable;
            result.score = Work(result);
            done = true;
            return;
        }
        rec = {&result, trace, &g};
        s = grader.Start();
        grader.Propagate(s, 1, &rec);
        if (result.globalSettled) tier = kGradeDeduction;
        if (s.bad || grader.Solved(s)) Finish();
    }

    void NoPath() {
        Grade none;
        none.cells = result.cells;
        none.edges = result.edges;
        if (trace) trace->clear();
        result = none;
        done = true;
    }

    void Finish() {
        if (s.bad) return NoPath();
        if (result.globalSettled && tier < kGradeDeduction) tier = kGradeDeduction;
        result.grade = tier;
        result.score = tier * 1000 + Work(result);
        done = true;
    }

    // Unsolved by the tiers within their budget: every open edge counts as beyond them.
    void Unfinished() {
        result.unfinished = true;
        for (uint8_t v : s.edge) result.beyond += v == kOpen;
        result.grade = kGradeNested;
        result.score = kGradeNested * 1000 + Work(result);
        done = true;
    }

    // One turn of the solve: the one-deep trials, a free choice, a nested trial or an edge fixed
    // beyond the tiers, whichever comes first.
    void Step() {
        const Graph& g = grader.G();
        if (g.n > kMaxSearchedCells || grader.Spent()) return Unfinished();
        Turn();
        if (!done && (s.bad || grader.Solved(s))) Finish();
    }

    // The turns of one round: the one-deep sweep; once that stalls, a witness path (once), then
    // the free-choice test of the first open edge, then the nested sweep an edge a turn.
    void Turn() {
        switch (phase) {
            case Phase::Sweep:
                if (grader.Sweep(s, 1, &rec, false, -1, &known)) {
                    ++result.whatIfMoments;
                    tier = std::max(tier, kGradeWhatIf);
                } else {
                    phase = haveWitness ? Phase::Free : Phase::Witness;
                }
                return;
            case Phase::Witness: {
                if (!searching) {
                    search = {{s}, 0, -1};
                    searching = true;
                }
                const Grader::Found found = grader.Complete(search, &witness, kSearchStatesPerTurn);
                if (found == Grader::Found::Paused) return;
                searching = false;
                if (found == Grader::Found::No) return NoPath();
                if (found == Grader::Found::Unknown) return;  // spent: the next turn ends the solve
                haveWitness = true;
                phase = Phase::Free;
                return;
            }
            case Phase::Free: return FreeTurn();
            case Phase::Nested: return NestedTurn();
        }
    }

    void FreeTurn() {
        if (!searching) {
            int e = 0;
            while (s.edge[size_t(e)] != kOpen) ++e;
            freeEdge = e;
            freeWitnessUses = witness[size_t(e)] == kUsed;
            // Free when the other choice completes too.
            State other = s;
            if (freeWitnessUses)
                grader.Close(other, e, How::Local, nullptr);
            else
                grader.Use(other, e, How::Local, nullptr);
            if (!other.bad) {
                search = {{std::move(other)}, 0, kFreeCheckBudget};
                searching = true;
            }
        }
        if (searching) {
            std::vector<uint8_t> otherPath;
            const Grader::Found found = grader.Complete(search, &otherPath, kSearchStatesPerTurn);
            if (found == Grader::Found::Paused) return;
            searching = false;
            if (found == Grader::Found::Yes) {
                if (!freeWitnessUses) witness = std::move(otherPath);
                grader.Use(s, freeEdge, How::Free, &rec);
                grader.Propagate(s, 1, &rec);
                phase = Phase::Sweep;
                return;
            }
        }
        const int e = freeEdge;
        const bool witnessUses = freeWitnessUses;
        // The nested trials, an edge a turn (each is a sweep of one-deep trials).
        nested = grader.Candidates(s, kNestedCandidates);
        nextNested = 0;
        nestedEdge = e;
        nestedWitnessUses = witnessUses;
        phase = Phase::Nested;
    }

    // One edge of the pending nested sweep; the sweep ends at the first settlement, and when
    // nothing settles the edge it was made for is fixed from the witness.
    void NestedTurn() {
        while (nextNested < nested.size()) {
            if (grader.Spent()) break;
            const int e = nested[nextNested++].second;
            if (s.edge[size_t(e)] != kOpen) continue;
            if (grader.Try(s, e, 2, &rec, &known)) {
                nested.clear();
                phase = Phase::Sweep;
                ++result.nestedMoments;
                tier = kGradeNested;
                return;
            }
            if (s.bad || grader.Solved(s)) break;
            if (nextNested < nested.size()) return;  // the next edge in the next turn
        }
        nested.clear();
        phase = Phase::Sweep;
        if (s.bad || grader.Solved(s) || grader.Spent()) return;
        const int e = nestedEdge;
        if (nestedWitnessUses)
            grader.Use(s, e, How::Beyond, &rec);
        else
            grader.Close(s, e, How::Beyond, &rec);
        grader.Propagate(s, 1, &rec);
        tier = kGradeNested;
    }
};

GradeRun::GradeRun(const Board& board, std::vector<GradeStep>* trace) : impl_(std::make_unique<Impl>(board, trace)) {}
GradeRun::~GradeRun() = default;
GradeRun::GradeRun(GradeRun&&) noexcept = default;
GradeRun& GradeRun::operator=(GradeRun&&) noexcept = default;

bool GradeRun::Step() {
    if (!impl_->done) impl_->Step();
    return impl_->done;
}
bool GradeRun::Done() const { return impl_->done; }
const Grade& GradeRun::Result() const { return impl_->result; }

Grade GradeBoard(const Board& board) { return GradeBoard(board, nullptr); }

Grade GradeBoard(const Board& board, std::vector<GradeStep>* trace) {
    GradeRun run(board, trace);
    while (!run.Step()) {}
    return run.Result();
}

const char* GradeName(int grade) {
    switch (grade) {
        case kGradeWalkable: return "walkable";
        case kGradeDeduction: return "deduction";
        case kGradeWhatIf: return "one what-if";
        case kGradeNested: return "nested";
        default: return "no path";
    }
}

const char* GradeWord(int grade) {
    switch (grade) {
        case kGradeWalkable: return "Warm-up";
        case kGradeDeduction: return "Thinking";
        case kGradeWhatIf: return "Tricky";
        case kGradeNested: return "Fiendish";
        default: return "None";
    }
}

}  // namespace solver
