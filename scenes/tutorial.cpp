#include "scenes/scenes.h"

namespace scenes {

void BuildTutorial(platform::Scene&) {}

}  // namespace scenes
