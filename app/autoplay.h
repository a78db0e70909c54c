#pragma once
// --autoplay: a scripted finger that plays like a person. On the home screen it taps the first
// world's button; on a board it draws the level's stored solution through the touch service, one
// dot every other frame, then lifts. It waits a few frames between actions so that each can be
// seen.
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace model {
class Level;
}

namespace app {

class Autoplay {
public:
    static constexpr int kFingerId = 41;
    static constexpr int kFramesPerDot = 2;
    static constexpr int kPauseFrames = 30;

    explicit Autoplay(platform::Engine& engine) : engine_(engine) {}
    // Called by the platform before every frame; feeds raw touches for that frame.
    void BeforeFrame();

    int Taps() const { return taps_; }
    int Drawn() const { return drawn_; }  // solutions drawn to the end

private:
    void OnHome();
    void OnBoard();
    void Lift();
    bool DotScreen(int row, int column, platform::Vec2& out) const;

    platform::Engine& engine_;
    int step_ = 0;  // the next solution entry to touch
    int wait_ = 0;  // frames to wait before the next action
    bool down_ = false;
    platform::Vec2 last_;
    const model::Level* level_ = nullptr;
    int levelIndex_ = -1;
    const void* scene_ = nullptr;
    int taps_ = 0;
    int drawn_ = 0;
};

}  // namespace app
