// Boards edited by hand: the edge under a click, walls on both cells, new and duplicated levels
// on cells of their own, the solver's figures stored, checked and written back, in the window
// and for a whole file.
#include <gtest/gtest.h>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/graphics.h"
#include "tool_host.h"
#include "tools/batch/editing.h"
#include "tools/dot_template.h"
#include "tools/level_builder.h"

namespace {

using model::Level;
using tools::editing::Edge;
namespace editing = tools::editing;

TEST(Editing, EdgeUnderAPoint) {
    const struct {
        float x, y;
        std::optional<Edge> edge;
    } cases[] = {
        {0.5f, 0.0f, Edge{0, 0, model::kRight}},   // between the first two dots of row 0
        {0.0f, 0.5f, Edge{0, 0, model::kBottom}},  // between rows 0 and 1 of column 0
        {2.45f, 1.1f, Edge{1, 2, model::kRight}},
        {1.0f, 1.6f, Edge{1, 1, model::kBottom}},
        {1.0f, 2.6f, std::nullopt},   // below the last row
        {0.0f, 0.0f, std::nullopt},   // on a dot
        {0.5f, 0.5f, std::nullopt},   // between four dots, nearest to none
        {3.5f, 0.0f, std::nullopt},   // past the last column: a border, not an edge
        {0.0f, -0.5f, std::nullopt},  // above the board
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(editing::EdgeAt(c.x, c.y, 4, 3), c.edge);
    }
}

TEST(Editing, AWallGoesOnAndOffOnBothCellsOfACopy) {
    const Level open = tools_test::OpenLevel(3, 3);
    const Level walled = editing::WithWallToggled(open, {1, 1, model::kBottom});
    const auto& cells = walled.Cells();
    EXPECT_TRUE(cells[4]->HasWall(model::kBottom));
    EXPECT_TRUE(cells[7]->HasWall(model::kTop));
    EXPECT_EQ(walled.GetWallCount(), 1);
    EXPECT_EQ(open.GetWallCount(), 0) << "the level it came from shares nothing with it";
    EXPECT_NE(cells[0].get(), open.Cells()[0].get());

    // A wall flagged on one cell only (a hand-edited file) is a wall: the toggle takes it off both.
    Level half = tools_test::OpenLevel(3, 3);
    half.Cells()[1]->Wall()[model::kRight] = true;
    ASSERT_TRUE(editing::HasWall(half, {0, 1, model::kRight}));
    const Level off = editing::WithWallToggled(half, {0, 1, model::kRight});
    EXPECT_FALSE(off.Cells()[1]->HasWall(model::kRight));
    EXPECT_FALSE(off.Cells()[2]->HasWall(model::kLeft));
    EXPECT_EQ(editing::WithWallToggled(walled, {1, 1, model::kBottom}).GetWallCount(), 0);
}

TEST(Editing, SolvedFiguresAreTheGeneratorsAndRoundTripByteExact) {
    Level level = editing::NewLevel(2, 2);
    editing::Store(level, editing::Solve(level));
    // The generator's figures for an open 2 x 2 board.
    EXPECT_EQ(level.PossibleSolutions(), 4);
    EXPECT_EQ(level.MinCurvesCount(), 2);
    EXPECT_EQ(model::WriteWorld(model::World(std::vector<Level>{level})),
              R"({"levels":[{"width":2,"height":2,"possibleSolutions":4,"minCurvesCount":2,"cells":[)"
              R"({"row":0,"column":0,"wall":[false,false,false,false]},)"
              R"({"row":0,"column":1,"wall":[false,false,false,false]},)"
              R"({"row":1,"column":0,"wall":[false,false,false,false]},)"
              R"({"row":1,"column":1,"wall":[false,false,false,false]}],)"
              R"("solution":[{"row":0,"column":0},{"row":1,"column":0},{"row":1,"column":1},{"row":0,"column":1}]}]})");

    // Edited boards, one with no covering path at all: written, read and written again, the same bytes.
    Level cut = editing::WithWallToggled(editing::NewLevel(3, 1), {0, 0, model::kRight});
    cut = editing::WithWallToggled(cut, {0, 1, model::kRight});
    editing::Store(cut, editing::Solve(cut));
    EXPECT_EQ(cut.PossibleSolutions(), 0);
    Level walled = editing::WithWallToggled(editing::NewLevel(4, 3), {1, 1, model::kRight});
    editing::Store(walled, editing::Solve(walled));
    const std::string text = model::WriteWorld(model::World(std::vector<Level>{level, cut, walled}));
    const model::LoadResult read = model::ParseWorld(text, "t.json");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(model::WriteWorld(*read.world), text);
    for (const Level& l : read.world->Levels()) EXPECT_TRUE(editing::Agrees(l, editing::Solve(l)));
}

TEST(Editing, ResolveRewritesOnlyWhatDiffersAndCountsTheCapped) {
    Level right = editing::NewLevel(3, 3);
    editing::Store(right, editing::Solve(right));
    Level wrong = editing::WithWallToggled(right, {0, 0, model::kRight});  // figures of the open board
    Level huge = editing::NewLevel(8, 8);                                  // more paths than 32 bits hold
    model::World world({right, wrong, huge});
    const editing::ResolveReport report = editing::ResolveAll(world);
    EXPECT_EQ(report.changed, 2);
    EXPECT_EQ(report.capped, 1);
    EXPECT_EQ(world.Levels()[2].PossibleSolutions(), 2147483647);
    for (const Level& l : world.Levels()) EXPECT_TRUE(editing::Agrees(l, editing::Solve(l)));
    EXPECT_EQ(editing::CappedLine(3),
              "3 levels' counts do not fit the level file's 32-bit field; stored as 2147483647");
    EXPECT_EQ(editing::CappedLine(1),
              "1 level's count does not fit the level file's 32-bit field; stored as 2147483647");
}

struct Window {
    tools_test::Host host{[this](platform::Scene& s) {
        platform::GameObject* cam = s.CreateObject("Camera");
        auto* camera = cam->AddComponent<platform::Camera>();
        camera->halfHeight = 5;
        platform::GameObject* self = s.CreateObject("LevelBuilder");
        builder = self->AddComponent<tools::LevelBuilder>();
        builder->fileName = "w.json";
        builder->dotTemplate = tools::MakeDotTemplate(s);
    }};
    tools::LevelBuilder* builder = nullptr;
    platform::log::CaptureSink log;

    explicit Window(const model::World& world) {
        tools_test::WriteText(host.Data().File("w.json"), model::WriteWorld(world));
        host.Load();
        host.Frame();
    }
};

TEST(EditingWindow, AClickOnAnEdgeWallsItAndTheStoredFiguresFollow) {
    Level level = editing::NewLevel(3, 3);
    editing::Store(level, editing::Solve(level));
    Window t(model::World(std::vector<Level>{level}));
    const platform::Camera* camera = platform::Camera::Main();
    ASSERT_TRUE(camera);
    // The screen point of the middle of the edge right of dot (0, 0).
    const platform::Vec3 at = t.builder->gameObject()->WorldPosition() + platform::Vec3{0.5f, 0, 0};
    ASSERT_TRUE(t.builder->ClickAt(camera->WorldToScreen(at)));
    const Level& edited = *t.builder->Current();
    EXPECT_TRUE(edited.Cells()[0]->HasWall(model::kRight));
    EXPECT_TRUE(edited.Cells()[1]->HasWall(model::kLeft));
    const editing::Figures f = editing::Solve(edited);
    EXPECT_TRUE(editing::Agrees(edited, f));
    EXPECT_NE(edited.PossibleSolutions(), level.PossibleSolutions());
    const tools::LevelBuilder::Solved* shown = t.builder->ShownSolved();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->agrees);
    // A click on a dot is no edit.
    EXPECT_FALSE(t.builder->ClickAt(camera->WorldToScreen(t.builder->gameObject()->WorldPosition())));
    EXPECT_EQ(t.builder->Current()->GetWallCount(), 1);
    // Saved and read back: the same bytes.
    ASSERT_TRUE(t.builder->SaveToFile());
    const std::string saved = tools_test::ReadText(t.host.Data().File("w.json"));
    const model::LoadResult read = model::ParseWorld(saved, "w.json");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(model::WriteWorld(*read.world), saved);
}

TEST(EditingWindow, StoredFiguresThatDisagreeAreMarkedUntilSolvedAndStored) {
    Level level = editing::NewLevel(3, 2);
    level.SetPossibleSolutions(99);
    level.SetMinCurvesCount(1);
    Window t(model::World(std::vector<Level>{level}));
    const tools::LevelBuilder::Solved* shown = t.builder->ShownSolved();
    ASSERT_TRUE(shown) << "a small board is checked when it shows";
    EXPECT_FALSE(shown->agrees);
    EXPECT_TRUE(t.builder->KnownToDisagree(*t.builder->Current())) << "marked in the strip too";
    t.builder->SolveAndStore();
    ASSERT_TRUE(t.builder->ShownSolved());
    EXPECT_TRUE(t.builder->ShownSolved()->agrees);
    EXPECT_FALSE(t.builder->KnownToDisagree(*t.builder->Current()));
    EXPECT_TRUE(t.builder->Dirty());
    t.builder->Undo();
    EXPECT_EQ(t.builder->Current()->PossibleSolutions(), 99);
    EXPECT_FALSE(t.builder->Dirty());
}

TEST(EditingWindow, NewAndDuplicatedLevelsGoAfterTheOneOnShow) {
    Level level = editing::NewLevel(2, 2);
    Window t(model::World(std::vector<Level>{level, editing::NewLevel(4, 4)}));
    t.builder->index = 0;
    t.builder->NewLevel(3, 2);
    EXPECT_EQ(t.builder->index, 1);
    EXPECT_EQ(t.builder->Current()->Width(), 3);
    EXPECT_GT(t.builder->Current()->PossibleSolutions(), 0);
    t.builder->DuplicateLevel();
    EXPECT_EQ(t.builder->index, 2);
    EXPECT_EQ(t.builder->LevelCount(), 4);
    // The copy is edited alone.
    t.builder->ToggleWall({0, 0, model::kRight});
    EXPECT_EQ(t.builder->world.Levels()[1].GetWallCount(), 0);
    EXPECT_EQ(t.builder->world.Levels()[2].GetWallCount(), 1);
    // A board too big to solve at every click keeps its figures, and says so.
    t.builder->NewLevel(13, 12);
    EXPECT_EQ(t.builder->Current()->PossibleSolutions(), 0);
    t.builder->ToggleWall({0, 0, model::kRight});
    EXPECT_EQ(t.builder->Current()->GetWallCount(), 1);
    EXPECT_TRUE(
        t.log.Contains("Edited without solving (a board past 144 cells): Solve this level, then Solve and store"));
    t.builder->Undo();
    t.builder->Undo();
    t.builder->NewLevel(0, 3);
    EXPECT_TRUE(t.log.Contains("New level: a board from 1 x 1 to 64 x 64"));
    EXPECT_EQ(t.builder->LevelCount(), 4);
}

}  // namespace
