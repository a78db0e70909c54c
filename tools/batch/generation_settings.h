#pragma once
// The settings of a generation run: the board of every candidate, the acceptance rule and the
// stop rules, with the checks that keep a run from starting on boards it cannot build or solve.
#include <string>

#include "puzzle/solver.h"
#include "tools/batch/level_grade.h"

namespace tools {

inline constexpr int kNoCurves = 999;  // minCurvesCount when no path is recorded
// Largest side of a generated board: past it a board is no level anyone plays, and the run would
// only grow memory and time.
inline constexpr int kMaxGeneratedSide = 64;

struct GenerationSettings {
    int width = 5;
    int height = 5;
    int wallCount = 4;
    int minCurvesAccepted = 0;       // fewest turns of an accepted level's best path
    int levelMaxCount = 10;          // count limit, used only with stopIfMaxCountReached
    int maxTestWithoutResult = 100;  // boards in a row already met that end the run
    bool stopIfMaxCountReached = false;
    bool withLinkCheck = true;
    bool printJson = false;
    solver::Method method = solver::Method::Auto;
    // Accepted levels must also have a grade in this range (a board outside it is discarded);
    // the whole range, the default, grades nothing.
    GradeRange grades;

    // "{W}x{H}-{walls}.json".
    std::string FileName() const;
    // "" when a board can be built with these settings, else the reason (a size below 1 x 1, more
    // walls than interior edges).
    std::string BoardProblem() const;
    // "" when a run can start, else the reason: BoardProblem, or a board too large to solve.
    std::string Check() const;
};

}  // namespace tools

namespace tools {

// The settings the generator's scene starts with, which the command line also starts from.
inline GenerationSettings DesignerSettings() {
    GenerationSettings s;
    s.width = 5;
    s.height = 5;
    s.wallCount = 4;
    s.minCurvesAccepted = 6;
    s.levelMaxCount = 50;
    s.maxTestWithoutResult = 200;
    s.stopIfMaxCountReached = true;
    s.withLinkCheck = true;
    return s;
}

}  // namespace tools
