#pragma once
// Opens a tool's scene in a window with its inspector panel. Only the tools' executables include
// this (it needs the real platform).
#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace tools {

// Runs the scene until the window closes; setup runs once the scene is loaded. The exit code.
inline int RunToolWindow(const std::string& scene, const std::string& dataDir,
                         const std::function<void(platform::Engine&)>& setup) {
    (void)scene;
    (void)dataDir;
    (void)setup;
    std::fprintf(stderr, "error: this build has no window\n");
    return 1;
}

}  // namespace tools
