// The count going on in 256 to 1024 bits, for boards whose count outgrew 192.
#include "puzzle/frontier_count.h"

namespace solver::frontier {

bool CountFrom256(Halt<Wide<3>>&& from, const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store,
                  Counted& out) {
    Halt<Wide<4>> h4;
    if (TryCount<Wide<4>, Wide<3>>(g, c, ctx, store, out, &from, &h4)) return true;
    Halt<Wide<8>> h8;
    if (TryCount<Wide<8>, Wide<4>>(g, c, ctx, store, out, &h4, &h8)) return true;
    Halt<Wide<16>> h16;
    if (TryCount<Wide<16>, Wide<8>>(g, c, ctx, store, out, &h8, &h16)) return true;
    return CountFrom2048(std::move(h16), g, c, ctx, store, out);
}

}  // namespace solver::frontier
