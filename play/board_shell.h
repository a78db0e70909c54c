#pragma once
// What the board needs of the application around it, and what it tells it. The board knows the
// application only through this: the game's shell implements it and the scene hands it to the
// board. The board calls each notice at one fixed moment, named below, and the shell decides
// what follows (analytics, bars, background, scene changes).
#include <string>

#include "model/level.h"
#include "model/path.h"
#include "model/world.h"

namespace play {

// What the level number at the top shows for a level.
struct LevelNumber {
    std::string number;  // the big figure
    std::string total;   // beside it, after the slash
    std::string word;    // over the figure; empty keeps the scene's own ("LEVEL")
    bool slash = true;   // the slash between the two
};

class BoardShell {
public:
    virtual ~BoardShell() = default;

    // ---- the level on show ----
    // The world being played; null when there is no application to play for.
    virtual const model::World* World() const = 0;
    virtual int LevelIndex() const = 0;
    virtual void SetLevelIndex(int index) = 0;
    virtual bool IsTutorial() const = 0;
    // After the pause that follows a win: moves to the next level, or, after the world's last
    // one, leaves the index as it is and heads home.
    virtual void NextLevel() = 0;
    // The player's choices for the step rule, read when a path starts (by default the plain rule).
    virtual model::PathOptions PathRules() const { return {}; }
    // The level number for level `index` of `count` (by default "3" over "30").
    virtual LevelNumber NumberOf(int index, int count) const;
    // The caption that takes the number's place once it has gone: by default
    // "5 × 5  ·  LEVEL 3 / 30", in the player's language.
    virtual std::string CaptionOf(const model::Level& level, const LevelNumber& number) const;

    // ---- what happened on the board ----
    // A level was chosen for layout; nothing of it is built yet.
    virtual void LevelStarting() = 0;
    // Its dots are on the board.
    virtual void LevelLaidOut() = 0;
    // Its number is on show (never in the tutorial).
    virtual void LevelNumberShown() = 0;
    // A finger went down on a dot.
    virtual void DrawingStarted() = 0;
    // The last dot joined the path; the win sequence starts next. The win counts from here: a
    // player who leaves during the pause that follows keeps it.
    virtual void LevelWon() = 0;
    // The help was pressed; the solution is drawn next.
    virtual void HelpAsked() = 0;
    // The next-step hint was asked for; it is drawn next.
    virtual void NextStepAsked() {}
    // The board cannot be laid out and has said why in the log: the player goes home.
    virtual void LeaveRequested() = 0;
};

}  // namespace play
