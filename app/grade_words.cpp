#include "app/grade_words.h"

#include <chrono>
#include <unordered_map>

#include "platform/localisation.h"

namespace app {

namespace {

// Boards by size and walls. Every shipped world together has a few hundred boards; the bound only
// keeps a very long session from growing without end.
constexpr size_t kMostRemembered = 4096;

std::string KeyOf(const model::LevelBoard& board) {
    std::string key = std::to_string(board.width) + "x" + std::to_string(board.height) + ":";
    key.append(board.walls.begin(), board.walls.end());
    return key;
}

std::unordered_map<std::string, int>& Remembered() {
    static std::unordered_map<std::string, int> grades;
    return grades;
}

}  // namespace

std::string GradeText(int grade) {
    const std::string key = "grade." + std::to_string(grade);
    return platform::Localisation::Current().Get(key, solver::GradeWord(grade));
}

std::optional<int> KnownGrade(const model::LevelBoard& board) {
    const auto& grades = Remembered();
    const auto it = grades.find(KeyOf(board));
    if (it == grades.end()) return std::nullopt;
    return it->second;
}

void RememberGrade(const model::LevelBoard& board, int grade) {
    auto& grades = Remembered();
    if (grades.size() >= kMostRemembered) grades.clear();
    grades[KeyOf(board)] = grade;
}

void ForgetGrades() { Remembered().clear(); }

int GradeOfLevel(const model::Level& level) {
    const model::LevelBoard board = model::LevelBoard::Of(level);
    if (const std::optional<int> known = KnownGrade(board)) return *known;
    const int grade = solver::GradeBoard(board).grade;
    RememberGrade(board, grade);
    return grade;
}

GradeSlices::GradeSlices(const model::LevelBoard& board) : board_(board), run_(board_) {}

bool GradeSlices::Work(double budgetMs) {
    // A turn of the solve is at most a millisecond or two: a slice may overrun its budget by one.
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    while (!run_.Step())
        if (std::chrono::duration<double, std::milli>(Clock::now() - began).count() >= budgetMs) return false;
    RememberGrade(board_, run_.Result().grade);
    return true;
}

std::string WithGrade(const std::string& caption, int grade) {
    // On a line of its own: the caption and the word together are too wide for the bar.
    return grade < 0 ? caption : caption + "<br>" + GradeText(grade);
}

}  // namespace app
