#pragma once
// Pictures drawn without a window: a scene of an engine of its own, drawn by the platform's
// renderer (SDL's software renderer into a surface, so no video driver is needed) and written as
// a PNG. The file is replaced whole or not at all.
#include <string>

#include "platform/core/scene.h"

namespace sdl {

// Builds the scene with `build`, draws it at width x height pixels and writes it to `path`.
// "" on success, else why not.
std::string RenderScenePng(const platform::SceneBuilder& build, int width, int height, const std::string& path);

}  // namespace sdl
