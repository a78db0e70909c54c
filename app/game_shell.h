#pragma once
// The game's side of the board: answers the board from the application object and turns what
// happens on the board into the shell's work, the same calls in the same order as ever:
// analytics, the bars, the background picture, the way home.
#include <optional>
#include <string>

#include "model/path.h"
#include "platform/core/engine.h"
#include "platform/core/task.h"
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
    // The board's caption with the level's grade in words. A grade not yet known is worked out
    // by a frame task, a slice a frame, and the caption gains its word then: no level waits for
    // its grade to start.
    std::string CaptionOf(const model::Level& level, const play::LevelNumber& number) const override;

    void LevelStarting() override;     // "level_start"
    void LevelLaidOut() override;      // the background picture follows the level
    void LevelNumberShown() override;  // the bars come with the number; the grading starts
    void DrawingStarted() override;    // and go when drawing starts
    void LevelWon() override;          // "level_complete", then the progress is stored
    void HelpAsked() override;         // "asked"
    void LeaveRequested() override;    // home, behind the fade where the scene has one

    // The grading's share of a frame, in milliseconds.
    double gradeBudgetMs = 4;

private:
    // Grades the level on show, then the next one of the world, so that it starts with its word.
    platform::Task GradeInSlices(model::LevelBoard board, std::optional<model::LevelBoard> next);
    // The caption of the board on show, once its grade is known.
    void ShowGrade(const model::LevelBoard& board);

    // The caption on show without its word, and its board, while the grade is being worked out.
    mutable std::optional<model::LevelBoard> waiting_;
    mutable std::string waitingCaption_;
};

}  // namespace app
