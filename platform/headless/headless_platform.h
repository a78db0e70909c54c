#pragma once
// The test platform: a virtual clock, scripted fingers and keys, silent audio that still knows
// clip lengths, settings in a temp folder, and the drawn state kept on the components.
#include "platform/core/engine.h"

namespace headless {

class HeadlessPlatform {
public:
    explicit HeadlessPlatform(platform::Engine& engine);
    ~HeadlessPlatform();
    // One frame of `seconds`: input for the frame is applied, then the engine ticks.
    void Frame(double seconds);

private:
    platform::Engine& engine_;
};

}  // namespace headless
