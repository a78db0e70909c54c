/*
 * Pins down how cells and levels compare, count, copy and sort. Boards come from text or from a
 * helper that builds a level with chosen size, walls, solutions and curves, and the expected
 * values are written out by hand. Equality looks at size, positions and walls, while the orderings
 * look at figures taken from the level. Copies of a level share their cells through pointers, so a
 * change made through one shows in the other, but a recorded solution does not follow such
 * changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "model/world.h"
#include "tests/support/boards.h"

namespace {

using namespace test_boards;
using model::Cell;
using model::CellPtr;
using model::Coordinates;
using model::Level;
using D = Level::DIFFICULT;

TEST(CellTest, EqualsWallsAndNeighbours) {
    Cell fresh;
    EXPECT_EQ(fresh.Row(), 0);
    EXPECT_EQ(fresh.Column(), 0);
    EXPECT_EQ(fresh.GetWallCount(), 0);
    EXPECT_TRUE(fresh.Neighbors().empty());

    // Sides are indexed 0 top, 1 right, 2 bottom, 3 left, so these flags leave just the right side
    // open and count three walls.
    Cell a(2, 3, {true, false, true, true});
    EXPECT_TRUE(a.HasWall(0));
    EXPECT_FALSE(a.HasWall(1));
    EXPECT_EQ(a.GetWallCount(), 3);

    Cell same(2, 3, {true, false, true, true});
    Cell otherWalls(2, 3, {true, true, true, true});
    // Row and column swapped with the walls kept: this catches an Equals that mixes up the two
    // coordinates.
    Cell otherPlace(3, 2, {true, false, true, true});
    EXPECT_TRUE(a.Equals(same));
    EXPECT_FALSE(a.Equals(otherWalls));
    EXPECT_FALSE(a.Equals(otherPlace));

    // A neighbour equal to a listed one (another object, same position and walls) is not added.
    Cell n1(2, 4), n1Twin(2, 4), n2(1, 3);
    // The list keeps the addresses it is given, as the pointer checks below show, so neighbours
    // must outlive their use through the cell.
    a.AddNeighbors(&n1);
    a.AddNeighbors(&n1Twin);
    a.AddNeighbors(&n2);
    ASSERT_EQ(a.Neighbors().size(), 2u);
    EXPECT_EQ(a.Neighbors()[0], &n1);
    EXPECT_EQ(a.Neighbors()[1], &n2);
    EXPECT_TRUE(a.Equals(same)) << "neighbours play no part in Equals";
}

TEST(LevelTest, DifficultyBounds) {
    // The table holds both ends of the bands: 4 to 10 is MEDIUM, 11 to 25 EASY, 26 upwards
    // VERY_EASY. Exactly one solution is EXTREME, while zero and negative counts fall in HARD
    // together with 2 and 3.
    const std::pair<int, D> table[] = {
        {1, D::EXTREME}, {0, D::HARD},       {-3, D::HARD},           {2, D::HARD},
        {3, D::HARD},    {4, D::MEDIUM},     {10, D::MEDIUM},         {11, D::EASY},
        {25, D::EASY},   {26, D::VERY_EASY}, {INT_MAX, D::VERY_EASY},
    };
    for (auto [solutions, expected] : table) {
        Level level;
        level.SetPossibleSolutions(solutions);
        EXPECT_EQ(level.GetDifficult(), expected) << solutions;
    }
    // The numbers do not follow difficulty: VERY_EASY is 4, above EXTREME at 3, so sorting by the
    // enum value would misplace it.
    EXPECT_EQ(static_cast<int>(D::EASY), 0);
    EXPECT_EQ(static_cast<int>(D::EXTREME), 3);
    EXPECT_EQ(static_cast<int>(D::VERY_EASY), 4);
    EXPECT_EQ(model::DifficultName(D::VERY_EASY), "VERY_EASY");
}

TEST(LevelTest, NewLevelWallCountAndSize) {
    Level fresh;
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_EQ(fresh.PossibleSolutions(), 0);
    EXPECT_TRUE(fresh.Cells().empty());
    EXPECT_FALSE(fresh.HasSolution());

    Level level = LevelOfText("o o o/o o o");
    EXPECT_EQ(level.GetSize(), 6);
    EXPECT_EQ(level.GetWallCount(), 0);
    // Two walls, one right of (0,0) and one below (0,2), each flagged on both of its cells, make
    // four flags. The fifth flag added next leaves the count at 2, which is 5 halved with the
    // remainder dropped.
    level = LevelOfText("o|o o/. . -/o o o");
    EXPECT_EQ(level.GetWallCount(), 2);
    FlagOneSide(level, 1, 1, model::kLeft);  // breaks the mirror rule: 5 flags
    EXPECT_EQ(level.GetWallCount(), 2);
}

TEST(LevelTest, EqualsIgnoresOrderCountsAndSolution) {
    // A wall between (0,1) and (1,1).
    Level a = LevelOfText("o o o/. - ./o o o/o o o/o o o");
    Level b = LevelOfText("o o o/. - ./o o o/o o o/o o o");
    std::reverse(b.Cells().begin(), b.Cells().end());
    b.SetPossibleSolutions(9);
    b.SetMinCurvesCount(4);
    b.SetSolution(Path({{0, 0}}));
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.Equals(a));

    FlagOneSide(b, 2, 2, model::kLeft);  // and a wall between (2,1) and (2,2)
    FlagOneSide(b, 2, 1, model::kRight);
    EXPECT_FALSE(a.Equals(b));

    // 3 × 4 and 4 × 3 are never equal, even with cell lists that match.
    Level tall = LevelOfText("o o o/o o o/o o o/o o o");
    Level wide = LevelOfText("o o o/o o o/o o o/o o o");
    // Only the recorded size changes; the twelve cells stay as they were, so the size alone must
    // make the levels differ.
    wide.SetWidth(4);
    wide.SetHeight(3);
    EXPECT_FALSE(tall.Equals(wide));
    EXPECT_FALSE(wide.Equals(tall));
}

TEST(LevelTest, SetSolutionCopiesPositions) {
    Level level = LevelOfText("o o/o o");
    std::vector<Cell*> moves = {level.Cells()[0].get(), level.Cells()[1].get(), level.Cells()[3].get()};
    level.SetSolution(moves);
    ASSERT_TRUE(level.HasSolution());
    EXPECT_EQ(*level.Solution(), Path({{0, 0}, {0, 1}, {1, 1}}));
    level.Cells()[0]->SetRow(7);
    EXPECT_EQ((*level.Solution())[0], Coordinates(0, 0)) << "the solution holds its own records";

    level.SetSolution(level.Cells());
    EXPECT_EQ(level.Solution()->size(), 4u);

    // The element type is spelled out because a bare {} would not tell the overloads for cells and
    // coordinates apart.
    level.SetSolution(std::vector<Cell*>{});
    ASSERT_TRUE(level.HasSolution()) << "an empty path records an empty solution, not an absent one";
    EXPECT_TRUE(level.Solution()->empty());
}

TEST(LevelTest, CopiesShareCells) {
    Level level = LevelOfText("o o");
    Level copy = level;
    copy.Cells()[0]->SetRow(5);
    EXPECT_EQ(level.Cells()[0]->Row(), 5);
    model::World world(std::vector<Level>{level, copy});
    EXPECT_EQ(world.Levels().size(), 2u);
    EXPECT_EQ(world.Levels()[1].Cells()[0], level.Cells()[0]);
}

// size, walls, possibleSolutions, minCurvesCount
Level Figures(int width, int height, int walls, int solutions, int curves) {
    model::LevelBoard board = model::LevelBoard::Open(width, height);
    // Walls go on row 0, to the right of columns 0, 1 and so on, so the number of walls must stay
    // below the width for each to lie between two cells.
    for (int i = 0; i < walls; ++i) board.AddWall(0, i, model::kRight);
    Level level = model::LevelOf(board);
    level.SetPossibleSolutions(solutions);
    level.SetMinCurvesCount(curves);
    return level;
}

// CompareTo ranks by size, then fewer walls, then more solutions. The two curve orders treat ties
// differently: ascending returns 0, while descending falls back on the reversed CompareTo, so
// sizes 9 and 10 with equal curves give 0 and 1.
TEST(LevelTest, ComparisonsAndTieRules) {
    struct Case {
        const char* what;
        Level a, b;
        int compareTo, byCurvesAsc, byCurvesDesc;
    };
    const Case cases[] = {
        {"smaller board first", Figures(3, 3, 0, 1, 9), Figures(4, 4, 0, 1, 0), -1, 1, -1},
        {"size decides before walls", Figures(3, 3, 2, 1, 0), Figures(2, 5, 0, 1, 0), -1, 0, 1},
        {"fewer walls first", Figures(4, 4, 1, 1, 3), Figures(4, 4, 2, 1, 3), -1, 0, 1},
        {"more solutions first", Figures(4, 4, 1, 7, 3), Figures(4, 4, 1, 2, 5), -1, -1, 1},
        {"all keys equal", Figures(4, 4, 1, 2, 5), Figures(4, 4, 1, 2, 5), 0, 0, 0},
        {"curves asc ignores size", Figures(3, 3, 0, 1, 4), Figures(5, 5, 0, 1, 4), -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.CompareTo(c.b), c.compareTo);
        EXPECT_EQ(c.b.CompareTo(c.a), -c.compareTo);
        EXPECT_EQ(Level::CompareToDesc(c.a, c.b), -c.compareTo);
        EXPECT_EQ(Level::CompareByMinCurvesAsc(c.a, c.b), c.byCurvesAsc);
        EXPECT_EQ(Level::CompareByMinCurvesDesc(c.a, c.b), c.byCurvesDesc);
    }
}

TEST(LevelTest, SortsWithTheStandardSort) {
    // (size side, walls, solutions, curves); ids kept in possibleSolutions order for readability.
    std::vector<Level> levels = {Figures(4, 4, 0, 5, 2), Figures(3, 3, 1, 2, 6), Figures(3, 3, 0, 1, 6),
                                 Figures(3, 3, 0, 3, 1), Figures(4, 4, 2, 4, 2)};
    auto order = [](const std::vector<Level>& v) {
        std::vector<int> ids;
        for (const Level& l : v) ids.push_back(l.PossibleSolutions());
        return ids;
    };
    std::sort(levels.begin(), levels.end(), Level::LessCompareTo);
    EXPECT_EQ(order(levels), (std::vector<int>{3, 1, 2, 5, 4}));
    std::sort(levels.begin(), levels.end(), Level::LessCompareToDesc);
    EXPECT_EQ(order(levels), (std::vector<int>{4, 5, 2, 1, 3}));
    std::sort(levels.begin(), levels.end(), Level::LessByMinCurvesDesc);
    EXPECT_EQ(order(levels), (std::vector<int>{2, 1, 4, 5, 3}));
    // Ascending order leaves equal curve counts tied and std::sort is not stable, so the order of
    // the two levels with 6 curves is open and only the counts at both ends are checked.
    std::sort(levels.begin(), levels.end(), Level::LessByMinCurvesAsc);
    EXPECT_EQ(levels.front().MinCurvesCount(), 1);
    EXPECT_EQ(levels.back().MinCurvesCount(), 6);
}

}  // namespace
