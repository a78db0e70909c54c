#pragma once
// The counting runs, one file per group of count widths so that the build compiles them side by
// side: 128 bits first (frontier_count.cpp), and on overflow 256 to 1024 bits
// (frontier_count_wide.cpp) and 2048 to 16384 bits (frontier_count_wider.cpp).
#include <vector>

#include "puzzle/frontier_programme.h"
#include "puzzle/solver.h"

namespace solver::frontier {

struct Counted {
    Count count;  // undirected; with an end cell: the paths that end there
    Count atMin;
    int minTurns = kUnreachable;
    int first = -1;  // the first cell at which a path with the fewest turns ends; -1: not known
};

// A plain run in 128-bit counts, storing the states at every line boundary into `store` (when
// given); false when a count overflowed (turns and first ends are set even then).
bool CountNarrow(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out);
// The same in counts of 64 * words bits, words 4, 8 or 16 (CountWide) or 32, 64 or 256 (CountWider).
bool CountWide(int words, const Sweep& g, const Constraints& c, Context& ctx, Counted& out);
bool CountWider(int words, const Sweep& g, const Constraints& c, Context& ctx, Counted& out);

namespace {

template <class C>
bool TryCount(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out) {
    Programme<C> p(g, ctx);
    typename Programme<C>::Job job;
    job.c = &c;
    job.store = store;
    Outcome<C> o = p.Run(job);
    // Turns and first ends do not overflow: they hold even when the counts did not fit.
    out.minTurns = o.minTurns;
    out.first = o.first == kNoEnd ? -1 : o.first;
    if (o.overflow) return false;
    out.count = ToCount(o.count);
    out.atMin = ToCount(o.atMin);
    return true;
}

}  // namespace

}  // namespace solver::frontier
