#pragma once
// The generator's inspector in Dear ImGui: every setting and counter of MazeGenerator, its
// current board's figures and the buttons of its operations. Call inside an ImGui frame.
#include "tools/maze_generator.h"

namespace tools {

void DrawGeneratorPanel(MazeGenerator& generator);

}  // namespace tools
