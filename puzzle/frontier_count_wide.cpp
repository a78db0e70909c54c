// The count again in 256 to 1024 bits, for boards whose count outgrew 128.
#include <stdexcept>

#include "puzzle/frontier_count.h"

namespace solver::frontier {

bool CountWide(int words, const Sweep& g, const Constraints& c, Context& ctx, Counted& out) {
    switch (words) {
        case 4: return TryCount<Wide<4>>(g, c, ctx, nullptr, out);
        case 8: return TryCount<Wide<8>>(g, c, ctx, nullptr, out);
        case 16: return TryCount<Wide<16>>(g, c, ctx, nullptr, out);
        default: throw std::invalid_argument("CountWide takes 4, 8 or 16 words");
    }
}

}  // namespace solver::frontier
