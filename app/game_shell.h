#pragma once
// The game's side of the board: answers the board from the application object and turns what
// happens on the board into the shell's work, the same calls in the same order as ever:
// analytics, the bars, the background picture, the way home.
#include "platform/core/engine.h"
#include "play/board_shell.h"

namespace app {

class GameShell : public platform::Behaviour<GameShell>, public play::BoardShell {
public:
    const model::World* World() const override;
    int LevelIndex() const override;
    void SetLevelIndex(int index) override;
    bool IsTutorial() const override;
    void NextLevel() override;
    model::PathOptions PathRules() const override;  // the forgiving rules from the settings
    // The board's caption with the level's grade in words.
    std::string CaptionOf(const model::Level& level, const play::LevelNumber& number) const override;

    void LevelStarting() override;     // "level_start"
    void LevelLaidOut() override;      // the background picture follows the level
    void LevelNumberShown() override;  // the bars come with the number
    void DrawingStarted() override;    // and go when drawing starts
    void LevelWon() override;          // "level_complete", then the progress is stored
    void HelpAsked() override;         // "asked"
    void LeaveRequested() override;    // home, behind the fade where the scene has one
};

}  // namespace app
