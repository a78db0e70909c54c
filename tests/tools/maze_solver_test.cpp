// The generator's search through its component: the solve-all frame task on the solver core and
// the plain ResolveMaze give the same counts and the same kept path, one start cell per frame.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "tool_host.h"
#include "tools/maze_generator.h"

namespace {

using tools::MazeGenerator;
using tools_test::Points;

// The generator exists after Load, so the size is set and the board made after it. With no walls
// the board does not depend on the random draw, and counts and paths can be compared with fixed
// values.
struct SolverHost {
    tools_test::Host host{
        [this](platform::Scene& s) { generator = s.CreateObject("MazeGenerator")->AddComponent<MazeGenerator>(); }};
    MazeGenerator* generator = nullptr;

    explicit SolverHost(int w, int h) {
        host.Load();
        generator->width = w;
        generator->height = h;
        generator->wallCount = 0;
        EXPECT_TRUE(generator->Generate());
    }
    // The grid owns the cell and the caller gets a plain pointer, so don't hold on to it after the
    // grid has been replaced.
    model::Cell* At(int r, int c) const { return generator->grid->Cells()[size_t(r)][size_t(c)].get(); }
};

Points PathOf(const std::vector<model::CellPtr>& cells) {
    Points out;
    for (const auto& c : cells) out.emplace_back(c->Row(), c->Column());
    return out;
}

// The count adds up the covering paths from each start cell, with a path and its reverse counted
// apart: on 2 x 2, four starts with two directions each give 8. The turns are the fewest among
// them, and kept is the first path found with that many.
struct Example {
    int w, h;
    uint64_t count;
    int turns;
    Points kept;
};
const Example kExamples[] = {
    {1, 1, 1, 0, {{0, 0}}},
    {2, 1, 2, 0, {{0, 0}, {0, 1}}},
    {2, 2, 8, 2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {3, 2, 16, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}},
    {3, 3, 40, 4, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
};

TEST(MazeSolver, ExamplesOnTheCoreAndThePlainSearch) {
    for (const Example& e : kExamples) {
        // The link check cuts off hopeless branches early. It may change the time a search takes
        // but not its count or its kept path, so both settings are held to the same figures.
        for (bool link : {true, false}) {
            for (solver::Method method : {solver::Method::Enumerate, solver::Method::Frontier, solver::Method::Auto}) {
                SCOPED_TRACE(std::to_string(e.w) + "x" + std::to_string(e.h) + (link ? " link" : " nolink") +
                             " method " + std::to_string(int(method)));
                SolverHost t(e.w, e.h);
                t.generator->withLinkCheck = link;
                t.generator->method = method;
                t.generator->SolveAll();
                // One start cell per frame: the task ends in the frame after the last search.
                t.host.Frame(e.w * e.h - 1);
                EXPECT_TRUE(t.generator->IsSolving());
                t.host.Frame();
                EXPECT_FALSE(t.generator->IsSolving());
                EXPECT_EQ(t.generator->solutions, e.count);
                EXPECT_EQ(t.generator->minCurvesCount, e.turns);
                EXPECT_EQ(PathOf(t.generator->solution), e.kept);
                // The kept path holds the grid's own cells.
                EXPECT_EQ(t.generator->solution.front().get(), t.At(e.kept[0].first, e.kept[0].second));
            }
            SolverHost plain(e.w, e.h);
            plain.generator->withLinkCheck = link;
            // The count and the best path carry over from one call to the next, so nine calls on a
            // 3 x 3 board add up to the solve-all result. The start cells go row by row, which
            // decides the path kept among those with equal turns.
            for (int r = 0; r < e.h; ++r)
                for (int c = 0; c < e.w; ++c) plain.generator->ResolveMaze(plain.At(r, c), {});
            EXPECT_EQ(plain.generator->solutions, e.count);
            EXPECT_EQ(plain.generator->minCurvesCount, e.turns);
            EXPECT_EQ(PathOf(plain.generator->solution), e.kept);
        }
    }
}

TEST(MazeSolver, PlainSearchRecordsFewerTurnsOnlyInSearchOrder) {
    SolverHost t(3, 2);
    std::vector<std::pair<Points, int>> recorded;
    // The callback reads both fields, so the search has to update them before it calls onRecord.
    t.generator->onRecord = [&] { recorded.emplace_back(PathOf(t.generator->solution), t.generator->minCurvesCount); };
    t.generator->ResolveMaze(t.At(0, 0), {});
    // This corner has just three covering paths. Below is tried before right, so they come with 4,
    // 3 and then 2 turns, and each one beats the last.
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], (std::pair<Points, int>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}, 4}));
    EXPECT_EQ(recorded[1], (std::pair<Points, int>{{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}, 3}));
    EXPECT_EQ(recorded[2], (std::pair<Points, int>{{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}, 2}));

    // Solve from the same corner on the core keeps the same path.
    SolverHost core(3, 2);
    platform::log::CaptureSink log;
    // Solve starts from the generator's row and column, which are left at (0,0) here to match the
    // call above.
    core.generator->Solve();
    EXPECT_TRUE(log.Contains("Resolving.."));
    EXPECT_EQ(PathOf(core.generator->solution), recorded[2].first);
    EXPECT_EQ(core.generator->solutions, t.generator->solutions);
}

TEST(MazeSolver, NoCoveringPathFromTheMiddleOfARow) {
    for (bool link : {true, false}) {
        SolverHost t(3, 1);
        t.generator->withLinkCheck = link;
        auto before = t.generator->grid->Cells()[0][2];
        // A path is put in beforehand to show that a search finding nothing leaves the kept one
        // alone.
        t.generator->solution = {before};
        t.generator->column = 1;
        t.generator->Solve();
        EXPECT_EQ(t.generator->solutions, 0u);
        // kNoCurves marks that no path has been recorded, which differs from 0, the true figure of
        // a straight path.
        EXPECT_EQ(t.generator->minCurvesCount, MazeGenerator::kNoCurves);
        ASSERT_EQ(t.generator->solution.size(), 1u);
        EXPECT_EQ(t.generator->solution[0], before);

        t.generator->ResolveMaze(t.At(0, 1), {});
        EXPECT_EQ(t.generator->solutions, 0u);
    }
    // The link check stops the search right after the start cell: the two untouched ends are
    // not linked. From an end they are.
    SolverHost t(3, 1);
    // The argument lists the cells already visited. With the middle taken, (0,0) and (0,2) cannot
    // reach each other.
    EXPECT_FALSE(t.generator->CheckNeighbors({t.At(0, 1)}));
    EXPECT_TRUE(t.generator->CheckNeighbors({t.At(0, 0)}));
    EXPECT_EQ(t.generator->GetFirtsUntouchedCell({t.At(0, 0)}), t.At(0, 1));
}

TEST(MazeSolver, SolveTwiceDoublesTheCountAndKeepsTheFirstPath) {
    for (bool plain : {false, true}) {
        SolverHost t(3, 3);
        auto solve = [&] {
            if (plain)
                t.generator->ResolveMaze(t.At(0, 0), {});
            else
                t.generator->Solve();
        };
        solve();
        const uint64_t once = t.generator->solutions;
        const auto kept = t.generator->solution;
        ASSERT_GT(once, 0u);
        solve();
        // Neither way of solving resets the count. The second run meets the same fewest turns
        // again, and since a path must have fewer to be recorded, the first one stays.
        EXPECT_EQ(t.generator->solutions, 2 * once);
        EXPECT_EQ(t.generator->solution, kept);  // the same Cell objects, not a later equal path
    }
}

TEST(MazeSolver, HelpersOfThePlainSearch) {
    SolverHost t(2, 2);
    platform::log::CaptureSink log;
    std::vector<model::Cell*> all{t.At(0, 0), t.At(1, 0), t.At(1, 1), t.At(0, 1)};
    // With all four cells visited there is no untouched cell to return. CheckNeighbors must take
    // that null as a finished board and answer true.
    EXPECT_EQ(t.generator->GetFirtsUntouchedCell(all), nullptr);
    EXPECT_TRUE(t.generator->CheckNeighbors(all));
    EXPECT_TRUE(log.Contains("No untouched cell found.. you win?"));
    // The path goes down, right and up, so it turns twice. Two cells make a single step, which
    // cannot turn.
    EXPECT_EQ(t.generator->GetCurvesCount(all), 2);
    EXPECT_EQ(t.generator->GetCurvesCount({t.At(0, 0), t.At(1, 0)}), 0);

    std::vector<model::Cell*> region;
    // The search spreads from (0,1) without entering the visited (0,0), and adds cells to region
    // as it reaches them: below to (1,1), then left to (1,0). The start cell is part of the
    // result.
    t.generator->GetLinkedNeighbors(t.At(0, 1), {t.At(0, 0)}, region);
    EXPECT_EQ(region, (std::vector<model::Cell*>{t.At(0, 1), t.At(1, 1), t.At(1, 0)}));

    auto copy = MazeGenerator::Clone(all);
    EXPECT_EQ(copy, all);
    EXPECT_NE(copy.data(), all.data());

    t.generator->PrintMoves({t.At(0, 0), t.At(1, 0)});
    EXPECT_TRUE(log.Contains("Moves: \n(0,0)\n(1,0)\n"));
}

TEST(MazeSolver, WallsComeFromTheGridsCells) {
    // The worked example of the level file: one wall between (0,0) and (1,0). The only covering
    // paths run around it: (0,0) (0,1) (1,1) (1,0) and its reverse.
    SolverHost t(2, 2);
    model::Level level = test_boards::LevelOfText(
        "o o\n"
        "- .\n"
        "o o");
    // This replaces the open board made by SolverHost. The cells come from the level, so the
    // search has to respect their walls: 2 paths are left of the 8 on the open board.
    t.generator->grid = std::make_shared<tools::Grid>(2, 2, level.Cells());
    t.generator->SolveAll();
    t.host.Frame(4);
    EXPECT_EQ(t.generator->solutions, 2u);
    EXPECT_EQ(t.generator->minCurvesCount, 2);
    EXPECT_EQ(PathOf(t.generator->solution), (Points{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
}

TEST(MazeSolver, RefusesWhatItCannotSearch) {
    SolverHost t(3, 3);
    platform::log::CaptureSink log;
    // Rows count from zero, so 3 is the first one past a 3 x 3 board.
    t.generator->row = 3;
    t.generator->Solve();
    EXPECT_EQ(t.generator->solutions, 0u);
    EXPECT_TRUE(log.Contains("Start cell outside the board: (3,0)"));

    // Without a grid the task must not start at all. Its error makes the second line, after the
    // one for the start cell.
    t.generator->grid.reset();
    t.generator->SolveAll();
    EXPECT_FALSE(t.generator->IsSolving());
    EXPECT_EQ(log.Lines(platform::log::Level::Error).size(), 2u);
}

}  // namespace
