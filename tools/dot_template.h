#pragma once
// The tools' dot template: the game's Dot (play/dot.h) in the tools' colours, a circle with a wall
// piece on each edge of its cell (one unit per cell), without sound or hit area.
#include "platform/core/engine.h"

namespace tools {

platform::GameObject* MakeDotTemplate(platform::Scene& scene);

}  // namespace tools
