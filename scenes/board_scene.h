#pragma once
// The scene data shared by the game scene and the tutorial scene: camera, background, music, the
// board with its dot template and polylines, the fade, the exit panel and, in the game, the bars.
#include "platform/core/scene.h"
#include "platform/graphics.h"

namespace app {
class SceneLoader;
}
namespace play {
class BoardCamera;
class BoardShell;
class MazeManager;
}  // namespace play

namespace scenes {

struct BoardScene {
    platform::GameObject* canvas = nullptr;  // the UI root (layer 0)
    platform::GameObject* board = nullptr;   // the world root holding the board
    play::MazeManager* maze = nullptr;
    play::BoardCamera* framing = nullptr;
    app::SceneLoader* loader = nullptr;
};

// With tutorial set: no bars (no back, sound or help button), and room at the top for the
// tutorial's text, which the caller adds. The board talks to `shell` when given (a component of
// the caller's), else to the game's shell over the application's world.
BoardScene BuildBoardScene(platform::Scene& scene, bool tutorial, play::BoardShell* shell = nullptr);

// Reference pixels the tutorial keeps free above the board for its text.
inline constexpr float kTutorialTextHeight = 300;
// On a landscape screen the text stands left of the board, this wide.
inline constexpr float kTutorialLandscapeWidth = 640;

}  // namespace scenes
