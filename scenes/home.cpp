#include "scenes/scenes.h"

namespace scenes {

void BuildHome(platform::Scene&) {}

}  // namespace scenes
