#pragma once
// The tools' dot template: the board's dot (play/dot_template.h) in the tools' colours, a circle
// with a wall piece on each edge of its cell, without sound or hit area.
#include "platform/core/scene.h"

namespace tools {

platform::GameObject* MakeDotTemplate(platform::Scene& scene);

}  // namespace tools
