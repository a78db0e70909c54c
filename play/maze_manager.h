#pragma once
// The board: lays out the application's current level as one dot per cell, holds the player's
// path and the solution polylines, tests for the win, runs the win sequence and the help.
//
// Geometry: one cell is one unit; the dot of (row, column) sits at (column, -row) in the board
// container (this component's object, which holds nothing but dots), and the container is placed
// so that the board's centre falls on its parent's origin.
#include <vector>

#include "model/coordinates.h"
#include "model/level.h"
#include "platform/audio.h"
#include "platform/core/singleton.h"
#include "platform/graphics.h"
#include "play/board_shell.h"
#include "play/board_view.h"

namespace play {

class Dot;

class MazeManager : public platform::Behaviour<MazeManager, platform::SingletonBehaviour<MazeManager>> {
public:
    void OnEnable() override;

    void CleanLevel();
    void CleanContainer();
    void ResetDots();
    void ResetMoves();
    void CleanMoves();
    void CleanPlayerLine();
    void GenerateLevel();

    // Appends a point to the player's path and runs the win test.
    void SetPosition(platform::Vec3 position);
    void CheckDots();
    platform::Task WinSequence();
    void LoadNextLevel();
    void ShowHelp();
    platform::Task WaitLevelTextAnimation();

    bool IsPlaying() const { return isPlaying; }
    void SetIsPlaying(bool playing) { isPlaying = playing; }
    const std::vector<Dot*>& Dots() const { return dots; }
    // The level on show, or null when the application holds no world.
    const model::Level* CurrentLevel() const;
    // The board's dots and lines, as drawn.
    BoardView View() const { return {gameObject(), dotTemplate, line, solution}; }

    platform::GameObject* dotTemplate = nullptr;
    platform::Ref<platform::Polyline> line;      // the player's path, in the container's coordinates
    platform::Ref<platform::Polyline> solution;  // the stored solution, in its own coordinates
    std::vector<model::Coordinates> moves;
    std::vector<Dot*> dots;
    platform::Ref<platform::AudioSource> winSound;
    platform::Ref<platform::TextLabel> levelText;
    platform::Ref<platform::TextLabel> totalLevelText;
    bool isPlaying = false;
    // Sized to the board at each layout (a panel behind the dots); may be null.
    platform::Ref<platform::Picture> backdrop;
    // Marks where the drawn solution starts (a child of the solution's object); may be null.
    platform::Ref<platform::GameObject> solutionStart;
    // Shown from the winning move until the board is cleaned; may be null.
    platform::Ref<platform::GameObject> winBanner;
    // The application around the board; without one the board lays out nothing.
    platform::Ref<BoardShell> shell;


private:
    void ShowLabel(platform::TextLabel* label, const std::string& text);
    void ShowAnimated(platform::GameObject* g);
    void SendHome(const std::string& reason);
};

}  // namespace play
