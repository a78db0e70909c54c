/*
 * Checks the mirrors and quarter turns of a board, the same maps applied to a solution alone, and
 * the test of whether two solutions are the same up to those maps and the direction of travel.
 * Small boards with results worked out by hand fix each map, and random boards check the rules
 * that hold between them. The last test compares HasSameSolution with a slower reference built
 * from the solution maps, so a mistake in those maps affects both the reference and the boards
 * made for it; the handwritten cases are what anchor them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/boards.h"

namespace {

using namespace test_boards;
using model::Cell;
using model::CellPtr;
using model::Coordinates;
using model::Level;

// Keeps the order of the cell list, which Equals ignores, so a test can see where each single cell
// went.
std::vector<std::pair<int, int>> Positions(const Level& level) {
    std::vector<std::pair<int, int>> out;
    for (const CellPtr& cell : level.Cells()) out.emplace_back(cell->Row(), cell->Column());
    return out;
}

// 3 wide, 2 high, one wall between (0,0) and (0,1).
Level Example() {
    Level level = LevelOfText("o|o o/o o o");
    level.SetPossibleSolutions(2);
    level.SetMinCurvesCount(3);
    level.SetSolution(Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}));
    return level;
}

TEST(BoardSymmetryTest, FlipHorizontalOfTheExample) {
    const Level level = Example();
    const Level flipped = level.FlipHorizontal(level);
    // A horizontal mirror sends column c to 2 - c and leaves the list order alone: the first cell,
    // once (0,0), is now (0,2). Its wall on the right has become a wall on the left.
    EXPECT_EQ(Positions(flipped), (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}}));
    EXPECT_EQ(flipped.Cells()[0]->Wall(), (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(flipped.Cells()[1]->Wall(), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(flipped.GetWallCount(), 1);
    EXPECT_EQ(flipped.Width(), 3);
    EXPECT_EQ(flipped.Height(), 2);
}

TEST(BoardSymmetryTest, ResultsAreFreshBoardsWithCopiedSolutionCount) {
    std::mt19937 rng(7);
    // A square board, so that the quarter turns keep the width at 4 and one set of checks serves
    // the four maps.
    const Level level = RandomLevel(rng, 4, 4);
    for (auto op :
         {&Level::FlipHorizontal, &Level::FlipVertical, &Level::TrasposeClockwise, &Level::TrasposeUnClockwise}) {
        const Level out = op(level);
        EXPECT_EQ(out.Width(), 4);
        EXPECT_EQ(out.PossibleSolutions(), level.PossibleSolutions());
        EXPECT_EQ(out.MinCurvesCount(), 0);
        EXPECT_FALSE(out.HasSolution());
        EXPECT_EQ(out.GetWallCount(), level.GetWallCount());
        ASSERT_EQ(out.Cells().size(), level.Cells().size());
        for (std::size_t i = 0; i < out.Cells().size(); ++i) {
            // Unlike a plain copy of a level, the result must own new cells; otherwise changing
            // the mapped board would change the source.
            EXPECT_NE(out.Cells()[i], level.Cells()[i]);
            EXPECT_TRUE(out.Cells()[i]->Neighbors().empty());
        }
        // Mirror rule still holds: every flag faces a flag on the neighbour across it.
        for (const CellPtr& cell : out.Cells()) {
            // Row and column offsets in the order of the side indices: top, right, bottom, left.
            static constexpr int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
            for (int s = 0; s < 4; ++s) {
                if (!cell->HasWall(s)) continue;
                CellPtr across = At(out, cell->Row() + dr[s], cell->Column() + dc[s]);
                ASSERT_TRUE(across) << "wall on the outer edge";
                // Adding 2 modulo 4 gives the opposite side: right (1) faces left (3), and left
                // gives 5 % 4 = 1, right again.
                EXPECT_TRUE(across->HasWall((s + 2) % 4));
            }
        }
    }
}

TEST(BoardSymmetryTest, CompositionsGiveTheBoardBack) {
    std::mt19937 rng(11);
    for (int n : {1, 3, 5}) {
        const Level level = RandomLevel(rng, n, n);
        // This copy shares its cells with the original, which does no harm because each turn
        // builds a new board instead of changing its argument.
        Level turned = level;
        for (int i = 0; i < 4; ++i) turned = turned.TrasposeClockwise(turned);
        EXPECT_TRUE(turned.Equals(level)) << n;
        Level back = level.TrasposeClockwise(level);
        back = back.TrasposeUnClockwise(back);
        EXPECT_TRUE(back.Equals(level)) << n;
    }
    // On a board that is not square only the mirrors are tried, each applied twice, since each is
    // its own inverse.
    const Level rect = RandomLevel(rng, 5, 3);
    Level twice = rect.FlipHorizontal(rect);
    twice = twice.FlipHorizontal(twice);
    EXPECT_TRUE(twice.Equals(rect));
    twice = rect.FlipVertical(rect);
    twice = twice.FlipVertical(twice);
    EXPECT_TRUE(twice.Equals(rect));
}

TEST(BoardSymmetryTest, SingleCellKeepsItsPlaceAndTurnsItsFlags) {
    // With one cell the position cannot move, so only the turning of the flags is tested. A
    // clockwise turn takes top to right and right to bottom, giving {false, true, true, false}.
    Level one = LevelOfText("o");
    one.Cells()[0]->SetWall({true, true, false, false});  // top, right
    const std::pair<Level (*)(const Level&), std::array<bool, 4>> table[] = {
        {&Level::FlipHorizontal, {true, false, false, true}},
        {&Level::FlipVertical, {false, true, true, false}},
        {&Level::TrasposeClockwise, {false, true, true, false}},
        {&Level::TrasposeUnClockwise, {true, false, false, true}},
    };
    for (const auto& [op, walls] : table) {
        const Level out = op(one);
        EXPECT_EQ(Positions(out), (std::vector<std::pair<int, int>>{{0, 0}}));
        EXPECT_EQ(out.Cells()[0]->Wall(), walls);
    }
}

TEST(SolutionSymmetryTest, FlipsAndHalfTurnOfTheExample) {
    const Level level = Example();
    const Level h = level.FlipSolutionHorizontal();
    EXPECT_EQ(*h.Solution(), Path({{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}));
    EXPECT_EQ(*level.FlipSolutionVertical().Solution(), Path({{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 2}}));
    // Both mirrors together make a half turn, (r, c) to (1 - r, 2 - c): the start (0,0) ends up at
    // (1,2).
    EXPECT_EQ(*h.FlipSolutionVertical().Solution(), Path({{1, 2}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(h.Width(), 3);
    EXPECT_EQ(h.Height(), 2);
    // The solution maps carry over just the size and the mapped path; cells and counts are left at
    // their defaults.
    EXPECT_TRUE(h.Cells().empty());
    EXPECT_EQ(h.PossibleSolutions(), 0);
    EXPECT_EQ(h.MinCurvesCount(), 0);

    // This board lacks the wall of the example and holds its horizontally mirrored path. They
    // still match, because the comparison looks at solutions and not at walls.
    Level second = LevelOfText("o o o/o o o");
    second.SetSolution(Path({{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}));
    EXPECT_TRUE(level.HasSameSolution(second));
}

TEST(SolutionSymmetryTest, QuarterTurns) {
    Level level = LevelOfText("o o o/o o o/o o o");
    // The step from (0,1) to (1,2) is diagonal, which no drawn path could take; the maps move each
    // point by itself and ask no step rule. Clockwise sends (r, c) to (c, 2 - r), so (1,2) becomes
    // (2,1); anticlockwise sends it to (2 - c, r), which is (0,1).
    level.SetSolution(Path({{0, 0}, {0, 1}, {1, 2}}));
    EXPECT_EQ(*level.TrasposeSolutionClockwise().Solution(), Path({{0, 2}, {1, 2}, {2, 1}}));
    EXPECT_EQ(*level.TrasposeSolutionUnclockwise().Solution(), Path({{2, 0}, {1, 0}, {0, 1}}));
}

Level WithSolution(int width, int height, std::vector<Coordinates> solution) {
    // The level gets a size and a path but no cells, which is enough for comparing solutions.
    Level level(width, height);
    level.SetSolution(std::move(solution));
    return level;
}

std::vector<Coordinates> Map(const std::vector<Coordinates>& path, std::function<Coordinates(int, int)> f) {
    std::vector<Coordinates> out;
    for (const Coordinates& p : path) out.push_back(f(p.Row(), p.Column()));
    return out;
}

TEST(SameSolutionTest, Table) {
    // A 3 × 3 snake and a 3 × 2 path; the maps below are written out by hand.
    const auto snake = Path({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    const auto rect = Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}});
    auto reversed = [](std::vector<Coordinates> p) { return std::vector<Coordinates>(p.rbegin(), p.rend()); };
    auto lastChanged = snake;
    // The length stays at nine and the first eight points agree, so only a comparison that reaches
    // the last point can tell the two apart.
    lastChanged.back() = Coordinates(2, 1);
    auto prefix = snake;
    prefix.pop_back();

    struct Case {
        const char* what;
        Level receiver, other;
        bool same;
    };
    const Case cases[] = {
        {"itself", WithSolution(3, 3, snake), WithSolution(3, 3, snake), true},
        {"travelled backwards", WithSolution(3, 3, snake), WithSolution(3, 3, reversed(snake)), true},
        {"rectangle, half turn", WithSolution(3, 2, rect),
         WithSolution(3, 2, Map(rect, [](int r, int c) { return Coordinates(1 - r, 2 - c); })), true},
        {"rectangle, vertical mirror backwards", WithSolution(3, 2, rect),
         WithSolution(3, 2, reversed(Map(rect, [](int r, int c) { return Coordinates(1 - r, c); }))), true},
        {"square, main diagonal", WithSolution(3, 3, snake),
         WithSolution(3, 3, Map(snake, [](int r, int c) { return Coordinates(c, r); })), true},
        {"square, other diagonal", WithSolution(3, 3, snake),
         WithSolution(3, 3, Map(snake, [](int r, int c) { return Coordinates(2 - c, 2 - r); })), true},
        {"square, clockwise turn", WithSolution(3, 3, snake),
         WithSolution(3, 3, Map(snake, [](int r, int c) { return Coordinates(c, 2 - r); })), true},
        {"square, anticlockwise turn backwards", WithSolution(3, 3, snake),
         WithSolution(3, 3, reversed(Map(snake, [](int r, int c) { return Coordinates(2 - c, r); }))), true},
        // Whether the board is square is the receiver's call: a non-square receiver never tries
        // the diagonal mirror.
        {"non-square receiver, diagonal", WithSolution(9, 1, snake),
         WithSolution(3, 3, Map(snake, [](int r, int c) { return Coordinates(c, r); })), false},
        {"all but the last point", WithSolution(3, 3, snake), WithSolution(3, 3, lastChanged), false},
        {"empty against empty", WithSolution(3, 3, {}), WithSolution(3, 3, {}), false},
        {"absent", Level(3, 3), Level(3, 3), false},
        {"other longer, same prefix", WithSolution(3, 3, prefix), WithSolution(3, 3, snake), false},
        {"other shorter", WithSolution(3, 3, snake), WithSolution(3, 3, prefix), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.receiver.HasSameSolution(c.other), c.same) << c.what;
    }
}

// The test as described: mapped copies built with the solution symmetries, each compared
// forwards and backwards.
bool Reference(const Level& me, const Level& other) {
    // Both levels must have a solution, since it is dereferenced without a check. Empty paths and
    // paths of different length are never the same; without the test for zero, two empty paths
    // would pass the loop and match.
    auto direct = [&](const Level& o, bool reverse) {
        const auto& a = *me.Solution();
        const auto& b = *o.Solution();
        const std::size_t n = a.size();
        if (n == 0 || b.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!a[i].Equals(b[reverse ? n - 1 - i : i])) return false;
        return true;
    };
    // The maps keep the direction of travel, so each mapped copy is compared forwards and
    // backwards.
    auto test = [&](const Level& o) { return direct(o, false) || direct(o, true); };
    // Kept in a variable because mirroring it vertically as well gives the half turn.
    const Level h = other.FlipSolutionHorizontal();
    if (test(other) || test(h) || test(other.FlipSolutionVertical()) || test(h.FlipSolutionVertical())) return true;
    // The receiver's shape alone decides whether turns are tried, so swapping the two levels can
    // change the answer.
    if (me.Width() != me.Height()) return false;
    // Mirroring a turned copy reaches the diagonals: on a 3 × 3 board the clockwise turn gives (c,
    // 2 - r), and a horizontal mirror then makes it (c, r), the main diagonal.
    for (const Level& t : {other.TrasposeSolutionClockwise(), other.TrasposeSolutionUnclockwise()}) {
        const Level th = t.FlipSolutionHorizontal();
        if (test(t) || test(th) || test(t.FlipSolutionVertical()) || test(th.FlipSolutionVertical())) return true;
    }
    return false;
}

TEST(SameSolutionTest, AgreesWithMappedCopies) {
    std::mt19937 rng(3);
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 3}, {4, 2}, {2, 4}, {3, 2}};
    int sames = 0;
    for (int round = 0; round < 400; ++round) {
        auto [w, h] = sizes[round % 5];
        Level a = RandomLevel(rng, w, h);
        Level b;
        // The size changes every round and the case every five rounds, so 25 rounds go through
        // each pairing of size and case, and 400 rounds meet each pairing 16 times.
        switch ((round / 5) % 5) {
            case 0: b = RandomLevel(rng, w, h); break;  // almost never the same
            case 1: b = a.TrasposeSolutionClockwise().FlipSolutionVertical(); break;
            case 2:
                b = a.FlipSolutionHorizontal();
                std::reverse(b.Solution()->begin(), b.Solution()->end());
                break;
            case 3:
                // The board is drawn afresh with swapped sides and then given the turned path, so
                // its walls have nothing to do with those of the first level.
                b = RandomLevel(rng, h, w);
                b.SetSolution(*a.TrasposeSolutionUnclockwise().Solution());
                break;
            default:  // same length, other board size: the maps then use other's size
                b = a.FlipSolutionVertical();
                // The wrong size shifts the mirrors: a 3 × 3 path now marked as 5 high is mirrored
                // with 4 - r instead of 2 - r. A 3 × 2 level becomes 4 × 4, so one of the two is
                // square and the other is not.
                b.SetWidth(w + 1);
                b.SetHeight(h + 2);
                break;
        }
        const bool expected = Reference(a, b);
        sames += expected;
        EXPECT_EQ(a.HasSameSolution(b), expected) << w << "x" << h << " round " << round;
        // The other direction gets its own expected value, because the receiver's shape and the
        // other level's size both enter the result.
        EXPECT_EQ(b.HasSameSolution(a), Reference(b, a)) << w << "x" << h << " round " << round;
    }
    // Guards against a run in which nearly every pair differs and agreement proves little. The
    // mirrored and reversed case matches at each size, 80 rounds, and the two turned cases match
    // on the two square sizes, 32 rounds each, which already makes 144.
    EXPECT_GT(sames, 100);
}

}  // namespace
