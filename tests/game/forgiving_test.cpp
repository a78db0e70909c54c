// The forgiving rules of the settings on the board, and the one rule for a fast diagonal move.
#include <algorithm>
#include <cmath>

#include "game_fixture.h"

namespace gametest {
namespace {

using platform::Vec2;
using platform::Vec3;

TEST_F(GameTest, AKeptPathSurvivesTheLiftAndTheNextTouchResumesCutsOrRestartsIt) {
    Play(WorldOf({OpenLevel(3, 3)}));
    Store().SetInt(app::Costanti::KEEP_PATH_KEY, 1);
    Drag({{0, 0}, {0, 1}, {0, 2}, {1, 2}});
    Lift();
    EXPECT_EQ(Path(), Cells({{0, 0}, {0, 1}, {0, 2}, {1, 2}})) << "the lift keeps it";
    EXPECT_EQ(SetCount(), 4);
    EXPECT_EQ(Maze().lead->PositionCount(), 0);
    // Down on its end: it goes on from there.
    Drag({{1, 2}, {1, 1}});
    EXPECT_EQ(Path(), Cells({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}}));
    Lift();
    // Down on an earlier dot: cut back to it, and on from there.
    Drag({{0, 1}, {1, 1}});
    EXPECT_EQ(Path(), Cells({{0, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(SetCount(), 3);
    EXPECT_FALSE(DotAt(0, 2)->IsSet());
    Lift();
    // Down off the path: a new path.
    Drag({{2, 2}});
    EXPECT_EQ(Path(), Cells({{2, 2}}));
    EXPECT_EQ(SetCount(), 1);
    Lift();
    // A kept path still wins the board as usual.
    Drag({{2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}});
    EXPECT_FALSE(Maze().IsPlaying());
}

TEST_F(GameTest, WithBothRulesOnASlipCostsOnlyTheStepsTakenBack) {
    Play(WorldOf({OpenLevel(4, 4)}));
    Store().SetInt(app::Costanti::KEEP_PATH_KEY, 1);
    Store().SetInt(app::Costanti::DRAG_BACK_UNDO_KEY, 1);
    Drag({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2}});
    Lift();                          // the slip
    Drag({{1, 2}, {1, 3}, {0, 3}});  // two steps taken back
    EXPECT_EQ(Path(), Cells({{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(SetCount(), 4);
}

TEST_F(GameTest, WithTheRulesOffALiftStillErasesThePath) {
    Play(WorldOf({OpenLevel(3, 3)}));
    Drag({{0, 0}, {0, 1}});
    Lift();
    EXPECT_TRUE(Path().empty());
    EXPECT_EQ(SetCount(), 0);
}

// A diagonal move is refused at every speed, with the cue on the dot the finger reached, however
// the finger's way crosses the corner dots' touch areas within the frame.
TEST_F(GameTest, AFastDiagonalIsRefusedWithTheCueOnTheDotReached) {
    struct Way {
        const char* name;
        Vec2 from, to;  // off the two dots' centres, in board units (y up)
    };
    // The second and third clip the touch area of the corner dot (0, 1) or (1, 0) on the way.
    const std::vector<Way> ways = {
        {"centre to centre", {0, 0}, {0, 0}},
        {"by the right edge", {0.42f, -0.05f}, {0.0f, 0.42f}},
        {"by the lower edge", {-0.05f, -0.42f}, {-0.42f, 0.0f}},
    };
    for (const Way& w : ways)
        for (float perFrame : {0.05f, 0.8f, 2.5f, 100.0f}) {
            SCOPED_TRACE(std::string(w.name) + ", board units per frame: " + std::to_string(perFrame));
            Play(WorldOf({OpenLevel(3, 3)}));
            const Vec2 p = At(0, 0) + w.from;
            const Vec2 q = At(1, 1) + w.to;
            Platform().FingerDown(1, p);
            host.Step();
            // Slow ways are straight but sampled; a sample inside a corner dot is the finger on
            // it, so the slow ones run only where no sample lands on a corner dot.
            const int frames = std::max(1, int(std::ceil((q - p).Length() / perFrame)));
            bool onCorner = false;
            for (int k = 1; k < frames; ++k) {
                const Vec2 at = p + (q - p) * (float(k) / float(frames));
                for (Vec2 corner : {At(0, 1), At(1, 0)}) onCorner |= (at - corner).Length() < 0.45f;
            }
            if (onCorner) {
                Lift();
                continue;
            }
            for (int k = 1; k <= frames; ++k) {
                Platform().FingerMove(1, p + (q - p) * (float(k) / float(frames)));
                host.Step();
            }
            EXPECT_EQ(Path(), Cells({{0, 0}}));
            const platform::GameObject* ring = Maze().refusalCue->gameObject();
            EXPECT_TRUE(ring->ActiveSelf());
            EXPECT_LT(Vec3::Distance(ring->WorldPosition(), DotAt(1, 1)->gameObject()->WorldPosition()), 0.07f);
            Lift();
        }
}

}  // namespace
}  // namespace gametest
