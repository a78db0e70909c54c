// The count going on in 2048 to 16384 bits, for the widest boards.
#include "puzzle/frontier_count.h"

namespace solver::frontier {

bool CountFrom2048(Halt<Wide<16>>&& from, const Sweep& g, const Constraints& c, Context& ctx,
                   std::vector<Frozen>* store, Counted& out) {
    Halt<Wide<32>> h32;
    if (TryCount<Wide<32>, Wide<16>>(g, c, ctx, store, out, &from, &h32)) return true;
    Halt<Wide<64>> h64;
    if (TryCount<Wide<64>, Wide<32>>(g, c, ctx, store, out, &h32, &h64)) return true;
    return TryCount<Wide<256>, Wide<64>>(g, c, ctx, store, out, &h64, nullptr);
}

}  // namespace solver::frontier
