#pragma once
// The counting programme: a board seen in one sweep order, what one run is asked (cells taken out,
// a cell that must be an end, a turn limit), and the programme that steps the state tables cell by
// cell, sharing big steps out among the workers and following recorded edges along steady lines.
// Its runs count the paths (wide counts) and answer the kept-path walk's questions (turns only).
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/frontier_count_spill.h"
#include "puzzle/frontier_tables.h"
#include "puzzle/solver.h"
#include "puzzle/worker_pool.h"

namespace solver::frontier {

// The sweep for counting: along the shorter side, from the far end (rows from the bottom, or
// columns from the right), so that its stored states serve the kept-path walk, whose path
// starts near the top left: they serve as the walk's side away from the head until the path
// comes that way. A square board with walls is swept by rows. An open one is swept by columns:
// its kept path runs down the first column, all in the sweep's last line. A caller may ask for
// another.
int CountSweep(const Board& b, const FrontierOptions& options);

// ---- the programme ----

// A view of the board in one sweep order: virtual cell (i, j) of a grid `w` wide and `h` lines
// high is board cell real[i * w + j]. Sweeps: 0 rows from the top, 1 rows from the bottom
// (a half turn), 2 columns from the left, 3 columns from the right (the two transposes).
// Sweeps 0 and 1 (and 2 and 3) see the same line boundaries from both sides.
struct Sweep {
    int kind = 0;
    int w = 0, h = 0;
    bool transposed = false;
    std::vector<int> real;             // virtual cell -> board cell
    std::vector<int> virt;             // board cell -> virtual cell
    std::vector<uint8_t> down, right;  // open edges to the virtual cell below / to the right
};

Sweep MakeSweep(const Board& b, int kind);

enum CellKind : uint8_t { kNormal = 0, kBlocked = 1, kEnd = 2 };
enum Orient : int { kNone = 0, kVertical = 1, kHorizontal = 2 };

// What one run of the programme is asked: which cells are taken out, which cell must be an end
// of the path (and along which orientation the path arrives there from outside), and the most
// turns worth keeping.
struct Constraints {
    std::vector<uint8_t> kind;  // per virtual cell; empty: all normal
    int endCell = -1;           // virtual cell that must be an end, or -1
    int endOrient = kNone;      // orientation of the step into endCell, in virtual terms
    int maxTurns = kMaxTurns;
};

template <class C>
struct Outcome {
    C count{};
    MinCount<C> atMin{};
    int minTurns = kUnreachable;
    bool overflow = false;    // a count outgrew C
    uint16_t first = kNoEnd;  // the first end among the ways with the fewest turns
};

// A programme's recorded steady lines (see Programme), free of the count type so that a run in
// wider counts can take them over.
//
// What a cell asks of the states, up to the colours: a line of the other colour, whose
// balance is the opposite, keeps and drops the same states.
struct CellSig {
    uint8_t kind = kNormal;
    bool canDown = false, canRight = false;
    int maxSingles = 2, endOrient = kNone, balance = 0;
    uint64_t blackPlugs = 0;
    bool operator==(const CellSig&) const = default;
};
// A cell's edges, shard by shard and destination by destination. An edge names the state it comes
// from by its place in its shard (`placeBits`) and its shard, then says whether the step turns,
// whether it places a path end and whether it is its destination's last; the edges are packed
// in as many bits as that takes, each shard's from a whole word on.
struct CellEdges {
    Unfilled<uint64_t> words;
    std::vector<size_t> edgeStart;  // per shard, and the end
    std::vector<size_t> wordStart;  // per shard, and the end
    std::vector<uint32_t> sizes;    // destinations per shard
    int placeBits = 0, sourceBits = 0;
    int Bits() const { return sourceBits + 3; }
    uint32_t AddsTurn() const { return 1u << sourceBits; }
    uint32_t PlacesEnd() const { return 2u << sourceBits; }
    uint32_t LastEdge() const { return 4u << sourceBits; }
    // The shard's k-th edge, read 8 bytes at a time: a word after the last shard's keeps that read inside.
    uint32_t At(size_t s, size_t k) const { return EdgeAt(words.data() + wordStart[s], k * Bits(), Bits()); }
    static uint32_t EdgeAt(const uint64_t* words, size_t bit, int bits) {
        uint64_t x;
        std::memcpy(&x, reinterpret_cast<const unsigned char*>(words) + (bit >> 3), sizeof x);
        return static_cast<uint32_t>((x >> (bit & 7)) & ((uint64_t{1} << bits) - 1));
    }
    // Packs a shard's edges into its words.
    void Put(size_t s, const uint32_t* edges, size_t n) {
        uint64_t* out = words.data() + wordStart[s];
        const int bits = Bits();
        uint64_t word = 0;
        int used = 0;
        for (size_t k = 0; k < n; ++k) {
            word |= uint64_t{edges[k]} << used;
            used += bits;
            if (used >= 64) {
                *out++ = word;
                used -= 64;
                word = used ? uint64_t{edges[k]} >> (bits - used) : 0;
            }
        }
        if (used) *out = word;
    }
    size_t Bytes() const {
        return words.capacity() * 8 + (edgeStart.capacity() + wordStart.capacity()) * 8 + sizes.capacity() * 4;
    }
};
struct LineGraph {
    std::vector<CellSig> sig;
    std::vector<CellEdges> cells;
    Keys startKeys;               // the states the line starts from, in their order
    std::vector<size_t> startAt;  // per shard, and the end
    size_t Bytes() const {
        size_t n = startKeys.Bytes() + startAt.capacity() * 8;
        for (const auto& c : cells) n += c.Bytes();
        return n;
    }
};

// Where a run stands in its lines and what it has recorded of them; free of counts, so that a
// run in wider counts takes it over as it is.
struct LinePlace {
    std::vector<LineGraph> graphs;
    std::vector<size_t> lineStart;  // states at the start of each line
    size_t lineSteps = 0;           // states stepped in the line so far
    int firstLine = 0;
    int graphLine = -1;      // the first recorded line
    int planned = 0;         // the lines of the cycle being recorded
    int period = 0;          // the lines of the recorded cycle; 0 until it is closed
    bool unindexed = false;  // the tables hold entries by place, without their slots
};

// Where a counting run stopped when a count outgrew C: the states before the cell whose step
// overflowed, what the run had found before it, and its steady lines, so that a run in wider
// counts can go on from that cell.
template <class C>
struct Halt {
    int cell = -1;  // -1: the run did not stop
    int mode = 0;
    Layer<C> states;
    Outcome<C> out;
    LinePlace lines;
};

// Below this many states a step runs on one thread: handing out the work costs more.
constexpr size_t kParallelStates = 4096;

// The same halt in wider counts, shard by shard on `slots` workers of `pool` where given. Frees
// the narrow states as it goes.
template <class To, class From>
Halt<To> Widen(Halt<From>&& h, WorkerPool* pool = nullptr, int slots = 1) {
    Halt<To> to;
    to.cell = h.cell;
    to.mode = h.mode;
    const bool shared = pool && slots > 1 && h.states.shards.size() > 1 && h.states.Size() >= kParallelStates;
    to.states.WidenFrom(std::move(h.states), [&](size_t shards, auto&& job) {
        if (!shared) {
            for (size_t s = 0; s < shards; ++s) job(s);
            return;
        }
        pool->ForEachSlot(slots, [&](int t) {
            for (size_t s = size_t(t); s < shards; s += size_t(slots)) job(s);
        });
    });
    to.out.count = Widen<To>(h.out.count);
    to.out.atMin = Widen<MinCount<To>>(h.out.atMin);
    to.out.minTurns = h.out.minTurns;
    to.out.first = h.out.first;
    to.lines = std::move(h.lines);
    return to;
}

// Shared by every run of one solve: the memory limit and what is held outside the running
// programme, the workers, and the figures.
struct Context {
    FrontierOptions options;
    FrontierStats* stats = nullptr;
    std::unique_ptr<WorkerPool> own;  // a pool of the solve's own, when the caller gave none
    WorkerPool* pool = nullptr;
    int slots = 1;           // how many parts a big step is shared out in
    size_t held = 0;         // bytes of stored tables
    Spill* spill = nullptr;  // where a count's stored tables go once it holds half the limit

    void Check(size_t running) const {
        // Summed in 64 bits: on a 32-bit target the sum may pass what a size_t holds.
        const uint64_t total = uint64_t{held} + running;
        if (stats) stats->peakBytes = size_t(std::min<uint64_t>(std::max<uint64_t>(stats->peakBytes, total), SIZE_MAX));
        if (total > options.maxMemory)
            throw MemoryLimit("the solver needs more than the memory limit of " +
                              std::to_string(options.maxMemory >> 20) + " MiB (" + std::to_string(total >> 20) +
                              " MiB held at that step)");
    }
};

// Below this many states a step's table fits a core's nearest caches.
constexpr size_t kSmallStates = 1024;

// Each file that runs the programme has its own copy, so that the compiler may fold the steps
// into the runs that are their only callers.
namespace {

template <class C>
class Programme {
public:
    // `big`: tables large enough to be worth sharing out among the workers.
    Programme(const Sweep& sweep, Context& ctx, bool big = true) : g_(sweep), ctx_(ctx) {
        // Frontiers of up to 9 cells hold a few thousand states at most: one table serves best.
        if (sweep.w <= 9) big = false;
        threads_ = big && ctx.pool ? ctx.slots : 1;
        // Big tables are split into shards small enough for a core's cache: a step first deals its
        // new states out to the shards in order, then adds each shard's states into its own table.
        // A step is as slow as its slowest worker: every worker gets as many shards, at least 64 in
        // all. From a 14-cell frontier on a line holds millions of states: 16 shards a worker keep
        // each shard's table within a core's own cache.
        const int perWorker = sweep.w >= 14 ? 16 : 4;
        const int shards = big ? threads_ * std::max(perWorker, (64 + threads_ - 1) / threads_) : 1;
        cur_.Init(size_t(shards));
        next_.Init(size_t(shards));
        localBits_ = kSourceBits - std::bit_width(unsigned(shards - 1));
    }

    struct Job {
        const Constraints* c = nullptr;
        int firstLine = 0;                     // the lines before it are given by `start`
        const Frozen* start = nullptr;         // null: the empty frontier at line 0
        int stopLine = -1;                     // hand back the states after the lines before it; -1: all
        std::vector<Frozen>* store = nullptr;  // the states at every line boundary (plain runs)
        // The states at the boundaries after firstLine up to captureTo, into capture[boundary].
        std::vector<Frozen>* capture = nullptr;
        int captureTo = -1;
        // For each place of the last line run, the fewest turns the lines beyond need with the
        // plugs laid so far: states that cannot stay within the turn limit with any are dropped.
        const std::vector<Fewest>* leading = nullptr;
        // Keep the states after every cell and where each came from, for TraceBack.
        bool trace = false;
        // Counting runs: on overflow, stop before the step and hand the run over into *halt.
        Halt<C>* halt = nullptr;
        // Go on from where a run in narrower counts stopped (the same job otherwise).
        Halt<C>* from = nullptr;
        // Where the stored tables go once the run holds more than half the memory limit.
        Spill* spill = nullptr;
    };

    // Runs the programme; with a stop line the outcome is empty and States() holds the frontier
    // states after the line before the stop line.
    Outcome<C> Run(const Job& sp) {
        if (ctx_.stats) ++ctx_.stats->programmes;
        const Constraints& c = *sp.c;
        const int w = g_.w, n = w * g_.h;
        const int stop = sp.stopLine < 0 ? g_.h : sp.stopLine;
        auto kindOf = [&](int v) -> uint8_t { return c.kind.empty() ? uint8_t{kNormal} : c.kind[v]; };
        int last = -1;
        for (int v = n - 1; v >= 0 && last < 0; --v)
            if (kindOf(v) != kBlocked) last = v;
        Outcome<C> out;
        cur_.Clear();
        if (last < 0) return out;

        // The colour balance (black less white, twice) of the cells after each cell that are to be
        // visited; a cell is black when its line and column add up to an odd number.
        std::vector<int>& balance = balance_;
        balance.assign(n + 1, 0);
        for (int i = g_.h - 1, v = n - 1; i >= sp.firstLine; --i)
            for (int j = w - 1; j >= 0; --j, --v)
                balance[v] = balance[v + 1] + (kindOf(v) == kBlocked ? 0 : ((i + j) & 1) ? 2 : -2);
        const int maxSinglesBefore = c.endCell >= sp.firstLine * w ? 1 : 2;
        bool over = false;
        if (sp.start) {
            // The given states stand after the last cell of the line before: a taken plug leads
            // down into the first line's cell below it.
            Cell boundary;
            boundary.balance = balance[sp.firstLine * w];
            boundary.blackPlugs = (sp.firstLine - 1) & 1 ? kEvenPlugs << 2 : kEvenPlugs;
            uint64_t takenOut = 0;  // the plugs into cells taken out: no piece may come down there
            for (int j = 0; j < w; ++j)
                if (kindOf(sp.firstLine * w + j) == kBlocked) takenOut |= 1ull << (2 * j);
            for (size_t i = 0; i < sp.start->keys.size(); ++i) {
                const uint64_t code = sp.start->keys[i];
                if (sp.start->turns[i] > c.maxTurns || Singles(code) > maxSinglesBefore) continue;
                if ((Occupied(code) & takenOut) || !CanBalance(boundary, code)) continue;
                cur_.Add(code, sp.start->turns[i], C{}, MinCount<C>{}, kNoEnd, over);
            }
        } else if (!sp.from) {
            cur_.Add(0, 0, One<C>(), One<MinCount<C>>(), kNoEnd, over);
        }
        if (sp.store && !sp.from) {
            sp.store->assign(g_.h + 1, Frozen{});
            Keep(cur_, (*sp.store)[sp.firstLine]);
        }

        const int end = std::min(stop * w, last + 1);
        stored_ = StoredBytes(sp.store);
        if (sp.trace) {
            trail_.resize(std::max(0, end - sp.firstLine * w) + 1);
            traceable_ = true;
            Mark(trail_[0]);
        }
        auto cellAt = [&](int v) {
            Cell cell;
            cell.i = v / w;
            cell.j = v % w;
            cell.kind = kindOf(v);
            cell.shift = cell.j == 0 ? 2 : 0;  // a new line: every plug moves one place on
            cell.isLast = v == last;
            cell.canDown = g_.down[v] && (cell.i + 1 >= g_.h || kindOf(v + w) != kBlocked);
            cell.canRight = g_.right[v] && kindOf(v + 1) != kBlocked;
            cell.maxSingles = (c.endCell > v) ? 1 : 2;
            cell.endOrient = c.endOrient;
            cell.maxTurns = c.maxTurns;
            cell.beyond = nullptr;
            cell.real = g_.real[v] < kNoEnd ? static_cast<uint16_t>(g_.real[v]) : kNoEnd;
            cell.balance = balance[v + 1];
            // After the cell, plug p leads into a black cell when p and the line have the same
            // parity, except the plug into the next cell of the line.
            cell.blackPlugs = cell.i & 1 ? kEvenPlugs << 2 : kEvenPlugs;
            cell.blackPlugs ^= 1ull << (2 * (cell.j + 1));
            if (sp.leading && cell.i == stop - 1) cell.beyond = &(*sp.leading)[cell.j];
            if (sp.trace) cell.real = kNoEnd;  // `first` names where each state came from instead
            return cell;
        };
        // What a whole line of cells asks, for telling lines that step alike; empty when the line
        // does not lie whole within the run or its states depend on more than their keys.
        auto lineSig = [&](int i) {
            std::vector<CellSig> sig;
            if (i < sp.firstLine || (i + 1) * w > end || sp.trace) return sig;
            for (int j = 0; j < w; ++j) {
                const Cell x = cellAt(i * w + j);
                if (x.isLast || x.beyond || x.maxTurns != kMaxTurns) return std::vector<CellSig>{};
                sig.push_back(SigOf(x));
            }
            return sig;
        };
        LeaveSteady();
        lines_.firstLine = sp.firstLine;
        lines_.lineStart.assign(g_.h, 0);
        lines_.lineSteps = 0;
        Mode mode = kHash;
        const int from = sp.from ? TakeOver(std::move(*sp.from), out, mode) : sp.firstLine * w;
        Outcome<C> before;
        for (int v = from; v < end; ++v) {
            const Cell cell = cellAt(v);
            if (cell.j == 0 && !(sp.from && v == from)) mode = PlanLine(cell.i, lineSig);
            lines_.lineSteps += cur_.Size();
            if (sp.halt) before = out;
            if (mode == kFollow) {
                Follow(cell, lines_.graphs[(cell.i - lines_.graphLine) % lines_.period].cells[cell.j], over);
            } else if (mode == kRecord) {
                if (!Step<true>(cell, out, &lines_.graphs[cell.i - lines_.graphLine].cells[cell.j])) {
                    DropSteady();
                    mode = kHash;
                }
            } else {
                Step<false>(cell, out, nullptr);
            }
            if (sp.halt && (over || out.overflow)) {
                Stop(v, mode, before, *sp.halt);
                out.overflow = true;
                return out;
            }
            if (cell.j == w - 1 && mode != kHash) EndSteadyLine(cell.i, mode);
            if (sp.trace) Mark(trail_[v - sp.firstLine * w + 1]);
            if (ctx_.stats) ctx_.stats->peakStates = std::max(ctx_.stats->peakStates, cur_.Size());
            if (cell.j == w - 1 || cur_.Size() >= kParallelStates)
                ctx_.Check(cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes());
            if (sp.store && cell.j == w - 1 && cell.i + 1 < g_.h) {
                Keep(cur_, (*sp.store)[cell.i + 1]);
                if (sp.spill && PastHalfTheLimit())
                    sp.spill->Put(cell.i + 1, (*sp.store)[cell.i + 1]);
                else
                    stored_ += (*sp.store)[cell.i + 1].Bytes();
            }
            if (sp.capture && cell.j == w - 1 && cell.i + 1 <= sp.captureTo) {
                if (sp.capture->size() <= size_t(cell.i + 1)) sp.capture->resize(cell.i + 2);
                Keep(cur_, (*sp.capture)[cell.i + 1]);
            }
        }
        LeaveSteady();
        out.overflow |= over;
        return out;
    }

    const Layer<C>& States() const { return cur_; }

    // Gives the run's tables back on an idle pool thread, if there is one: a big run's memory takes
    // a while to give back, and what comes next (the walk) need not wait for it.
    void FreeAside() {
        if (threads_ <= 1 || !ctx_.pool) return;
        struct Tables {
            Layer<C> cur, next;
            std::vector<std::vector<Bin>> bins;
            LinePlace lines;
        };
        auto t = std::make_shared<Tables>();
        t->cur = std::move(cur_);
        t->next = std::move(next_);
        t->bins = std::move(buffers_);
        t->lines = std::move(lines_);
        std::function<void()> task = [t]() mutable { t.reset(); };
        ctx_.pool->PostIfIdle(task);  // if not, they are given back here
    }

    // After a traced run: the state before each cell of the run and, last, `key`, one of the
    // states it ended with, along one way there with its fewest turns; empty if not traced.
    std::vector<uint64_t> TraceBack(uint64_t key) const {
        if (!traceable_ || trail_.empty()) return {};
        const Trail& end = trail_.back();
        size_t at = std::find(end.keys.begin(), end.keys.end(), key) - end.keys.begin();
        if (at == end.keys.size()) return {};
        std::vector<uint64_t> codes(trail_.size());
        for (size_t k = trail_.size(); k-- > 0;) {
            codes[k] = trail_[k].keys[at];
            if (k > 0) at = trail_[k].from[at];
        }
        return codes;
    }

private:
    struct Cell {
        int i = 0, j = 0;
        uint8_t kind = kNormal;
        int shift = 0;
        bool isLast = false, canDown = false, canRight = false;
        int maxSingles = 2, endOrient = kNone, maxTurns = kMaxTurns;
        const Fewest* beyond = nullptr;
        uint16_t real = kNoEnd;   // the board cell, if it can be named by a first end
        int balance = 0;          // twice the colour balance of the cells still to visit
        uint64_t blackPlugs = 0;  // the low bits of the plugs that lead into black cells
    };

    // ---- steady lines ----
    //
    // Away from the board's first and last lines an open stretch sees the same states at every
    // line, cell by cell (or every other line, where the colours of a line do not balance). The
    // first such lines record, for each state's successors, where they land; the lines after them
    // add counts along those edges by place instead of hashing each new state again. The tables'
    // shards keep the places: a state's shard follows from its key, and within a shard the
    // recorded order is kept.
    enum Mode { kHash, kRecord, kFollow };
    // An edge as a step deals it out: the source's shard and place in it, whether the step turns,
    // whether it places a path end. A cell's recorded edges take fewer bits (CellEdges).
    static constexpr uint32_t kAddsTurn = 1u << 29, kPlacesEnd = 1u << 30;
    static constexpr uint32_t kSourceBits = 29;
    static constexpr size_t kEdgePad = 16;  // read ahead past the last edge
    CellSig SigOf(const Cell& x) const {
        const uint64_t plugs = 2 * (g_.w + 1) >= 64 ? kLow : kLow & ((1ull << (2 * (g_.w + 1))) - 1);
        CellSig sig{x.kind, x.canDown, x.canRight, x.maxSingles, x.endOrient, x.balance, x.blackPlugs & plugs};
        if (!(sig.blackPlugs & 1)) {
            sig.blackPlugs ^= plugs;
            sig.balance = -sig.balance;
        }
        return sig;
    }
    struct Scratch {
        std::vector<uint32_t> at, count, edges;
    };
    // The grid is two-coloured and a path changes colour at every step, so each piece of path
    // that covers the cells still to visit, from a plug or a path end to another, covers as many
    // black as white cells, give or take one for the colours of its two ends. A state whose plugs
    // and unplaced path ends cannot make up the balance of those cells cannot be completed.
    __attribute__((always_inline)) static bool CanBalance(const Cell& x, uint64_t key) {
        const uint64_t taken = Occupied(key);
        const int d = x.balance - (2 * std::popcount(taken & x.blackPlugs) - std::popcount(taken));
        const int ends = 2 - Singles(key);  // path ends still to place
        return d <= ends && -d <= ends && ((d + ends) & 1) == 0;
    }
    // The counting runs ask this of every new state: the test for no limit must stay inline.
    __attribute__((always_inline)) static bool Promising(const Cell& x, uint64_t key, int turns) {
        if (!x.beyond) return true;
        return Within(x, key, turns);
    }
    static bool Within(const Cell& x, uint64_t key, int turns) {
        const int fewest = x.beyond->Of(Occupied(key));
        return fewest != kUnreachable && turns + fewest <= x.maxTurns;
    }
    // The transitions of one state at one cell: emit(key, turns added, whether a path end is
    // placed here) for each way on, finish(turns added, the same) when the path is complete here.
    template <class Emit, class Finish>
    __attribute__((always_inline)) static void Expand(uint64_t code, const Cell& x, Emit&& emit, Finish&& finish) {
        const int j = x.j;
        const uint64_t a = Plug(code, j), b = Plug(code, j + 1);
        const uint64_t rest = code & ~(0xFull << (2 * j));
        if (x.kind == kBlocked) {
            if (!a && !b) emit(code, 0);
            return;
        }
        if (x.kind == kEnd) {
            if (a && b) return;
            if (!a && !b) {
                if (Singles(rest) + 1 > 2) return;
                if (x.canDown) emit(rest | kSingle << (2 * j), x.endOrient == kHorizontal, true);
                if (x.canRight) emit(rest | kSingle << (2 * (j + 1)), x.endOrient == kVertical, true);
                return;
            }
            const uint64_t v = a | b;
            const int edge = a ? kHorizontal : kVertical;
            const int add = x.endOrient != kNone && x.endOrient != edge;
            if (v == kSingle) {
                if (x.isLast && rest == 0) finish(add);
            } else if (Singles(rest) + 1 <= 2) {
                emit(WithPlug(rest, PartnerOf(code, a ? j : j + 1), kSingle), add, true);
            }
            return;
        }
        if (!a && !b) {
            if (x.canDown && x.canRight) emit(rest | kOpen << (2 * j) | kClose << (2 * (j + 1)), 1);
            if (Singles(rest) + 1 <= x.maxSingles) {
                if (x.canDown) emit(rest | kSingle << (2 * j), 0, true);
                if (x.canRight) emit(rest | kSingle << (2 * (j + 1)), 0, true);
            }
        } else if (a && b) {
            if (a == kSingle && b == kSingle) {
                if (x.isLast && rest == 0) finish(1);
            } else if (a == kSingle) {
                emit(WithPlug(rest, PartnerOf(code, j + 1), kSingle), 1);
            } else if (b == kSingle) {
                emit(WithPlug(rest, PartnerOf(code, j), kSingle), 1);
            } else if (a == kOpen && b == kClose) {
                // the two ends of one piece: a closed loop
            } else if (a == kClose && b == kOpen) {
                emit(rest, 1);
            } else if (a == kOpen) {  // both open: the inner piece's far end now opens the joined one
                emit(WithPlug(rest, CloseOf(code, j + 1), kOpen), 1);
            } else {  // both close
                emit(WithPlug(rest, OpenOf(code, j), kClose), 1);
            }
        } else {
            const uint64_t v = a | b;
            const bool fromLeft = a != 0;
            if (x.canDown) emit(rest | v << (2 * j), fromLeft);
            if (x.canRight) emit(rest | v << (2 * (j + 1)), !fromLeft);
            if (v == kSingle) {
                if (x.isLast && rest == 0) finish(0, true);
            } else if (Singles(rest) + 1 <= x.maxSingles) {
                emit(WithPlug(rest, PartnerOf(code, a ? j : j + 1), kSingle), 0, true);
            }
        }
    }

    // Runs every state of one shard through the cell, handing the results to `put`, with the
    // edge they came along: the state's place (`base` and its place in the shard) and flags.
    template <class Put>
    void StepShard(const StateTable<C>& in, const Cell& x, Outcome<C>& out, bool& over, uint32_t base, Put&& put) {
        for (size_t s = 0; s < in.Size(); ++s) {
            const Entry<C>& e = in.At(s);
            const uint64_t code = e.key << x.shift;
            const int t0 = e.turns;
            const C n0 = e.count;
            const MinCount<C> m0 = e.atMin;
            const uint16_t f0 = e.first;
            Expand(
                code, x,
                [&](uint64_t key, int add, bool end = false) __attribute__((always_inline)) {
                    if (x.isLast) return;
                    int t = t0 + add;
                    if (t > x.maxTurns || !Promising(x, key, t)) return;
                    // Only placing a path end changes whether the colours can balance.
                    if (end && !CanBalance(x, key)) return;
                    put(key, t, n0, m0, end ? std::min(f0, x.real) : f0,
                        (base + static_cast<uint32_t>(s)) | (add ? kAddsTurn : 0) | (end ? kPlacesEnd : 0));
                },
                [&](int add, bool end = false) {
                    int t = t0 + add;
                    if (t > x.maxTurns) return;
                    AddTo(out.count, n0, over);
                    KeepFirst(t, end ? std::min(f0, x.real) : f0, out.minTurns, out.first);
                    if (t < out.minTurns)
                        out.atMin = m0;
                    else if (t == out.minTurns)
                        AddTo(out.atMin, m0, over);
                    out.minTurns = std::min(out.minTurns, t);
                });
        }
    }

    // One cell for every state by hashing; with `Record`, also the cell's edges into `rec`, where
    // the tables allow (returns whether it did).
    template <bool Record>
    bool Step(const Cell& x, Outcome<C>& out, CellEdges* rec) {
        if constexpr (Record) {
            if (!CanRecord()) {
                Step<false>(x, out, nullptr);
                return false;
            }
        }
        const size_t states = cur_.Size();
        const int threads = threads_;
        bool over = false;
        if (states < kParallelStates || cur_.shards.size() == 1) {
            next_.TakeSlots(cur_);
            for (auto& shard : next_.shards) shard.Reserve(states / next_.shards.size());
            if (next_.shards.size() == 1 && states < kSmallStates) {
                // A small table stays in the cache: fetching ahead in batches only costs.
                auto& table = next_.shards[0];
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  table.Add(key, t, n0, m0, f, over);
                              });
            } else if (next_.shards.size() == 1) {
                auto& table = next_.shards[0];
                Entry<C> batch[StateTable<C>::kBatch];
                size_t pending = 0;
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  // Field by field: a whole temporary copied in stalls on store forwarding.
                                  Entry<C>& e = batch[pending++];
                                  e.key = key;
                                  e.count = n0;
                                  e.atMin = m0;
                                  e.turns = static_cast<uint16_t>(t);
                                  e.first = f;
                                  if (pending == StateTable<C>::kBatch) {
                                      table.AddBatch(batch, pending, over);
                                      pending = 0;
                                  }
                              });
                table.AddBatch(batch, pending, over);
            } else {
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  next_.Add(key, t, n0, m0, f, over);
                              });
            }
        } else {
            const size_t shards = cur_.shards.size();
            buffers_.resize(threads);
            for (auto& b : buffers_) b.resize(shards);
            std::vector<Outcome<C>> outs(threads);
            std::vector<char> overs(threads, 0);
            const bool wideKeys = Keys::WideFor(g_.w);
            // A worker that is done with its own shards deals out a late one's where its bins have
            // room for all it makes without growing: bins kept as large as the largest share a
            // worker ever drew would add up to far more than any step needs. A shard's states go
            // to a few shards mostly (a step changes a few plugs of each key), so that is counted
            // first.
            scratch_.resize(threads);
            auto room = [&](int t, size_t s) {
                return BinsHaveRoom<Record>(buffers_[t].data(), cur_.shards[s], x, scratch_[t].count);
            };
            auto start = [&](int t) {
                for (auto& b : buffers_[t]) {
                    b.size = 0;
                    b.KeepFor(Record);
                }
            };
            auto deal = [&](int t, size_t s) {
                Bin* bins = buffers_[t].data();
                bool o = false;
                StepShard(
                    cur_.shards[s], x, outs[t], o, static_cast<uint32_t>(s << localBits_),
                    [&](uint64_t key, int turns, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t from)
                        __attribute__((always_inline)) {
                            Bin& b = bins[next_.ShardOf(key)];
                            if constexpr (Record) {
                                // Grown by hand: emplace_back would clear each item before it is written.
                                if (b.size == b.from.size()) {
                                    b.from.resize(std::max<size_t>(256, 2 * b.size));
                                    b.keys.Reset(b.from.size(), wideKeys);
                                }
                                // The bins' ends are far apart: fetch ahead the line this bin writes next.
                                if (b.size + 8 < b.from.size()) b.keys.PrefetchForWrite(b.size + 8);
                                b.from[b.size] = from;
                                b.keys.Set(b.size++, key);
                            } else {
                                (void)from;
                                if (b.size == b.items.size()) b.items.resize(std::max<size_t>(256, 2 * b.size));
                                if (b.size + 8 < b.items.size()) __builtin_prefetch(&b.items[b.size + 8], 1);
                                Entry<C>& e = b.items[b.size++];
                                e.key = key;
                                e.count = n0;
                                e.atMin = m0;
                                e.turns = static_cast<uint16_t>(turns);
                                e.first = f;
                            }
                        });
                if (o) overs[t] = 1;
            };
            if (threads == 1) {
                // Nobody to share with: every shard in turn.
                OnWorkers([&](int t) {
                    start(t);
                    for (size_t s = 0; s < shards; ++s) deal(t, s);
                });
            } else {
                ShareShards(shards, start, room, deal);
            }
            ctx_.Check(cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes());
            if constexpr (Record) {
                // A shard's edges go together, by destination: where each shard's start is known
                // from the bins before any is filled.
                rec->edgeStart.assign(shards + 1, 0);
                for (size_t s = 0; s < shards; ++s) {
                    size_t size = 0;
                    for (int u = 0; u < threads; ++u) size += buffers_[u][s].size;
                    rec->edgeStart[s + 1] = rec->edgeStart[s] + size;
                }
                // Every edge is written as the shards are grouped, on the workers; only the pad
                // after the last is cleared here.
                size_t largest = 1;
                for (const auto& shard : cur_.shards) largest = std::max(largest, shard.Size());
                rec->placeBits = std::bit_width(largest - 1);
                rec->sourceBits = rec->placeBits + std::bit_width(shards - 1);
                rec->wordStart.assign(shards + 1, 0);
                for (size_t s = 0; s < shards; ++s) {
                    const size_t n = rec->edgeStart[s + 1] - rec->edgeStart[s];
                    rec->wordStart[s + 1] = rec->wordStart[s] + (n * rec->Bits() + 63) / 64;
                }
                const size_t pad = 1;  // for the 8-byte read of the last edges
                rec->words.resize(rec->wordStart[shards] + pad);
                std::fill(rec->words.end() - pad, rec->words.end(), 0u);
                rec->sizes.assign(shards, 0u);
                scratch_.resize(threads);
            }
            ShareShards([&](int t, size_t s) {
                bool o = false;
                {
                    size_t size = 0;
                    for (int u = 0; u < threads; ++u) size += buffers_[u][s].size;
                    // Cleared only now, so that its slots are still in the cache while it fills.
                    auto& table = next_.shards[s];
                    table.TakeSlots(cur_.shards[s]);
                    table.Reserve(size / 2);
                    uint32_t* at = nullptr;
                    if constexpr (Record) {
                        scratch_[t].at.resize(size);
                        at = scratch_[t].at.data();
                    }
                    for (int u = 0; u < threads; ++u) {
                        const Bin& b = buffers_[u][s];
                        // A shard's table is in the cache: fetching its slots ahead costs more than it
                        // saves. While recording the sources are read from the layer, each bin's in
                        // their order.
                        for (size_t k = 0; k < b.size; ++k) {
                            if constexpr (Record) {
                                if (k + 16 < b.size) __builtin_prefetch(&Source(b.from[k + 16]));
                                const uint32_t edge = b.from[k];
                                const Entry<C>& e = Source(edge);
                                const uint16_t f = edge & kPlacesEnd ? std::min(e.first, x.real) : e.first;
                                *at++ =
                                    table.Add(b.keys[k], e.turns + ((edge & kAddsTurn) != 0), e.count, e.atMin, f, o);
                            } else {
                                const Entry<C>& e = b.items[k];
                                table.Add(e.key, e.turns, e.count, e.atMin, e.first, o);
                            }
                        }
                    }
                    if constexpr (Record) GroupEdges(s, table.Size(), threads, scratch_[t], *rec);
                }
                if (o) overs[t] = 1;
            });
            for (int t = 0; t < threads; ++t) {
                over |= overs[t] != 0;
                const Outcome<C>& o = outs[t];
                if (o.minTurns == kUnreachable) continue;
                AddTo(out.count, o.count, over);
                KeepFirst(o.minTurns, o.first, out.minTurns, out.first);
                if (o.minTurns < out.minTurns)
                    out.atMin = o.atMin;
                else if (o.minTurns == out.minTurns)
                    AddTo(out.atMin, o.atMin, over);
                out.minTurns = std::min(out.minTurns, o.minTurns);
            }
        }
        out.overflow |= over;
        std::swap(cur_, next_);
        return true;
    }

    // job(t, s) for every shard s of the next table, by the workers t. A worker takes the shards
    // it reads in the next step first, while they are in its cache, then any another has not
    // taken yet: a worker that starts late (the machine may be busy) leaves its shards to the rest.
    // What a shard's job makes does not depend on which worker runs it.
    template <class Job>
    void ShareShards(Job&& job) {
        ShareShards(
            next_.shards.size(), [](int) {}, [](int, size_t) { return true; }, job);
    }
    // The same for `shards` parts (shards or anything else to share out), each worker t first
    // calling start(t), and taking another's parts s only while more(t, s).
    template <class Start, class More, class Job>
    void ShareShards(size_t shards, Start&& start, More&& more, Job&& job) {
        if (threads_ <= 1) {
            start(0);
            for (size_t s = 0; s < shards; ++s) job(0, s);
            return;
        }
        if (claimedSize_ != shards) {
            claimed_ = std::make_unique<std::atomic<uint8_t>[]>(shards);
            claimedSize_ = shards;
        }
        for (size_t s = 0; s < shards; ++s) claimed_[s].store(0, std::memory_order_relaxed);
        OnWorkers([&](int t) {
            start(t);
            auto claim = [&](size_t s) {
                return !claimed_[s].load(std::memory_order_relaxed) &&
                       !claimed_[s].exchange(1, std::memory_order_relaxed);
            };
            for (size_t s = t; s < shards; s += threads_)
                if (claim(s)) job(t, s);
            // Then whatever the others have left, the last of theirs first.
            for (size_t k = shards; k-- > 0;) {
                const size_t s = (k + t) % shards;
                if (claimed_[s].load(std::memory_order_relaxed)) continue;
                if (!more(t, s)) break;
                if (claim(s)) job(t, s);
            }
        });
    }

    // job(t) for every worker t of this programme.
    void OnWorkers(const std::function<void(int)>& job) {
        if (threads_ > 1)
            ctx_.pool->ForEachSlot(threads_, job);
        else
            job(0);
    }

    size_t BufferBytes() const {
        size_t n = 0;
        for (const auto& t : buffers_)
            for (const auto& b : t) n += b.items.capacity() * sizeof(Entry<C>) + b.keys.Bytes() + b.from.capacity() * 4;
        return n;
    }
    static size_t StoredBytes(const std::vector<Frozen>* store) {
        size_t n = 0;
        if (store)
            for (const auto& f : *store) n += f.Bytes();
        return n;
    }
    // Copies the layer's states into a stored table, shard by shard on the workers: a line's
    // states are many, and the thread that runs the board would copy them alone.
    void Keep(const Layer<C>& layer, Frozen& f) {
        const size_t shards = layer.shards.size();
        std::vector<size_t>& at = keepAt_;
        at.assign(shards + 1, 0);
        for (size_t s = 0; s < shards; ++s) at[s + 1] = at[s] + layer.shards[s].Size();
        // Not cleared first: every entry is written below.
        f.keys.Reset(at[shards], Keys::WideFor(g_.w));
        f.turns.resize(at[shards]);
        auto copy = [&](size_t s) {
            const auto& shard = layer.shards[s];
            uint16_t* turns = f.turns.data() + at[s];
            auto put = [&](auto* keys) {
                using Key = std::remove_reference_t<decltype(*keys)>;
                for (size_t i = 0; i < shard.Size(); ++i) {
                    keys[i] = static_cast<Key>(shard.Key(i));
                    turns[i] = static_cast<uint16_t>(shard.Turns(i));
                }
            };
            if (f.keys.Wide())
                put(f.keys.WideKeys() + at[s]);
            else
                put(f.keys.Narrow() + at[s]);
        };
        OnShards(at[shards], [&](size_t s) { copy(s); });
    }
    // job(s) for every shard s of the tables, shared out among the workers when the states are
    // many enough.
    template <class Job>
    void OnShards(size_t states, Job&& job) {
        const size_t shards = cur_.shards.size();
        if (threads_ > 1 && states >= kParallelStates) {
            OnWorkers([&](int t) {
                for (size_t s = t; s < shards; s += threads_) job(s);
            });
        } else {
            for (size_t s = 0; s < shards; ++s) job(s);
        }
    }

    size_t SteadyBytes() const {
        size_t n = 0;
        for (const auto& g : lines_.graphs) n += g.Bytes();
        for (const auto& t : scratch_) n += (t.at.capacity() + t.count.capacity()) * 4;
        return n;
    }
    size_t Running() const { return cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes(); }

    // Whether every state's place fits an edge (a step deals its states out to shards by edge).
    bool PlacesFit() const {
        for (const auto& shard : cur_.shards)
            if (shard.Size() >= (size_t{1} << localBits_)) return false;
        return true;
    }
    // The state an edge comes from.
    const Entry<C>& Source(uint32_t edge) const {
        const uint32_t at = edge & ((1u << kSourceBits) - 1);
        return cur_.shards[at >> localBits_].At(at & ((1u << localBits_) - 1));
    }
    // Whether the next step can record its edges: it must deal its states out to shards, their
    // places must fit an edge, and the edges the memory limit.
    bool CanRecord() const {
        const size_t states = cur_.Size();
        if (states < kParallelStates || cur_.shards.size() < 2 || !PlacesFit()) return false;
        const uint64_t extra = uint64_t{states} * 2 * 16;  // edges, their sources in the bins, and grouping
        return uint64_t{ctx_.held} + Running() + extra <= ctx_.options.maxMemory;
    }

    template <class Sig>
    Mode PlanLine(int i, Sig&& lineSig) {
        lines_.lineStart[i] = cur_.Size();
        const size_t lineSteps = lines_.lineSteps;
        lines_.lineSteps = 0;
        if (lines_.period > 0) {
            if (lineSig(i) == lines_.graphs[(i - lines_.graphLine) % lines_.period].sig) {
                if (!lines_.unindexed) {
                    for (auto& shard : cur_.shards) shard.Unindex();
                    for (auto& shard : next_.shards) shard.Unindex();
                    lines_.unindexed = true;
                }
                return kFollow;
            }
            LeaveSteady();
            return kHash;
        }
        if (!lines_.graphs.empty()) {  // recording the next line of the cycle
            auto sig = lineSig(i);
            if (sig.empty()) {
                DropSteady();
                return kHash;
            }
            StartGraph(i - lines_.graphLine, std::move(sig));
            return kRecord;
        }
        // Recording pays where at least twice as many lines as it records follow alike (with
        // fewer, on many threads, the new edges' memory costs more than following saves), and
        // where the line's states have settled: as many as one or two lines before, give or take
        // a few.
        if (cur_.shards.size() < 2 || cur_.Size() < kParallelStates) return kHash;
        for (int p = 1; p <= 2; ++p) {
            if (i - p < lines_.firstLine) break;
            const size_t a = cur_.Size(), b = lines_.lineStart[i - p];
            if ((a > b ? a - b : b - a) * 2048 > a) continue;
            auto sig = lineSig(i);
            if (sig.empty()) return kHash;
            const auto next = p == 1 ? sig : lineSig(i + 1);
            bool alike = !next.empty();
            for (int k = p; k < 3 * p && alike; ++k) alike = lineSig(i + k) == (k % p ? next : sig);
            if (!alike) continue;
            if (uint64_t{ctx_.held} + Running() + uint64_t(p) * lineSteps * 2 * 4 > ctx_.options.maxMemory)
                return kHash;
            lines_.planned = p;
            lines_.graphLine = i;
            lines_.graphs.resize(p);
            StartGraph(0, std::move(sig));
            return kRecord;
        }
        return kHash;
    }
    void StartGraph(int k, std::vector<CellSig> sig) {
        LineGraph& g = lines_.graphs[k];
        g.sig = std::move(sig);
        g.cells.assign(g_.w, CellEdges{});
        g.startKeys.Reset(cur_.Size(), Keys::WideFor(g_.w));
        const size_t shards = cur_.shards.size();
        g.startAt.assign(shards + 1, 0);
        for (size_t s = 0; s < shards; ++s) g.startAt[s + 1] = g.startAt[s] + cur_.shards[s].Size();
        OnShards(cur_.Size(), [&](size_t s) {
            const auto& shard = cur_.shards[s];
            for (size_t i = 0, at = g.startAt[s]; i < shard.Size(); ++i) g.startKeys.Set(at + i, shard.Key(i));
        });
    }
    // The pairs (destination place, edge) of one shard's step, grouped by destination into the
    // shard's part of the cell's edges.
    void GroupEdges(size_t s, size_t places, int threads, Scratch& sc, CellEdges& rec) const {
        std::vector<uint32_t>& count = sc.count;
        count.assign(places + 1, 0u);
        const uint32_t* at = sc.at.data();
        const size_t pairs = rec.edgeStart[s + 1] - rec.edgeStart[s];
        for (size_t k = 0; k < pairs; ++k) ++count[at[k] + 1];
        for (size_t d = 0; d < places; ++d) count[d + 1] += count[d];
        sc.edges.resize(pairs);
        uint32_t* edges = sc.edges.data();
        // From the step's edges, whose places have the most bits any shard may need, to the cell's.
        const uint32_t local = (1u << localBits_) - 1;
        const int placeBits = rec.placeBits, sourceBits = rec.sourceBits;
        size_t k = 0;
        for (int u = 0; u < threads; ++u) {
            const Bin& b = buffers_[u][s];
            for (size_t q = 0; q < b.size; ++q) {
                const uint32_t from = b.from[q], at0 = from & ((1u << kSourceBits) - 1);
                edges[count[at[k++]]++] =
                    (at0 & local) | (at0 >> localBits_) << placeBits | ((from >> kSourceBits) & 3) << sourceBits;
            }
        }
        for (size_t d = 0; d < places; ++d) edges[count[d] - 1] |= rec.LastEdge();
        rec.Put(s, edges, pairs);
        rec.sizes[s] = static_cast<uint32_t>(places);
    }
    // At the end of a line: a recorded cycle that ends on the states it started from is kept,
    // its last edges renumbered to the start's order; a followed line writes its keys back.
    void EndSteadyLine(int i, Mode mode) {
        if (mode == kFollow) {
            const LineGraph& next = lines_.graphs[(i - lines_.graphLine + 1) % lines_.period];
            OnShards(cur_.Size(), [&](size_t s) {
                for (size_t k = next.startAt[s]; k < next.startAt[s + 1]; ++k)
                    cur_.shards[s].SetKey(k - next.startAt[s], next.startKeys[k]);
            });
        } else if (mode == kRecord && i - lines_.graphLine + 1 == lines_.planned) {
            if (Close()) {
                lines_.period = lines_.planned;
                // What only hashing needs, each worker's bins given back by the worker.
                if (buffers_.size() == size_t(threads_)) OnWorkers([&](int t) { buffers_[t] = {}; });
                buffers_ = {};
                scratch_ = {};
            } else {
                DropSteady();
            }
        }
    }
    bool Close() {
        const LineGraph& g0 = lines_.graphs[0];
        const size_t shards = cur_.shards.size();
        std::vector<std::vector<uint32_t>> orders(shards);
        // Each shard is matched and reordered on its own, so the shards go side by side.
        std::vector<char> closes(shards, 0);
        OnShards(cur_.Size(), [&](size_t s) {
            const auto& table = cur_.shards[s];
            const size_t n = g0.startAt[s + 1] - g0.startAt[s];
            if (table.Size() != n) return;
            auto& order = orders[s];
            order.resize(n);
            for (size_t k = 0; k < n; ++k) {
                const int64_t at = table.Find(g0.startKeys[g0.startAt[s] + k]);
                if (at < 0) return;
                order[k] = static_cast<uint32_t>(at);
            }
            closes[s] = 1;
        });
        if (std::find(closes.begin(), closes.end(), 0) != closes.end()) return false;
        CellEdges& last = lines_.graphs[lines_.planned - 1].cells[g_.w - 1];
        OnShards(cur_.Size(), [&](size_t s) {
            const auto& order = orders[s];
            const size_t n = last.edgeStart[s + 1] - last.edgeStart[s];
            std::vector<uint32_t> edges(n);
            std::vector<size_t> groups(1, 0);
            for (size_t k = 0; k < n; ++k) {
                edges[k] = last.At(s, k);
                if (edges[k] & last.LastEdge()) groups.push_back(k + 1);
            }
            std::vector<uint32_t> sorted;
            sorted.reserve(n);
            for (uint32_t from : order)
                sorted.insert(sorted.end(), edges.begin() + groups[from], edges.begin() + groups[from + 1]);
            last.Put(s, sorted.data(), n);
            cur_.shards[s].Reorder(order);
        });
        return true;
    }
    void DropSteady() {
        // The edges are many big arrays: given back side by side, before the steps that follow
        // take new memory.
        std::vector<Unfilled<uint64_t>*> words;
        for (auto& g : lines_.graphs)
            for (auto& c : g.cells) words.push_back(&c.words);
        ShareShards(
            words.size(), [](int) {}, [](int, size_t) { return true; }, [&](int, size_t k) { Release(*words[k]); });
        lines_.graphs = {};
        scratch_.clear();
        lines_.period = lines_.planned = 0;
        lines_.graphLine = -1;
    }
    void LeaveSteady() {
        // The edges go first: the slots rebuilt take their memory.
        DropSteady();
        if (lines_.unindexed) {
            // A shard's slots are rebuilt from all its states: on the workers, as a step would.
            auto rebuild = [&](int, size_t s) {
                next_.shards[s].Forget();
                cur_.shards[s].Reindex();
            };
            if (cur_.Size() >= kParallelStates)
                ShareShards(rebuild);
            else
                for (size_t s = 0; s < cur_.shards.size(); ++s) rebuild(0, s);
            lines_.unindexed = false;
        }
    }
    bool PastHalfTheLimit() const { return uint64_t{ctx_.held} + Running() > ctx_.options.maxMemory / 2; }
    // Hands the run over at cell v, whose step overflowed: the states from before the step, with
    // their places, so that the recorded edges still apply to them.
    void Stop(int v, Mode mode, const Outcome<C>& before, Halt<C>& h) {
        std::swap(cur_, next_);
        lines_.lineSteps -= cur_.Size();
        h.cell = v;
        h.mode = mode;
        h.out = before;
        h.states = std::move(cur_);
        h.lines = std::exchange(lines_, LinePlace{});
        cur_.Init(next_.shards.size());
        next_.Init(next_.shards.size());
        DropSteady();
    }
    // Takes over a run that stopped; returns the cell to go on from.
    int TakeOver(Halt<C>&& h, Outcome<C>& out, Mode& mode) {
        if (h.states.shards.size() != cur_.shards.size()) throw std::logic_error("a run taken over in other shards");
        cur_ = std::move(h.states);
        out = h.out;
        mode = static_cast<Mode>(h.mode);
        lines_ = std::move(h.lines);
        return h.cell;
    }
    // One cell of a followed line: each new state from the states its edges come from.
    void Follow(const Cell& x, const CellEdges& ce, bool& over) {
        const size_t shards = cur_.shards.size();
        sources_.resize(shards);
        for (size_t s = 0; s < shards; ++s) sources_[s] = cur_.shards[s].Data();
        std::vector<char> overs(threads_, 0);
        ShareShards([&](int t, size_t s) {
            bool o = false;
            FollowShard(x, ce, s, o);
            if (o) overs[t] = 1;
        });
        for (char o : overs) over |= o != 0;
        std::swap(cur_, next_);
    }
    void FollowShard(const Cell& x, const CellEdges& ce, size_t s, bool& over) {
        const size_t n = ce.sizes[s];
        Entry<C>* to = next_.shards[s].Overwrite(n);
        const uint64_t* words = ce.words.data() + ce.wordStart[s];
        const Entry<C>* const* from = sources_.data();
        const int bits = ce.Bits(), placeBits = ce.placeBits;
        const uint32_t local = (1u << placeBits) - 1, sourceMask = (1u << ce.sourceBits) - 1;
        const uint32_t addsTurn = ce.AddsTurn(), placesEnd = ce.PlacesEnd(), lastEdge = ce.LastEdge();
        auto source = [&](uint32_t edge) -> const Entry<C>& {
            const uint32_t at = edge & sourceMask;
            return from[at >> placeBits][at & local];
        };
        size_t bit = 0;
        const size_t ahead = kEdgePad * size_t(bits);
        // Past the shard's own edges the bits are another shard's, out of step: not read ahead there.
        const size_t aheadEnd = (ce.edgeStart[s + 1] - ce.edgeStart[s]) * size_t(bits);
        auto next = [&]() {
            // The sources lie all over the tables: fetch ahead those of the edges coming next.
            if (bit + ahead < aheadEnd) __builtin_prefetch(&source(CellEdges::EdgeAt(words, bit + ahead, bits)));
            const uint32_t edge = CellEdges::EdgeAt(words, bit, bits);
            bit += bits;
            return edge;
        };
        const uint16_t real = x.real;
        for (size_t d = 0; d < n; ++d) {
            uint32_t edge = next();
            const Entry<C>* src = &source(edge);
            C count = src->count;
            MinCount<C> atMin = src->atMin;
            int turns = src->turns + ((edge & addsTurn) != 0);
            uint16_t first = edge & placesEnd ? std::min(src->first, real) : src->first;
            while (!(edge & lastEdge)) {
                edge = next();
                src = &source(edge);
                AddTo(count, src->count, over);
                const int t = src->turns + ((edge & addsTurn) != 0);
                const uint16_t f = edge & placesEnd ? std::min(src->first, real) : src->first;
                if (t < turns) {
                    atMin = src->atMin;
                    turns = t;
                    first = f;
                } else if (t == turns) {
                    AddTo(atMin, src->atMin, over);
                    first = std::min(first, f);
                }
            }
            Entry<C>& out = to[d];
            out.count = count;
            out.atMin = atMin;
            out.turns = static_cast<uint16_t>(turns);
            out.first = first;
        }
    }

    const Sweep& g_;
    Context& ctx_;
    int threads_ = 1;
    int localBits_ = kSourceBits;  // the bits of an edge's source place within its shard
    Layer<C> cur_, next_;
    size_t stored_ = 0;  // bytes of the run's stored tables
    LinePlace lines_;
    std::vector<Scratch> scratch_;
    std::vector<const Entry<C>*> sources_;
    // A worker's new states for one shard of the next step, the first `size` of them. Hashing
    // keeps whole entries. Recording, which holds the line's edges besides, keeps only each
    // state's key and the edge it came along: that names the state it came from (still in the
    // layer stepped from) and whether the step turns or places a path end.
    struct Bin {
        // Grown without clearing: the part a step never reaches is never touched, and takes no memory.
        Unfilled<Entry<C>> items;
        Keys keys;
        Unfilled<uint32_t> from;
        size_t size = 0;
        // Frees what the other kind of step uses.
        void KeepFor(bool recording) {
            if (recording) {
                Release(items);
            } else {
                keys = Keys();
                Release(from);
            }
        }
    };
    // Whether a worker's bins hold all the states one shard makes at the cell without growing
    // (counted without the tests that drop some, so at least as many).
    template <bool Record>
    bool BinsHaveRoom(const Bin* bins, const StateTable<C>& in, const Cell& x, std::vector<uint32_t>& count) const {
        const size_t shards = next_.shards.size();
        count.assign(shards, 0u);
        for (size_t s = 0; s < in.Size(); ++s)
            Expand(
                in.At(s).key << x.shift, x, [&](uint64_t key, int, bool = false) { ++count[next_.ShardOf(key)]; },
                [](int, bool = false) {});
        for (size_t d = 0; d < shards; ++d)
            if ((Record ? bins[d].from.size() : bins[d].items.size()) - bins[d].size < count[d]) return false;
        return true;
    }
    std::vector<std::vector<Bin>> buffers_;            // [worker][shard]
    std::vector<int> balance_;                         // scratch of Run
    std::vector<size_t> keepAt_;                       // scratch of Keep
    std::unique_ptr<std::atomic<uint8_t>[]> claimed_;  // per shard, while the workers share them
    size_t claimedSize_ = 0;
    // A traced run's states after each cell, and for each the place of the state it came from
    // among those after the cell before.
    struct Trail {
        std::vector<uint64_t> keys;
        std::vector<uint16_t> from;
    };
    std::vector<Trail> trail_;
    bool traceable_ = false;  // every step of the trail had few enough states to be numbered
    // Copies the states into the trail and numbers them there, so that the states the next cell
    // makes from them carry that number back in their first-end field.
    void Mark(Trail& t) {
        t.keys.clear();
        t.from.clear();
        // More states than the field can number: the trace is given up, and the trail kept small.
        if (!traceable_ || cur_.Size() >= kNoEnd) {
            traceable_ = false;
            return;
        }
        size_t at = 0;
        for (auto& shard : cur_.shards)
            for (size_t i = 0; i < shard.Size(); ++i, ++at) {
                t.keys.push_back(shard.Key(i));
                t.from.push_back(shard.At(i).first);
                shard.SetFirst(i, static_cast<uint16_t>(at));
            }
    }
};

}  // namespace

// Throws std::invalid_argument for a board or options the programme cannot take.
void CheckFrontierBoard(const Board& board, const FrontierOptions& options);

inline int OrientOf(const Board& b, int from, int to) {
    return (from / b.width == to / b.width) ? kHorizontal : kVertical;
}
}  // namespace solver::frontier
