#pragma once
// --autoplay: a scripted finger that plays like a person. On the home screen it taps the first
// world's button; on a board it draws the level's stored solution through the touch service.
#include "platform/core/engine.h"

namespace play {

class Autoplay {
public:
    explicit Autoplay(platform::Engine& engine) : engine_(engine) {}
    // Called by the platform before every frame; feeds raw touches for that frame.
    void BeforeFrame();

private:
    platform::Engine& engine_;
    int step_ = 0;
    int wait_ = 0;
};

}  // namespace play
