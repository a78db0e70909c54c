#pragma once
// The curation tool's inspector in Dear ImGui: the level file (with a picker over the data
// folder's level files), the two thresholds, a button for every operation, the list's size and
// the figures of the level on show. Call inside an ImGui frame.
#include "tools/level_builder.h"

namespace tools {

// Height of the thumbnail strip along the bottom of the board's side, in reference pixels (the
// scene keeps the board and its labels above it).
inline constexpr float kStripHeight = 250;

// The inspector, the thumbnail strip (a click opens that level) and the questions about unsaved
// changes and files that exist.
void DrawLevelBuilderPanel(LevelBuilder& builder);

}  // namespace tools
