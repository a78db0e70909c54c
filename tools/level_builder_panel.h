#pragma once
// The curation tool's inspector in Dear ImGui: the level file (with a picker over the data
// folder's level files), the two thresholds, a button for every operation, the list's size and
// the figures of the level on show. Call inside an ImGui frame.
#include "tools/level_builder.h"

namespace tools {

void DrawLevelBuilderPanel(LevelBuilder& builder);

}  // namespace tools
