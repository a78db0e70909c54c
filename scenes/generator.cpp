#include "scenes/scenes.h"

namespace scenes {

void BuildGenerator(platform::Scene&) {}

}  // namespace scenes
