// The count in 64 bits, the run every solve makes, and in 128 and then 192 where that overflows.
#include "puzzle/frontier_count.h"

namespace solver::frontier {

namespace {

bool CountInWidths(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out) {
    Halt<uint64_t> small;
    if (TryCount<uint64_t, uint64_t>(g, c, ctx, store, out, nullptr, &small)) return true;
    Halt<Narrow> narrow;
    if (TryCount<Narrow, uint64_t>(g, c, ctx, store, out, &small, &narrow)) return true;
    Halt<Wide<3>> wide;
    if (TryCount<Wide<3>, Narrow>(g, c, ctx, store, out, &narrow, &wide)) return true;
    return CountFrom256(std::move(wide), g, c, ctx, store, out);
}

}  // namespace

bool CountAll(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out) {
    Spill spill;
    ctx.spill = store ? &spill : nullptr;
    bool done = false;
    try {
        done = CountInWidths(g, c, ctx, store, out);
    } catch (...) {
        ctx.spill = nullptr;
        throw;
    }
    ctx.spill = nullptr;
    if (done && store) spill.TakeBack(*store);
    return done;
}

}  // namespace solver::frontier
