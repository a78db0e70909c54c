// The count again in 2048 to 16384 bits, for the widest boards.
#include <stdexcept>

#include "puzzle/frontier_count.h"

namespace solver::frontier {

bool CountWider(int words, const Sweep& g, const Constraints& c, Context& ctx, Counted& out) {
    switch (words) {
        case 32: return TryCount<Wide<32>>(g, c, ctx, nullptr, out);
        case 64: return TryCount<Wide<64>>(g, c, ctx, nullptr, out);
        case 256: return TryCount<Wide<256>>(g, c, ctx, nullptr, out);
        default: throw std::invalid_argument("CountWider takes 32, 64 or 256 words");
    }
}

}  // namespace solver::frontier
