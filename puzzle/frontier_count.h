#pragma once
// The counting runs, one file per group of count widths so that the build compiles them side by
// side: 64 bits first, then 128 and 192 on overflow (frontier_count.cpp), then 256 to 1024 bits
// (frontier_count_wide.cpp) and 2048 to 16384 bits (frontier_count_wider.cpp). A run that
// overflows stops before the step that did and the next width goes on from there: the counts are
// widened in place and nothing is counted twice.
#include <utility>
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

// The count, storing the states at every line boundary into `store` (when given); false when
// even the widest counts overflowed.
bool CountAll(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out);
// Going on from a halted run in 256 bits and wider (CountFrom256), or 2048 bits and wider
// (CountFrom2048).
bool CountFrom256(Halt<Wide<3>>&& from, const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store,
                  Counted& out);
bool CountFrom2048(Halt<Wide<16>>&& from, const Sweep& g, const Constraints& c, Context& ctx,
                   std::vector<Frozen>* store, Counted& out);

namespace {

// One run in counts C: from the start, or going on from `from` (in narrower counts). With `halt`
// it stops there on overflow and returns false; without, an overflow runs to the end and is
// reported by returning false.
template <class C, class From = C>
bool TryCount(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out,
              Halt<From>* from, Halt<C>* halt) {
    Programme<C> p(g, ctx);
    typename Programme<C>::Job job;
    job.c = &c;
    job.store = store;
    job.halt = halt;
    job.spill = ctx.spill;
    Halt<C> widened;
    if (from) {
        widened = Widen<C>(std::move(*from), ctx.pool, ctx.slots);
        job.from = &widened;
    }
    Outcome<C> o = p.Run(job);
    p.FreeAside();
    if (o.overflow) return false;
    out.minTurns = o.minTurns;
    out.first = o.first == kNoEnd ? -1 : o.first;
    out.count = ToCount(o.count);
    out.atMin = ToCount(o.atMin);
    return true;
}

}  // namespace

}  // namespace solver::frontier
