#pragma once
// The grade of a level (puzzle/grader.h) for the tools: computed from the level's walls whenever
// it is asked for, never stored in the level file. And the range of grades a run or a filter keeps.
#include <string>

#include "model/level.h"
#include "puzzle/grader.h"

namespace tools {

solver::Grade GradeLevel(const model::Level& level);
// "2 one what-if" and the like.
std::string GradeLabel(int grade);

// Grades from min to max, both kept. The whole range (0 to 3) keeps every board with a path.
struct GradeRange {
    int min = solver::kGradeWalkable;
    int max = solver::kGradeNested;
    // True when the range leaves some grade out, so that boards must be graded.
    bool Filters() const { return min > solver::kGradeWalkable || max < solver::kGradeNested; }
    bool Holds(int grade) const { return grade >= min && grade <= max; }
    // "" when both ends are grades and min <= max, else the reason.
    std::string Check() const;
    // "grade 2", "grades 1 to 3".
    std::string Text() const;
};

// A grade from the command line: 0 to 3, or a grade's name ("walkable", "deduction",
// "one-what-if", "nested"); -1 when it is neither.
int ParseGrade(const std::string& text);

}  // namespace tools
