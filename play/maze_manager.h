#pragma once
// The board: lays out the application's current level as one dot per cell, holds the player's
// path and the solution polylines, tests for the win, runs the win sequence and the help.
//
// The board owns the state of play: the level on show and the path drawn on it (a model::Path
// with its dots). The input component only finds the dot under a finger and offers it here.
//
// Geometry: one cell is one unit; the dot of (row, column) sits at (column, -row) in the board
// container (this component's object, which holds nothing but dots), and the container is placed
// so that the board's centre falls on its parent's origin.
#include <vector>

#include "model/coordinates.h"
#include "model/level.h"
#include "model/path.h"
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

    // What a clearing takes away; each clearing operation names its share and Clear does it.
    enum Clearing : unsigned {
        kLevelParts = 1u << 0,  // the dot list, the solution and its start, the cue, the banner
        kContainer = 1u << 1,   // every child of the container, at the end of the frame
        kLead = 1u << 2,        // the line to the finger
        kMoves = 1u << 3,       // the path's cells and dots
        kPlayerLine = 1u << 4,  // the player's polyline
        kDotMarks = 1u << 5,    // every dot back to unselected
        kPath = kLead | kMoves | kPlayerLine | kDotMarks,
        kEverything = kLevelParts | kContainer | kPath,
    };
    void Clear(unsigned what);
    void CleanLevel() { Clear(kEverything); }
    void CleanContainer() { Clear(kContainer); }
    void ResetDots() { Clear(kDotMarks); }
    void ResetMoves() { Clear(kPath); }
    void CleanMoves() { Clear(kMoves); }
    void CleanPlayerLine() { Clear(kPlayerLine); }
    void GenerateLevel();

    // ---- the path, as the input offers it dots ----
    // The rule on `dot` as the path's next one: taken when allowed (the dot set, the line
    // drawn, the win test run), a step back undone where the player's rules say so; else the
    // refusal, with nothing changed.
    model::Refusal Offer(Dot* dot);
    // A finger went down on `dot`: the path starts there, or, kept from the last lift (the
    // player's "keep the path" rule), resumes at its end, is cut back to the dot or starts again.
    model::Move Touch(Dot* dot);
    // A finger lifted: the path goes; while the board plays its marks go too, after a win they
    // stay on show until the next layout. Under the "keep the path" rule a path in play stays.
    void FingerLifted();
    bool PathContains(platform::Vec3 position) const;
    const model::Path& DrawnPath() const { return path_; }
    const std::vector<Dot*>& PathDots() const { return pathDots_; }
    // The path's dots' positions in the container, in the order entered.
    std::vector<platform::Vec3> PathPositions() const;
    // The player's moves: the path's cells.
    const std::vector<model::Coordinates>& Moves() const { return path_.Cells(); }

    // Appends a point to the player's path and runs the win test.
    void SetPosition(platform::Vec3 position);
    void CheckDots();
    platform::Task WinSequence();
    // A tap during the pause after a win: the next level comes at once.
    void SkipWinPause();
    bool InWinPause() const { return inWinPause_; }
    void LoadNextLevel();
    void ShowHelp();
    // The second kind of help: the next few dots of the stored solution that agree with the path
    // drawn so far, or a mark on the path's first dot that leaves it. Gone with the next change of
    // the path.
    void ShowNextStep();
    static constexpr int kHintSteps = 3;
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
    const std::vector<Dot*>& Dots() const { return dots; }
    // The level on show, or null when the application holds no world.
    const model::Level* CurrentLevel() const;
    // The board's dots and lines, as drawn.
    BoardView View() const { return {gameObject(), dotTemplate, line, solution}; }

    platform::GameObject* dotTemplate = nullptr;
    platform::Ref<platform::Polyline> line;      // the player's path, in the container's coordinates
    platform::Ref<platform::Polyline> solution;  // the stored solution, in its own coordinates
    std::vector<Dot*> dots;
    platform::Ref<platform::AudioSource> winSound;
    platform::Ref<platform::TextLabel> levelText;
    platform::Ref<platform::TextLabel> totalLevelText;
    // The word over the level number ("LEVEL") and the slash before the total; may be null.
    platform::Ref<platform::TextLabel> levelWord;
    platform::Ref<platform::GameObject> levelSlash;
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
    // The path's two ends, marked apart by shape as well as colour: where it started, and its
    // head (where it goes on). Outside the container like the cue; may be null.
    platform::Ref<platform::GameObject> startMark;
    platform::Ref<platform::GameObject> headMark;
    // The next-step hint: a line over the next dots, in the container's coordinates, and a mark
    // on a wrong dot (outside the container); may be null.
    platform::Ref<platform::Polyline> hint;
    platform::Ref<platform::GameObject> hintWrong;
    // From the path's last dot to the finger while drawing, in the container's coordinates; may be null.
    platform::Ref<platform::Polyline> lead;
    // Where the player is ("5 × 5 · LEVEL 3 / 30"), shown after the level number has gone; may be null.
    platform::Ref<platform::TextLabel> caption;
    // The application around the board; without one the board lays out nothing.
    platform::Ref<BoardShell> shell;

private:
    void ShowLabel(platform::TextLabel* label, const std::string& text);
    void ShowLevelNumber(const model::Level& level, int count);
    void ReadRules();
    // Puts the end marks on the path's first and last dots, or hides them.
    void MarkEnds();
    // The dot joins the path's end: set, its tone, the line, the win test.
    void Append(Dot* dot);
    void ShowAnimated(platform::GameObject* g);
    void SendHome(const std::string& reason);
    platform::Task FlashRefusal(platform::Vec3 at, int generation);
    model::Path path_;
    std::vector<Dot*> pathDots_;  // in step with path_'s cells
    model::LevelBoard rules_;     // the board the path is drawn on, read when a path starts
    model::PathOptions options_;  // the player's, read with it
    double wave_ = 0;
    bool inWinPause_ = false;
    bool skipPause_ = false;
    bool arriving_ = false;  // the next layout follows a win: its dots come in
    int refusalGeneration_ = 0;
    bool refusalKept_ = false;
    platform::Color refusalColor_;
    platform::Vec2 refusalSize_;
};

}  // namespace play
