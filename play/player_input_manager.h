#pragma once
// One finger on the touch screen draws the player's path over the board's dots: a touch on a dot
// starts it, sliding onto a dot the rules let the path enter extends it, lifting the finger erases
// it unless the last move covered the board. This only turns fingers into dots and hands them to
// its board, which holds the path and applies the rules (model::Path).
#include <optional>
#include <vector>

#include "model/path.h"
#include "platform/core/singleton.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace platform {
class CircleCollider2D;
}

namespace play {

class Dot;
class MazeManager;

class PlayerInputManager
    : public platform::Behaviour<PlayerInputManager, platform::SingletonBehaviour<PlayerInputManager>> {
public:
    void OnEnable() override;
    void OnDisable() override;

    void OnFingerDown(const platform::Finger& finger);
    void OnFingerSet(const platform::Finger& finger);
    void OnFingerUp(const platform::Finger& finger);
    bool CheckIfCointains(platform::Vec3 position) const;

    // The board's path, as the board holds it: its dots' positions, its dots, its cells.
    std::vector<platform::Vec3> Positions() const;
    const std::vector<Dot*>& PathDots() const;
    const model::Path& DrawnPath() const;
    std::optional<int> TrackedFinger() const { return finger; }

    // The board the fingers draw on (a scene setting).
    platform::Ref<MazeManager> board;
    platform::Ref<platform::Camera> camera;  // not used for the conversion: that is the main camera's
    std::optional<int> finger;               // the id of the finger that owns the path

private:
    // The main camera of this frame: looked up once per frame, not once per finger event.
    const platform::Camera* MainCamera();
    // The dot whose touch area holds the world point, or null.
    static Dot* DotAt(platform::Vec2 world);
    // The dot of a hit, or null when the hit is no dot.
    static Dot* DotOf(platform::CircleCollider2D* hit);
    // The board when it is there and playing, else null.
    MazeManager* PlayingBoard() const;
    int tokens_[3] = {0, 0, 0};
    // The finger that went down in the pause after a win; lifted where it went down, a tap.
    std::optional<int> pauseTap_;
    static constexpr float kTapSlopPx = 24;
    const platform::Camera* mainCamera_ = nullptr;
    uint64_t mainCameraFrame_ = 0;
    // Where the tracked finger was at its last event, in world units.
    std::optional<platform::Vec2> fingerWorld_;
};

}  // namespace play
