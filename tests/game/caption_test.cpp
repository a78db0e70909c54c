// The level caption's grade word: worked out by a frame task after the level is laid out, the next
// level's ahead of it, and never twice for one board.
#include "app/grade_words.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using test_boards::kDeductionBoard;
using test_boards::kWhatIfBoard;

struct Forgetting {
    Forgetting() { app::ForgetGrades(); }
    ~Forgetting() { app::ForgetGrades(); }
};

class CaptionTest : public GameTest {
protected:
    // Play() without its frame: the board scene loaded and laid out, no frame run yet.
    void LoadBoard(model::World world) {
        Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        Store().SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        ASSERT_TRUE(host.Load("test_application"));
        host.Step();
        App().SetWorld(std::move(world));
        App().SetLevelIndex(0);
        ASSERT_TRUE(host.Load(app::Costanti::GAME_SCENE));
    }
};

TEST_F(CaptionTest, TheCaptionGainsItsGradeOnceWorkedOutAndAKnownGradeIsShownAtOnce) {
    const Forgetting forgetting;
    const model::Level first = LevelOfText(kDeductionBoard), second = LevelOfText(kWhatIfBoard);
    const model::LevelBoard firstBoard = model::LevelBoard::Of(first), secondBoard = model::LevelBoard::Of(second);
    LoadBoard(WorldOf({first, second}));
    // Laid out without waiting for the grade: the caption has no word yet.
    EXPECT_EQ(Maze().caption->text, "4 \u00d7 3  \u00b7  LEVEL 1 / 2");
    EXPECT_FALSE(app::KnownGrade(firstBoard));
    host.Step(3);
    EXPECT_EQ(app::KnownGrade(firstBoard), solver::kGradeDeduction);
    EXPECT_EQ(app::KnownGrade(secondBoard), solver::kGradeWhatIf) << "the next level is graded ahead";
    EXPECT_EQ(Maze().caption->text, "4 \u00d7 3  \u00b7  LEVEL 1 / 2<br>Thinking");
    host.StepSeconds(2.12);
    EXPECT_TRUE(Maze().caption->gameObject()->ActiveSelf());
    EXPECT_EQ(Maze().caption->text, "4 \u00d7 3  \u00b7  LEVEL 1 / 2<br>Thinking");

    // A grade known is not worked out again: told a wrong one, the caption keeps it.
    app::RememberGrade(secondBoard, solver::kGradeNested);
    Play(WorldOf({first, second}), 1);
    EXPECT_EQ(Maze().caption->text, "4 \u00d7 4  \u00b7  LEVEL 2 / 2<br>Fiendish");
    host.StepSeconds(2.12);
    EXPECT_EQ(Maze().caption->text, "4 \u00d7 4  \u00b7  LEVEL 2 / 2<br>Fiendish");
    EXPECT_EQ(app::KnownGrade(secondBoard), solver::kGradeNested);
}

}  // namespace
}  // namespace gametest
