#pragma once
// A board's grade as the player reads it, for the endless chooser and every level's caption, and
// the grades worked out so far: a board is graded once while the game runs.
#include <optional>
#include <string>

#include "model/level.h"
#include "model/path.h"
#include "puzzle/grader.h"

namespace app {

// The grade in the player's language: "Warm-up", "Thinking", "Tricky", "Fiendish".
std::string GradeText(int grade);

// The grade of a board already worked out, or nothing.
std::optional<int> KnownGrade(const model::LevelBoard& board);
void RememberGrade(const model::LevelBoard& board, int grade);
// Forgets every grade worked out (a test starts from none).
void ForgetGrades();
// The grade of any level: the one known, or worked out now (at once, however long it takes) and
// remembered.
int GradeOfLevel(const model::Level& level);

// A board's grading a slice at a time, for a frame task: the hardest shipped board takes about
// 0.15 s on a desktop, several times that on a phone.
class GradeSlices {
public:
    explicit GradeSlices(const model::LevelBoard& board);
    // Grades on for about budgetMs (turns of the solve until the budget is spent, at least one);
    // true once the grade is known, and then it is remembered.
    bool Work(double budgetMs);
    int Grade() const { return run_.Result().grade; }

private:
    model::LevelBoard board_;
    solver::GradeRun run_;
};

// A level's caption with its grade below it ("5 × 5  ·  LEVEL 3 / 30", then "Tricky"); unchanged
// for a board without a covering path.
std::string WithGrade(const std::string& caption, int grade);

}  // namespace app
