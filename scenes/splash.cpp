#include "scenes/scenes.h"

namespace scenes {

void BuildSplash(platform::Scene&) {}

}  // namespace scenes
