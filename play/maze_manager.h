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

    // A step onto `dot` was refused: the cue over it and the refusal sound.
    void StepRefused(Dot* dot);
    static constexpr double kRefusalSeconds = 0.35;
    // The line from the path's last dot (container coordinates) to the finger (world point).
    void ShowLead(platform::Vec3 last, platform::Vec2 finger);
    void HideLead();
    // Seconds from the last winning move until the banner showed: the wave along the path.
    double WaveSeconds() const { return wave_; }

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
    float backdropMargin = 0.15f;  // board units past the outer cells' edges
    // Marks where the drawn solution starts (a child of the solution's object); may be null.
    platform::Ref<platform::GameObject> solutionStart;
    // Shown from the winning move until the board is cleaned; may be null.
    platform::Ref<platform::GameObject> winBanner;
    // Played when a step is refused; may be null.
    platform::Ref<platform::AudioSource> refusalSound;
    // A ring that shakes and fades over a refused dot: one for the board, outside the container
    // (which holds nothing but dots), its parent placed as the container's; may be null.
    platform::Ref<platform::Picture> refusalCue;
    // From the path's last dot to the finger while drawing, in the container's coordinates; may be null.
    platform::Ref<platform::Polyline> lead;
    // Where the player is ("5 × 5 · LEVEL 3 / 30"), shown after the level number has gone; may be null.
    platform::Ref<platform::TextLabel> caption;
    // The application around the board; without one the board lays out nothing.
    platform::Ref<BoardShell> shell;

private:
    void ShowLabel(platform::TextLabel* label, const std::string& text);
    void ShowAnimated(platform::GameObject* g);
    void SendHome(const std::string& reason);
    platform::Task FlashRefusal(platform::Vec3 at, int generation);
    double wave_ = 0;
    int refusalGeneration_ = 0;
    bool refusalKept_ = false;
    platform::Color refusalColor_;
    platform::Vec2 refusalSize_;
};

}  // namespace play
