// Laying out the board: geometry, wall pieces, level labels, bars, help, and boards that cannot be
// laid out as stored.
#include <algorithm>
#include <cmath>

#include "app/popup_panel.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using platform::Vec3;

TEST_F(GameTest, BoardGeometryCentresTheBoardAndPutsEachDotOnItsCell) {
    struct Case {
        int w, h;
        Vec3 container, solution;
    };
    for (const Case& c : {Case{5, 5, {-2, 2, 0}, {-2, -2, 0}}, Case{3, 4, {-1, 1.5f, 0}, {-1, -1.5f, 0}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Play(WorldOf({OpenLevel(c.w, c.h)}));
        EXPECT_EQ(Maze().gameObject()->LocalPosition(), c.container);
        EXPECT_EQ(Maze().solution->gameObject()->LocalPosition(), c.solution);
        ASSERT_EQ(Maze().Dots().size(), size_t(c.w * c.h));
        EXPECT_EQ(Maze().gameObject()->ChildCount(), c.w * c.h);
        EXPECT_EQ(DotAt(0, 0)->gameObject()->LocalPosition(), (Vec3{0, 0, 0}));
        EXPECT_EQ(DotAt(c.h - 1, c.w - 1)->gameObject()->LocalPosition(), (Vec3{float(c.w - 1), -float(c.h - 1), 0}));
        // The board's centre is the origin.
        Vec3 corner = DotAt(c.h - 1, c.w - 1)->gameObject()->WorldPosition();
        EXPECT_EQ(DotAt(0, 0)->gameObject()->WorldPosition() + corner, (Vec3{0, 0, 0}));
    }
}

// Every inner edge walled.
model::Level WalledLevel(int w, int h) {
    model::LevelBoard board = model::LevelBoard::Open(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            board.AddWall(r, c, model::kRight);
            board.AddWall(r, c, model::kBottom);
        }
    return model::LevelOf(board);
}

void CollectPictures(platform::GameObject* g, std::vector<platform::Picture*>& out) {
    if (!g->ActiveInHierarchy()) return;
    if (auto* p = g->GetComponent<platform::Picture>()) out.push_back(p);
    for (int i = 0; i < g->ChildCount(); ++i) CollectPictures(g->Child(i), out);
}

// Whether a point lies in a rounded rectangle (centre, size, corner radius).
bool InRoundedRect(platform::Vec2 p, platform::Vec2 centre, platform::Vec2 size, float radius) {
    float qx = std::fabs(p.x - centre.x) - (size.x * 0.5f - radius);
    float qy = std::fabs(p.y - centre.y) - (size.y * 0.5f - radius);
    if (qx > radius + 1e-4f || qy > radius + 1e-4f) return false;
    qx = std::max(qx, 0.0f);
    qy = std::max(qy, 0.0f);
    return qx * qx + qy * qy <= radius * radius + 1e-4f;
}

TEST_F(GameTest, TheBoardsFrameHoldsEveryTileAndWallAtEverySize) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 3}, {6, 6}, {8, 8}, {10, 10}, {4, 9}, {9, 4}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Play(WorldOf({WalledLevel(w, h)}));
        const platform::Picture* frame = Maze().backdrop;
        ASSERT_NE(frame, nullptr);
        ASSERT_GE(frame->cornerRadius, 0);
        const platform::Vec2 centre = frame->gameObject()->WorldPosition().xy();
        std::vector<platform::Picture*> pictures;
        CollectPictures(Maze().gameObject(), pictures);
        ASSERT_GT(pictures.size(), size_t(w * h));
        for (const platform::Picture* p : pictures) {
            const platform::Vec2 at = p->gameObject()->WorldPosition().xy();
            // A rounded piece's corners lie inside its bounding box, along the diagonal.
            const float r = p->shape == platform::Shape::RoundedRect ? 0.25f * std::min(p->size.x, p->size.y) : 0;
            const float inset = r * (1 - std::sqrt(0.5f));
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    const platform::Vec2 corner{at.x + sx * (p->size.x * 0.5f - inset),
                                                at.y + sy * (p->size.y * 0.5f - inset)};
                    EXPECT_TRUE(InRoundedRect(corner, centre, frame->size, frame->cornerRadius))
                        << p->gameObject()->Name() << " at " << at.x << "," << at.y;
                }
        }
    }
}

bool Overlap(const platform::UIRect::Rect& a, const platform::UIRect::Rect& b) {
    return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
}

TEST_F(GameTest, TheLayoutFitsEveryScreenAndKeepsTargetsLarge) {
    using Rect = platform::UIRect::Rect;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}, {480, 800}, {800, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Platform().Services().screen.SetSize(w, h);
        Play(WorldOf({OpenLevel(8, 8), OpenLevel(8, 8)}));
        host.StepSeconds(0.5);
        auto rectOf = [&](const std::string& name) {
            return Find(name)->GetComponent<platform::UIRect>()->ScreenRect();
        };
        auto onScreen = [&](const Rect& r) {
            return r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f;
        };
        // The board's frame, in pixels.
        const platform::Picture* frame = Maze().backdrop;
        const platform::Vec2 c = frame->gameObject()->WorldPosition().xy();
        const platform::Vec2 a = Platform().WorldToScreen({c.x - frame->size.x / 2, c.y + frame->size.y / 2});
        const platform::Vec2 b = Platform().WorldToScreen({c.x + frame->size.x / 2, c.y - frame->size.y / 2});
        const Rect board{a.x, a.y, b.x - a.x, b.y - a.y};
        EXPECT_TRUE(onScreen(board));
        // A finger still finds each dot: cells at least 44 pixels apart.
        EXPECT_GE(board.w / (8 + 0.3f), 44.0f);

        std::vector<std::pair<std::string, Rect>> items;
        for (auto* button : Engine().FindObjectsOfType<platform::Button>()) {
            const Rect r = button->gameObject()->GetComponent<platform::UIRect>()->ScreenRect();
            EXPECT_GE(std::min(r.w, r.h), 66.0f) << button->gameObject()->Name();
            items.push_back({button->gameObject()->Name(), r});
        }
        // back, sound, the two kinds of help (the handle is away while the bars show)
        EXPECT_EQ(items.size(), 4u);
        for (const char* bar : {"TopBar", "BottomBar"}) {
            EXPECT_TRUE(onScreen(rectOf(bar))) << bar;
            EXPECT_FALSE(Overlap(rectOf(bar), board)) << bar;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(onScreen(items[i].second)) << items[i].first;
            EXPECT_FALSE(Overlap(items[i].second, board)) << items[i].first;
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(Overlap(items[i].second, items[j].second)) << items[i].first << " / " << items[j].first;
        }
        // Drawing: the bars go, the handle and, once the level number has gone, the caption stay
        // clear of the board.
        Drag({{0, 0}, {0, 1}});
        host.StepSeconds(2.2);
        ASSERT_TRUE(Find("LevelCaption")->ActiveInHierarchy());
        for (const char* name : {"LevelCaption", "MenuHandle"}) {
            EXPECT_TRUE(onScreen(rectOf(name))) << name;
            EXPECT_FALSE(Overlap(rectOf(name), board)) << name;
        }
        EXPECT_GE(std::min(rectOf("MenuHandle").w, rectOf("MenuHandle").h), 66.0f);
        Lift();
        app::SceneLoader::Find()->exitPanel->Show();
        host.Step();
        for (const char* name : {"Card", "QuitButton", "CancelButton"}) {
            EXPECT_TRUE(onScreen(rectOf(name))) << name;
            EXPECT_GE(std::min(rectOf(name).w, rectOf(name).h), 66.0f) << name;
        }
    }
}

TEST_F(GameTest, WallPiecesShowOnTheFlaggedSidesOnly) {
    // Walls right of (0,0) and right of and below (1,1), each flagged on both cells.
    Play(WorldOf({LevelOfText("o|o o/o o|o/. - ./o o o")}));
    auto shown = [&](int r, int c) {
        play::Dot* d = DotAt(r, c);
        return std::array<bool, 4>{d->topBorder->ActiveSelf(), d->rightBorder->ActiveSelf(),
                                   d->bottomBorder->ActiveSelf(), d->leftBorder->ActiveSelf()};
    };
    EXPECT_EQ(shown(1, 1), (std::array<bool, 4>{false, true, true, false}));
    EXPECT_EQ(shown(0, 0), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(shown(0, 1), (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(shown(2, 2), (std::array<bool, 4>{false, false, false, false}));
    // The pieces sit on the cell's edges.
    EXPECT_EQ(DotAt(1, 1)->rightBorder->LocalPosition(), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(DotAt(1, 1)->bottomBorder->LocalPosition(), (Vec3{0, -0.5f, 0}));
}

TEST_F(GameTest, LevelLabelsAndBarsComeWithEachLevelOutsideTheTutorial) {
    std::vector<model::Level> levels(30, OpenLevel(2, 2));
    Play(WorldOf(levels));
    EXPECT_EQ(Maze().levelText->text, "1");
    EXPECT_EQ(Maze().totalLevelText->text, "30");
    EXPECT_TRUE(Maze().levelText->gameObject()->ActiveSelf());
    EXPECT_TRUE(Maze().totalLevelText->gameObject()->ActiveSelf());
    EXPECT_TRUE(app::MenuActionButton::Instance()->IsShowing());
    host.StepSeconds(2.0);
    EXPECT_TRUE(Maze().levelText->gameObject()->ActiveSelf());
    EXPECT_FALSE(Maze().caption->gameObject()->ActiveSelf());
    host.StepSeconds(0.12);
    EXPECT_FALSE(Maze().levelText->gameObject()->ActiveSelf());
    EXPECT_FALSE(Maze().totalLevelText->gameObject()->ActiveSelf());
    // Then the caption tells the player where they are, for the rest of the level.
    EXPECT_TRUE(Maze().caption->gameObject()->ActiveSelf());
    EXPECT_EQ(Maze().caption->text, "2 \u00d7 2  \u00b7  LEVEL 1 / 30<br>Warm-up") << "with the level's grade";

    // Drawing hides the bars; the next level shows them again.
    Drag(Serpentine(2, 2));
    EXPECT_FALSE(app::MenuActionButton::Instance()->IsShowing());
    EXPECT_EQ(Find("TopBar")->GetComponent<platform::Animator>()->CurrentState(), "Hide");
    host.StepSeconds(2.05);
    EXPECT_TRUE(app::MenuActionButton::Instance()->IsShowing());
    EXPECT_EQ(Maze().levelText->text, "2");
    EXPECT_EQ(Find("BottomBar")->GetComponent<platform::Animator>()->CurrentState(), "Show");
}

TEST_F(GameTest, TheTutorialShowsNoLabelsAndNoBarsAndStillDraws) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(3, 3)}), 0, "", /*firstRun=*/true, app::Costanti::TUTORIAL_SCENE);
    EXPECT_FALSE(log.Contains("Show request: isShowing = False"));
    EXPECT_EQ(Find("TopBar"), nullptr);
    EXPECT_EQ(Maze().levelText, nullptr);
    EXPECT_TRUE(Maze().IsPlaying());
    Drag({{0, 0}, {0, 1}});
    EXPECT_EQ(Path().size(), 2u);
}

TEST_F(GameTest, SteepSwipesToggleTheBarsAndShallowOnesDoNot) {
    Play(WorldOf({OpenLevel(3, 3)}));
    auto* bars = app::MenuActionButton::Instance();
    ASSERT_TRUE(bars->IsShowing());
    auto swipe = [&](platform::Vec2 from, platform::Vec2 delta) {
        Platform().FingerDownScreen(7, from);
        host.Step();
        Platform().FingerUpScreen(7, from + delta);
        host.Step();
    };
    // Beside the board, so that no touch lands on a dot (which would hide the bars).
    swipe({30, 900}, {20, -300});  // up, steep: hides
    EXPECT_FALSE(bars->IsShowing());
    swipe({30, 300}, {-20, 300});  // down, steep: shows
    EXPECT_TRUE(bars->IsShowing());
    swipe({30, 1000}, {300, 60});  // shallow
    EXPECT_TRUE(bars->IsShowing());

    // Exactly 30 degrees from the horizontal: a vertical component of exactly one half.
    platform::Finger f;
    f.swipeDelta = {3, 4};  // 0.8: toggles
    bars->OnSwipe(f);
    EXPECT_FALSE(bars->IsShowing());
    f.swipeDelta = {0.8660254f * 200, 100};
    ASSERT_EQ(f.swipeDelta.y / f.swipeDelta.Length(), 0.5f);
    bars->OnSwipe(f);
    f.swipeDelta = {0.8660254f * 200, -100};
    bars->OnSwipe(f);
    EXPECT_FALSE(bars->IsShowing());
    EXPECT_TRUE(log.Contains("Swipe: (0.87, 0.50)"));

    // Requests that find the bars as asked only log.
    log.Clear();
    bars->Hide();
    EXPECT_TRUE(log.Contains("Hide request: isShowing = False"));
    EXPECT_FALSE(bars->IsShowing());
}

TEST_F(GameTest, HelpDrawsTheStoredSolutionOverTheDotsUntilTheBoardIsCleaned) {
    const std::vector<Step> solution = {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};
    Play(WorldOf({LevelOfText("o o o/o o o/o o o", solution), OpenLevel(2, 2)}));
    host.StepSeconds(0.3);  // the bars have slid in
    ASSERT_TRUE(Platform().TapButton("HelpButton"));
    host.Step();
    Maze().ShowHelp();
    Drag({{2, 0}, {2, 1}});
    platform::Polyline* line = Maze().solution;
    ASSERT_EQ(line->PositionCount(), 9);
    for (int i = 0; i < 9; ++i) {
        Vec3 world = line->gameObject()->WorldPosition() + line->GetPosition(i);
        EXPECT_EQ(world, DotAt(solution[size_t(i)].first, solution[size_t(i)].second)->gameObject()->WorldPosition())
            << i;
    }
    EXPECT_EQ(Maze().solutionStart->LocalPosition(), line->GetPosition(0));
    EXPECT_TRUE(Maze().solutionStart->ActiveSelf());
    EXPECT_EQ(log.Count("Help Asked Sent - Result: Ok"), 2);
    EXPECT_EQ(Path().size(), 2u);  // the player's path is left alone

    // A re-activation of the board cleans it.
    Maze().gameObject()->SetActive(false);
    Maze().gameObject()->SetActive(true);
    EXPECT_EQ(line->PositionCount(), 0);
    EXPECT_FALSE(Maze().solutionStart->ActiveSelf());
    host.Step();
    Maze().ShowHelp();
    // And so does the next layout, after a win.
    Lift();
    Drag(solution);
    EXPECT_EQ(line->PositionCount(), 9);
    host.StepSeconds(2.05);
    EXPECT_EQ(line->PositionCount(), 0);
}

TEST_F(GameTest, BoardsThatCannotBeLaidOutAsStored) {
    // An index beyond the world's levels plays the last level.
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(3, 3)}), 7);
    EXPECT_EQ(App().LevelIndex(), 1);
    EXPECT_EQ(Maze().Dots().size(), 9u);
    EXPECT_EQ(Maze().levelText->text, "2");
    EXPECT_TRUE(log.Contains("Level index 7 outside the world, playing level 2"));

    // No world: the player is sent home.
    log.Clear();
    App().SetWorld(model::World());
    ASSERT_TRUE(host.Load(app::Costanti::GAME_SCENE));
    EXPECT_TRUE(log.Contains("The board cannot be laid out, going home: no world loaded"));
    host.StepSeconds(0.7);
    EXPECT_EQ(SceneName(), "01_Home");
}

}  // namespace
}  // namespace gametest
