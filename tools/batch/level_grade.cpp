/*
 * Grades a level by turning it into a solver board, and turns grades and grade ranges into text
 * and back.
 */
#include "tools/batch/level_grade.h"

#include "tools/batch/solver_bridge.h"

namespace tools {

solver::Grade GradeLevel(const model::Level& level) { return solver::GradeBoard(BoardOf(level)); }

// A negative grade gets its name alone, without the number.
std::string GradeLabel(int grade) {
    if (grade < 0) return solver::GradeName(grade);
    return std::to_string(grade) + " " + solver::GradeName(grade);
}

// If both ends are bad, the lower end is the one reported: 5 to 7 complains about 5.
std::string GradeRange::Check() const {
    auto bad = [](int g) { return g < solver::kGradeWalkable || g > solver::kGradeNested; };
    if (bad(min) || bad(max))
        return "a grade is 0 (walkable), 1 (deduction), 2 (one what-if) or 3 (nested), not " +
               std::to_string(bad(min) ? min : max);
    if (min > max) return "the lowest grade " + std::to_string(min) + " is above the highest " + std::to_string(max);
    return "";
}

std::string GradeRange::Text() const {
    if (min == max) return "grade " + std::to_string(min);
    return "grades " + std::to_string(min) + " to " + std::to_string(max);
}

// Names match exactly, with hyphens for spaces, so "one what-if" must be given as "one-what-if".
// Longer numbers such as "12" give -1.
int ParseGrade(const std::string& text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text[0] - '0';
    for (int g = solver::kGradeWalkable; g <= solver::kGradeNested; ++g) {
        std::string name = solver::GradeName(g);
        for (char& c : name)
            if (c == ' ') c = '-';
        if (text == name) return g;
    }
    return -1;
}

}  // namespace tools
