// The pause after a win: a tap goes on at once, the next board comes in, the bars keep off the pill.
#include "game_fixture.h"

namespace gametest {
namespace {

TEST_F(GameTest, ATapInTheWinPauseGoesOnAtOnceAndTheNextBoardComesIn) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(3, 2)}));
    Drag(Serpentine(2, 2));
    Lift();
    ASSERT_FALSE(Maze().IsPlaying());
    // A tap anywhere on the board, well inside the two seconds.
    Platform().FingerDown(2, At(1, 1));
    host.Step();
    EXPECT_EQ(App().LevelIndex(), 0) << "a finger down alone does not skip";
    Platform().FingerUp(2, At(1, 1));
    host.Step(2);
    EXPECT_EQ(App().LevelIndex(), 1);
    EXPECT_TRUE(Maze().IsPlaying());
    EXPECT_FALSE(Maze().winBanner->ActiveSelf());
    // The dots grow in rather than appear at once, and are whole a moment later.
    play::Dot* far = DotAt(1, 2);
    EXPECT_LT(far->picture->size.x, far->unselected.size.x);
    host.StepSeconds(play::Dot::kArriveSeconds + 0.1);
    for (play::Dot* d : Maze().Dots()) EXPECT_EQ(d->picture->size, d->unselected.size);
    // Without a tap the pause is two seconds, as ever.
    Drag(Serpentine(3, 2));
    Lift();
    host.StepSeconds(1.9);
    EXPECT_FALSE(Maze().IsPlaying());
}

TEST_F(GameTest, TheBarsStayOffTheWinPillUntilTheNextLevel) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(2, 2)}));
    auto& bars = *app::MenuActionButton::Instance();
    Drag(Serpentine(2, 2));
    Lift();
    EXPECT_FALSE(bars.IsShowing());
    EXPECT_FALSE(Find("MenuHandle")->ActiveSelf());
    bars.OnClick();  // the handle's action, or a swipe
    EXPECT_FALSE(bars.IsShowing());
    host.StepSeconds(2.05);
    EXPECT_TRUE(Maze().IsPlaying());
    EXPECT_TRUE(bars.IsShowing()) << "the next level shows them as ever";
}

}  // namespace
}  // namespace gametest
