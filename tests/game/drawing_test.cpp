// Drawing the path with one finger, and what follows the winning move.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/autoplay.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using platform::Vec3;

TEST_F(GameTest, FollowingTheSolutionWinsAndAdvancesThenEndsTheWorldAtHome) {
    Play(WorldOf({OpenLevel(3, 3), OpenLevel(2, 3), OpenLevel(2, 2)}), 0, "3x3");
    Drag(Serpentine(3, 3));
    EXPECT_TRUE(log.Contains("You Win!"));
    EXPECT_FALSE(Maze().IsPlaying());
    ASSERT_FALSE(Platform().Audio().played.empty());
    EXPECT_EQ(Platform().Audio().played.back(), "win_chime");
    EXPECT_EQ(Path(), Cells(Serpentine(3, 3)));
    // A wave runs along the path before the banner.
    EXPECT_FALSE(Maze().winBanner->ActiveSelf());
    host.StepSeconds(Maze().WaveSeconds());
    EXPECT_TRUE(Maze().winBanner->ActiveSelf());

    // The completed path stays during the pause, even when the finger lifts.
    Lift();
    EXPECT_EQ(Path().size(), 9u);
    EXPECT_EQ(SetCount(), 9);
    host.StepSeconds(1.85 - Maze().WaveSeconds());
    EXPECT_EQ(App().LevelIndex(), 0);
    host.StepSeconds(0.15);
    EXPECT_EQ(App().LevelIndex(), 1);
    EXPECT_TRUE(Maze().IsPlaying());
    EXPECT_EQ(Maze().Dots().size(), 6u);
    EXPECT_TRUE(Path().empty());
    EXPECT_FALSE(Maze().winBanner->ActiveSelf());
    EXPECT_EQ(StoredInt(Platform().PrefDir(), "3x3"), 1);  // flushed to the file

    Drag(Serpentine(2, 3));
    Lift();
    host.StepSeconds(2.05);
    EXPECT_EQ(App().LevelIndex(), 2);
    EXPECT_EQ(StoredInt(Platform().PrefDir(), "3x3"), 2);

    // The last level: the board empties and the home screen opens behind the fade.
    log.Clear();
    Drag(Serpentine(2, 2));
    host.StepSeconds(2.05);
    EXPECT_TRUE(Maze().Dots().empty());
    EXPECT_FALSE(Maze().IsPlaying());
    EXPECT_TRUE(log.Contains("Loading scene async: 01_Home"));
    EXPECT_EQ(App().LevelIndex(), 2);
    auto* light = app::SceneLoader::Find()->lightImage.get();
    EXPECT_TRUE(light->blocksTouches);
    host.StepSeconds(0.6);
    EXPECT_EQ(SceneName(), "01_Home");
    EXPECT_EQ(StoredInt(Platform().PrefDir(), "3x3"), 2);
}

TEST_F(GameTest, TutorialLevelsAdvanceWithoutStoringProgress) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(2, 2)}), 0, "", /*firstRun=*/true, app::Costanti::TUTORIAL_SCENE);
    auto keysBefore = Platform().Services().settings->Keys();
    Drag(Serpentine(2, 2));
    host.StepSeconds(2.05);
    EXPECT_EQ(App().LevelIndex(), 1);
    EXPECT_TRUE(Maze().IsPlaying());
    EXPECT_EQ(Platform().Services().settings->Keys(), keysBefore);
}

// A drag over a 3 x 3 board with the given walls. The step rule itself is tested at the rules core;
// these show that fingers reach it with the level's own cells.
struct StepCase {
    const char* name;
    std::vector<Wall> oneSided;  // on an open board
    std::vector<Step> drag;      // starts at (1,1)
    size_t pathLength;
};

TEST_F(GameTest, StepsAreTakenOnlyToFreeOrthogonalNeighbours) {
    const std::vector<StepCase> cases = {
        // The finger crosses the corner: nothing until it rests on a neighbour.
        {"diagonal past the corner, then on", {}, {{1, 1}, {2, 2}, {1, 2}}, 2},
        // The walls are the level's own flags, read on the cell being left.
        {"wall only on the cell left", {{1, 1, 0}}, {{1, 1}, {0, 1}}, 1},
        {"wall only on the cell entered", {{2, 1, 0}}, {{1, 1}, {2, 1}}, 2},
        {"revisit of the previous dot", {}, {{1, 1}, {1, 2}, {1, 1}}, 2},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        model::Level level = LevelOfText("o o o/o o o/o o o");
        for (auto [r, col, side] : c.oneSided) FlagOneSide(level, r, col, side);
        Play(WorldOf({level}));
        Drag(c.drag);
        EXPECT_EQ(Input().Positions().size(), c.pathLength);
        EXPECT_EQ(Path().size(), c.pathLength);
        EXPECT_EQ(size_t(SetCount()), c.pathLength);
        Lift();
    }
}

// A finger moved through the centres of `waypoints` (cells), each leg cut into frames of at most
// `perFrame` board units: small steps are a slow drag, large ones a fast one.
void Stroke(GameTest& t, const std::vector<Step>& waypoints, float perFrame) {
    platform::Vec2 p = t.At(waypoints[0].first, waypoints[0].second);
    t.Platform().FingerDown(1, p);
    t.host.Step();
    for (size_t i = 1; i < waypoints.size(); ++i) {
        const platform::Vec2 q = t.At(waypoints[i].first, waypoints[i].second);
        const int frames = std::max(1, int(std::ceil((q - p).Length() / perFrame)));
        for (int k = 1; k <= frames; ++k) {
            t.Platform().FingerMove(1, p + (q - p) * (float(k) / float(frames)));
            t.host.Step();
        }
        p = q;
    }
}

TEST_F(GameTest, AFastDragDrawsWhatASlowOneDraws) {
    struct Case {
        const char* name;
        const char* board;
        std::vector<Step> waypoints;
        std::vector<Step> path;
    };
    const char* const kOpen = "o o o o o/o o o o o/o o o o o/o o o o o/o o o o o";
    const std::vector<Case> cases = {
        {"straight", kOpen, {{0, 0}, {0, 4}}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {"around corners",
         kOpen,
         {{0, 0}, {0, 2}, {2, 2}, {2, 0}},
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
        // The cells past a wall are crossed but never entered.
        {"into a wall",
         "o o o|o o/o o o o o/o o o o o/o o o o o/o o o o o",
         {{0, 0}, {0, 4}, {1, 4}},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"back over its own path", kOpen, {{0, 0}, {0, 3}, {0, 0}, {1, 0}}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        // Across the corners between dots: no diagonal step, and no jump to the far dot.
        {"diagonal", kOpen, {{0, 0}, {2, 2}}, {{0, 0}}},
        {"the whole board",
         kOpen,
         {{0, 0}, {0, 4}, {1, 4}, {1, 0}, {2, 0}, {2, 4}, {3, 4}, {3, 0}, {4, 0}, {4, 4}},
         Serpentine(5, 5)},
    };
    for (const Case& c : cases)
        for (float perFrame : {0.05f, 0.8f, 2.5f, 100.0f}) {
            SCOPED_TRACE(std::string(c.name) + ", board units per frame: " + std::to_string(perFrame));
            Play(WorldOf({LevelOfText(c.board), OpenLevel(2, 2)}));
            Stroke(*this, c.waypoints, perFrame);
            EXPECT_EQ(Path(), Cells(c.path));
            EXPECT_EQ(SetCount(), int(c.path.size()));
            EXPECT_EQ(Maze().IsPlaying(), c.path.size() < 25);
            Lift();
        }
}

TEST_F(GameTest, RefusedStepsAreCuedOnceAtTheDotAndALeadFollowsTheFinger) {
    // A wall between (1,1) and (1,2).
    Play(WorldOf({LevelOfText("o o o/o o|o/o o o")}));
    auto refusals = [&] {
        const auto& played = Platform().Audio().played;
        return std::count(played.begin(), played.end(), "refusal_tone");
    };
    // The cue is over that dot.
    auto ringShown = [&](int row, int column) {
        const platform::GameObject* ring = Maze().refusalCue->gameObject();
        return ring->ActiveSelf() &&
               Vec3::Distance(ring->WorldPosition(), DotAt(row, column)->gameObject()->WorldPosition()) < 0.07f;
    };
    Drag({{1, 1}});
    host.Step(3);  // resting on the path's own last dot is no step
    EXPECT_EQ(refusals(), 0);

    Drag({{1, 1}, {1, 2}});  // the wall
    EXPECT_TRUE(ringShown(1, 2));
    EXPECT_FALSE(ringShown(1, 1));
    host.Step(5);  // resting on the refused dot cues it once
    EXPECT_EQ(refusals(), 1);
    host.StepSeconds(play::MazeManager::kRefusalSeconds);
    EXPECT_FALSE(Maze().refusalCue->gameObject()->ActiveSelf());

    Drag({{1, 1}, {0, 1}, {1, 1}});  // back onto the previous dot
    EXPECT_EQ(refusals(), 2);
    EXPECT_TRUE(ringShown(1, 1));
    EXPECT_EQ(Path().size(), 2u);

    // The lead runs from the last dot to the finger, between the dots too, and goes with it.
    const platform::Vec2 between = (At(0, 1) + At(0, 2)) * 0.5f;
    Platform().FingerMove(1, between);
    host.Step();
    ASSERT_EQ(Maze().lead->PositionCount(), 2);
    EXPECT_EQ(Maze().lead->GetPosition(0), (Vec3{1, 0, 0}));
    EXPECT_NEAR(Maze().lead->GetPosition(1).x, 1.5f, 1e-4);
    EXPECT_NEAR(Maze().lead->GetPosition(1).y, 0.0f, 1e-4);
    Lift();
    EXPECT_EQ(Maze().lead->PositionCount(), 0);
}

TEST_F(GameTest, TheWinWaveRunsAlongThePathInOrder) {
    Play(WorldOf({OpenLevel(4, 1), OpenLevel(2, 2)}));
    Drag({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    EXPECT_EQ(Maze().lead->PositionCount(), 0);
    auto size = [&](int column) { return DotAt(0, column)->picture->size.x; };
    const float rest = DotAt(0, 0)->selected.size.x;
    host.StepSeconds(play::Dot::kCelebrateSeconds / 2);
    EXPECT_GT(size(0), rest * 1.2f);
    EXPECT_EQ(size(3), rest);
    host.StepSeconds(Maze().WaveSeconds() - play::Dot::kCelebrateSeconds / 2);
    for (int column = 0; column < 4; ++column) EXPECT_EQ(size(column), rest) << column;
    EXPECT_TRUE(Maze().winBanner->ActiveSelf());
}

TEST_F(GameTest, EveryFrameOnADotIsLoggedAndASecondFingerIsRefused) {
    Play(WorldOf({OpenLevel(3, 3)}));
    Drag({{0, 0}, {0, 1}});
    EXPECT_TRUE(log.Contains("Started on: 0-0"));
    host.Step(2);  // resting on (0,1)
    EXPECT_EQ(log.Count("0-1"), 3);

    log.Clear();
    Platform().FingerDown(2, At(2, 2));
    host.Step();
    Platform().FingerMove(2, At(2, 1));
    host.Step();
    EXPECT_EQ(log.Count("Not same finger"), 2);
    EXPECT_EQ(Input().Positions().size(), 2u);

    // Its lift erases the first finger's path, and the first finger is no longer tracked.
    Lift(2);
    EXPECT_TRUE(Path().empty());
    EXPECT_EQ(SetCount(), 0);
    log.Clear();
    Platform().FingerMove(1, At(0, 2));
    host.Step();
    EXPECT_EQ(log.Count("Not same finger"), 1);
    EXPECT_TRUE(Path().empty());
}

TEST_F(GameTest, LiftingBeforeTheEndErasesThePathAndOutsideTouchesDrawNothing) {
    Play(WorldOf({OpenLevel(3, 3)}));
    Drag({{0, 0}, {0, 1}, {0, 2}, {1, 2}});
    EXPECT_EQ(SetCount(), 4);
    Lift();
    EXPECT_TRUE(Path().empty());
    EXPECT_EQ(SetCount(), 0);
    EXPECT_TRUE(Input().Positions().empty());
    EXPECT_FALSE(Input().TrackedFinger());

    // A drag that starts beside the board draws nothing once it reaches the dots.
    Platform().FingerDown(1, {At(0, 0).x - 1.2f, At(0, 0).y});
    host.Step();
    EXPECT_TRUE(log.Contains("Click outside dot"));
    Platform().FingerMove(1, At(0, 0));
    host.Step();
    Platform().FingerMove(1, At(0, 1));
    host.Step();
    EXPECT_TRUE(Path().empty());
    Lift();
    Drag({{2, 2}});
    EXPECT_EQ(Path().size(), 1u);
}

TEST_F(GameTest, ATouchBeginningOverAButtonNeverDraws) {
    Play(WorldOf({OpenLevel(3, 3)}));
    Drag({{2, 0}, {2, 1}});
    // Second finger: begins on the help button, is dragged over the dots and lifted there.
    auto* help = Find("HelpButton")->GetComponent<platform::UIRect>();
    auto r = help->ScreenRect();
    Platform().FingerDownScreen(3, {r.x + r.w / 2, r.y + r.h / 2});
    host.Step();
    Platform().FingerMoveScreen(3, Platform().WorldToScreen(At(1, 1)));
    host.Step();
    Platform().FingerUpScreen(3, Platform().WorldToScreen(At(1, 1)));
    host.Step();
    EXPECT_EQ(Path().size(), 2u);
    EXPECT_EQ(Input().TrackedFinger(), 1);
    EXPECT_EQ(log.Count("Not same finger"), 0);
}

TEST_F(GameTest, AfterTheWinningMoveTouchesAreIgnoredUntilTheNextLayout) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(2, 2)}));
    Drag(Serpentine(2, 2));
    Lift();
    log.Clear();
    Drag({{0, 0}, {0, 1}});
    EXPECT_FALSE(log.Contains("Started on: 0-0"));
    EXPECT_FALSE(Input().TrackedFinger());
    Lift();
    EXPECT_EQ(Path().size(), 4u);
    host.StepSeconds(2.05);
    Drag({{0, 0}, {0, 1}});
    EXPECT_EQ(Path().size(), 2u);
}

TEST_F(GameTest, AOneDotBoardIsWonByTheTouch) {
    Play(WorldOf({OpenLevel(1, 1)}));
    Drag({{0, 0}});
    EXPECT_TRUE(log.Contains("You Win!"));
    EXPECT_FALSE(Maze().IsPlaying());
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameTest, AutoplayDrawsEachStoredSolutionThroughTheTouchService) {
    const model::Level zigzag =
        LevelOfText("o o o/o o o/o o o", {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {2, 0}});
    Play(WorldOf({zigzag, OpenLevel(2, 3)}), 0, "3x3");
    app::Autoplay autoplay(Engine());
    for (int frame = 0; frame < 600 && SceneName() == "02_Game"; ++frame) {
        autoplay.BeforeFrame();
        host.Step();
    }
    EXPECT_EQ(log.Count("You Win!"), 2);
    EXPECT_TRUE(log.Contains("Started on: 0-2"));
    EXPECT_EQ(autoplay.Drawn(), 2);
    EXPECT_EQ(SceneName(), "01_Home");
}

}  // namespace
}  // namespace gametest
