// The two kinds of help on the board, and what help costs in daily and endless play.
#include "app/endless.h"
#include "game_fixture.h"
#include "scenes/endless_scenes.h"

namespace gametest {
namespace {

// Plays a board through the game fixture and checks what each kind of help draws, then follows
// daily and endless play to see how a helped solve is counted. The hint test compares the dots of
// the hint line with the stored solution, both on it and off it. The mode tests share a fixture
// that opens the settings, loads a scene, steps until its board is ready and solves it by dragging
// along the stored solution. The settings have to be written before the scene is loaded.
TEST_F(GameTest, TheNextStepShowsTheSolutionsNextDotsOrTheFirstWrongOneAndGoesWithThePath) {
    // The stored solution runs along the rows: (0,0) (0,1) (0,2) (1,2) ...
    Play(WorldOf({OpenLevel(3, 3)}));
    ASSERT_TRUE(Platform().TapButton("NextStepButton"));
    host.Step();
    EXPECT_EQ(Maze().hint->Points(), Cells({{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(Maze().solution->PositionCount(), 0) << "not the whole solution";
    Drag({{0, 0}, {0, 1}});
    EXPECT_EQ(Maze().hint->PositionCount(), 0) << "a step of the path takes the hint away";
    Maze().ShowNextStep();
    EXPECT_EQ(Maze().hint->Points(), Cells({{0, 1}, {0, 2}, {1, 2}, {1, 1}}));
    Lift();
    // Off the solution: the first wrong dot is marked instead.
    Drag({{0, 0}, {1, 0}, {1, 1}});
    Maze().ShowNextStep();
    EXPECT_EQ(Maze().hint->PositionCount(), 0);
    ASSERT_TRUE(Maze().hintWrong->ActiveSelf());
    // The solution goes from 0-0 to 0-1, so of the path 0-0, 1-0, 1-1 the second dot is already
    // the first wrong one.
    EXPECT_LT(platform::Vec3::Distance(Maze().hintWrong->WorldPosition(), DotAt(1, 0)->gameObject()->WorldPosition()),
              1e-4f);
    EXPECT_TRUE(log.Contains("Next step: off the solution at 1-0"));
}

struct ModeTest : GameTest {
    // The day set for a test outlives the fixture, so it is taken back here or later tests would
    // play on it.
    ~ModeTest() override { app::SetTodayForTesting(std::nullopt); }
    // Puts the settings in place before loading the scene, with the first run marked as done. The
    // endless seed is fixed before the next step, so that the boards do not depend on chance.
    void Open(const std::string& scene, std::optional<app::BoardRecipe> choice = std::nullopt) {
        Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        Store().SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        ASSERT_TRUE(host.Load("test_application"));
        host.Step();
        if (choice) app::StoreEndlessChoice(Store(), *choice);
        ASSERT_TRUE(host.Load(scene));
        if (scene == scenes::kEndlessGameScene) app::EndlessPlay::Instance()->seed = 11;
    }
    // Asks for a live instance before touching the board, which may not exist yet. The limit of
    // 5000 steps turns a board that never comes into a failed test instead of an endless loop.
    bool StepUntilPlaying() {
        for (int i = 0; i < 5000; ++i) {
            host.Step();
            if (play::MazeManager::HasLiveInstance() && Maze().IsPlaying()) return true;
        }
        return false;
    }
    // Needs a board in play whose level holds a solution, as the optional is read unchecked.
    void Solve() {
        std::vector<Step> steps;
        for (const auto& c : *Maze().CurrentLevel()->Solution()) steps.push_back({c.Row(), c.Column()});
        Drag(steps);
        Lift();
    }
};

TEST_F(ModeTest, TheDailySolutionAsksFirstAndASolveAfterItKeepsTheStreakAsItWas) {
    app::SetTodayForTesting(app::CivilDate{2026, 12, 21});  // a Monday: the smallest board
    Open(scenes::kDailyScene);
    ASSERT_TRUE(StepUntilPlaying());
    ASSERT_TRUE(Platform().TapButton("HelpButton"));
    host.Step();
    EXPECT_TRUE(Find("DailyHelpPanel")->ActiveSelf()) << "it says what it costs first";
    EXPECT_EQ(Maze().solution->PositionCount(), 0);
    ASSERT_TRUE(Platform().TapButton("CancelHelpButton"));
    host.Step();
    EXPECT_EQ(Maze().solution->PositionCount(), 0);
    ASSERT_TRUE(Platform().TapButton("HelpButton"));
    host.Step();
    ASSERT_TRUE(Platform().TapButton("ConfirmHelpButton"));
    host.Step();
    EXPECT_GT(Maze().solution->PositionCount(), 0);
    Solve();
    // The streak began at 0 and stays there, although the board was solved.
    EXPECT_EQ(app::ReadDailyStreak(Store(), {2026, 12, 21}).current, 0);
    EXPECT_TRUE(log.Contains("Daily solved with the solution shown: not counted for the streak"));
}

TEST_F(ModeTest, EndlessCountsSolvedAndHelpedApartAndItsNumberGoesOnFromThem) {
    const app::BoardRecipe recipe{4, 4, app::Difficulty::Easy};
    Open(scenes::kEndlessGameScene, recipe);
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_EQ(Maze().levelText->text, "1");
    Solve();
    host.StepSeconds(2.1);
    ASSERT_TRUE(StepUntilPlaying());
    // The number is one more than the solved and helped boards together: 1 + 0 + 0, then 1 + 1 +
    // 0, and 1 + 1 + 1 = 3 on the later visit.
    EXPECT_EQ(Maze().levelText->text, "2");
    Maze().ShowNextStep();
    Solve();
    EXPECT_EQ(Store().GetInt(app::EndlessSolvedKey(recipe)), 1);
    EXPECT_EQ(Store().GetInt(app::EndlessHelpedKey(recipe)), 1);
    // A new visit goes on counting.
    Open(scenes::kEndlessGameScene, recipe);
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_EQ(Maze().levelText->text, "3");
}

}  // namespace
}  // namespace gametest
