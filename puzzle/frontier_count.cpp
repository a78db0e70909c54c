// The count in 128 bits, the run every solve makes.
#include "puzzle/frontier_count.h"

namespace solver::frontier {

bool CountNarrow(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out) {
    return TryCount<Narrow>(g, c, ctx, store, out);
}

}  // namespace solver::frontier
