#include "scenes/scenes.h"

namespace scenes {

void BuildLevelBuilder(platform::Scene&) {}

}  // namespace scenes
