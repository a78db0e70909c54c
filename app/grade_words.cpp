#include "app/grade_words.h"

#include "model/path.h"
#include "platform/localisation.h"
#include "puzzle/grader.h"

namespace app {

std::string GradeText(int grade) {
    const std::string key = "grade." + std::to_string(grade);
    return platform::Localisation::Current().Get(key, solver::GradeWord(grade));
}

int GradeOfLevel(const model::Level& level) { return solver::GradeBoard(model::LevelBoard::Of(level)).grade; }

std::string WithGrade(const std::string& caption, int grade) {
    // On a line of its own: the caption and the word together are too wide for the bar.
    return grade < 0 ? caption : caption + "<br>" + GradeText(grade);
}

}  // namespace app
