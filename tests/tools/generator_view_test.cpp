// The generator's board view: the board being solved and its best path, redrawn only when the
// generator has a new board or a new path.
#include <gtest/gtest.h>

#include "play/dot.h"
#include "tool_host.h"
#include "tools/batch/grid.h"
#include "tools/dot_template.h"
#include "tools/generator_view.h"
#include "tools/maze_generator.h"

namespace {

using platform::Vec3;

// A board of w x h cells with a wall between (0,1) and (1,1).
std::shared_ptr<tools::Grid> Board(int w, int h) {
    model::LevelBoard board = model::LevelBoard::Open(w, h);
    board.AddWall(0, 1, model::kBottom);
    return std::make_shared<tools::Grid>(w, h, model::LevelOf(board).Cells());
}

TEST(GeneratorView, ShowsTheBoardAndItsBestPathAndRedrawsOnlyWhatChanged) {
    tools::MazeGenerator* generator = nullptr;
    platform::Polyline* line = nullptr;
    platform::GameObject* board = nullptr;
    tools_test::Host host([&](platform::Scene& s) {
        generator = s.CreateObject("Generator")->AddComponent<tools::MazeGenerator>();
        board = s.CreateObject("Board");
        line = s.CreateObject("Path")->AddComponent<platform::Polyline>();
        line->space = board;
        auto* view = board->AddComponent<tools::GeneratorView>();
        view->generator = generator;
        view->dotTemplate = tools::MakeDotTemplate(s);
        view->line = line;
    });
    host.Load();
    host.Frame();
    EXPECT_EQ(board->ChildCount(), 0);

    generator->grid = Board(4, 3);
    for (int i : {0, 4, 8, 9, 5, 1, 2, 3, 7, 6, 10, 11})
        generator->solution.push_back(generator->grid->Cells()[size_t(i / 4)][size_t(i % 4)]);
    host.Frame();
    EXPECT_EQ(board->LocalPosition(), (Vec3{-1.5f, 1, 0}));
    ASSERT_EQ(board->ChildCount(), 12);
    auto* dot = board->Child(5)->GetComponent<play::Dot>();
    ASSERT_TRUE(dot);
    EXPECT_EQ(board->Child(5)->LocalPosition(), (Vec3{1, -1, 0}));
    EXPECT_TRUE(dot->topBorder->ActiveSelf());
    EXPECT_FALSE(dot->bottomBorder->ActiveSelf());
    ASSERT_EQ(line->PositionCount(), 12);
    EXPECT_EQ(line->GetPosition(3), (Vec3{1, -2, 0}));  // (2,1), in the board's coordinates

    // The same board and path: nothing is made again, and a line changed by hand stays.
    line->SetPosition(0, {9, 9, 0});
    platform::GameObject* first = board->Child(0);
    host.Frame();
    EXPECT_EQ(board->Child(0), first);
    EXPECT_EQ(line->GetPosition(0), (Vec3{9, 9, 0}));

    // A new board replaces every dot by the end of the frame, and its path follows.
    generator->grid = Board(2, 2);
    generator->solution = {generator->grid->Cells()[0][0], generator->grid->Cells()[1][0],
                           generator->grid->Cells()[1][1], generator->grid->Cells()[0][1]};
    host.Frame();
    EXPECT_EQ(board->ChildCount(), 4);
    EXPECT_EQ(board->LocalPosition(), (Vec3{-0.5f, 0.5f, 0}));
    EXPECT_EQ(line->Points(), (std::vector<Vec3>{{0, 0, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}}));
}

}  // namespace
