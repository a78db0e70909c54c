#pragma once
// One finger on the touch screen draws the player's path over the board's dots: a touch on a dot
// starts it, sliding onto a dot the rules let the path enter extends it, lifting the finger erases
// it unless the last move covered the board. The rules themselves are model::Path's; this turns
// fingers into cells and dots.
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

    // Drops the drawn path (without touching the board) when a new board replaces the dots it
    // names; a finger still down stays tracked and draws again once lifted and put down.
    void ForgetPath();

    const std::vector<platform::Vec3>& Positions() const { return positions; }
    const std::vector<Dot*>& PathDots() const { return dots; }
    std::optional<int> TrackedFinger() const { return finger; }
    // The drawn path as cells, in step with positions and dots.
    const model::Path& DrawnPath() const { return path; }

    platform::Ref<platform::Camera> camera;  // not used for the conversion: that is the main camera's
    std::vector<platform::Vec3> positions;
    std::vector<Dot*> dots;
    std::optional<int> finger;  // the id of the finger that owns the path
    model::Path path;

private:
    // The main camera of this frame: looked up once per frame, not once per finger event.
    const platform::Camera* MainCamera();
    // The dot whose touch area holds the world point, or null.
    static Dot* DotAt(platform::Vec2 world);
    // The dot of a hit, or null when the hit is no dot.
    static Dot* DotOf(platform::CircleCollider2D* hit);
    // The step rule on the dot as the path's next one; taken when allowed, else the refusal.
    model::Refusal Offer(MazeManager& board, Dot* dot);
    // Empties positions, dots and path together.
    void ClearPath();
    int tokens_[3] = {0, 0, 0};
    // The board the path is drawn on, taken from the level when a path starts.
    model::LevelBoard rules_;
    model::PathOptions options_;  // the player's, read with the board
    const platform::Camera* mainCamera_ = nullptr;
    uint64_t mainCameraFrame_ = 0;
    // Where the tracked finger was at its last event, in world units.
    std::optional<platform::Vec2> fingerWorld_;
};

}  // namespace play
