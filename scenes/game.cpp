#include "scenes/scenes.h"

namespace scenes {

void BuildGame(platform::Scene&) {}

}  // namespace scenes
