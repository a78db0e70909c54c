#include "play/autoplay.h"

namespace play {
// Placeholder; the scripted finger comes with the board.
void Autoplay::BeforeFrame() {}
}  // namespace play
