// The generator's random board: walls on interior edges only, mirrored on both cells, exactly the
// requested number, and neighbour lists in the order the solver tries them.
#include <gtest/gtest.h>

#include <random>

#include "model/path.h"
#include "tools/batch/grid.h"

namespace {

using tools::Grid;

std::vector<std::pair<int, int>> NeighborsOf(const Grid& g, int r, int c) {
    std::vector<std::pair<int, int>> out;
    for (const model::Cell* n : g.Cells()[size_t(r)][size_t(c)]->Neighbors()) out.emplace_back(n->Row(), n->Column());
    return out;
}

TEST(Grid, SmallBoardsOfTheEdgeCases) {
    Grid one(1, 1, 0);
    ASSERT_EQ(one.Cells().size(), 1u);
    ASSERT_EQ(one.Cells()[0].size(), 1u);
    EXPECT_EQ(one.Cells()[0][0]->GetWallCount(), 0);
    EXPECT_TRUE(one.Cells()[0][0]->Neighbors().empty());

    Grid pair(2, 1, 1);
    const model::Cell& left = *pair.Cells()[0][0];
    const model::Cell& right = *pair.Cells()[0][1];
    EXPECT_EQ(left.Wall(), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(right.Wall(), (std::array<bool, 4>{false, false, false, true}));
    EXPECT_TRUE(left.Neighbors().empty());
    EXPECT_TRUE(right.Neighbors().empty());

    Grid walled(3, 3, 12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const model::Cell& cell = *walled.Cells()[size_t(r)][size_t(c)];
            EXPECT_TRUE(cell.Neighbors().empty());
            EXPECT_EQ(cell.HasWall(0), r > 0);
            EXPECT_EQ(cell.HasWall(1), c < 2);
            EXPECT_EQ(cell.HasWall(2), r < 2);
            EXPECT_EQ(cell.HasWall(3), c > 0);
        }

    EXPECT_EQ(Grid(5, 4, 0).GetCellsNumber(), 20);
    EXPECT_EQ(Grid::InteriorEdges(3, 3), 12);
    EXPECT_EQ(Grid::InteriorEdges(6, 6), 60);
}

TEST(Grid, NeighbourOrderIsAboveBelowLeftRight) {
    Grid g(3, 3, 0);
    EXPECT_EQ(NeighborsOf(g, 1, 1), (std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {1, 0}, {1, 2}}));
    EXPECT_EQ(NeighborsOf(g, 0, 0), (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g.Cells()[size_t(r)][size_t(c)]->Row(), r);
}

// Over many random boards: exactly wallCount walls (twice as many flags), each mirrored on the
// neighbour, none on the border, and a neighbour exactly where no wall is.
TEST(Grid, RandomWallsAreInteriorMirroredAndCounted) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        int w = 1 + trial % 6, h = 1 + (trial / 6) % 5;
        int walls = int(trial % (Grid::InteriorEdges(w, h) + 1));
        Grid g(w, h, walls, random);
        const std::vector<uint8_t> bits = g.WallBits();
        const model::BoardView board{w, h, bits};
        int flags = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const model::Cell& cell = *g.Cells()[size_t(r)][size_t(c)];
                EXPECT_EQ(cell.Row(), r);
                EXPECT_EQ(cell.Column(), c);
                flags += cell.GetWallCount();
                EXPECT_FALSE(r == 0 && cell.HasWall(0));
                EXPECT_FALSE(c == w - 1 && cell.HasWall(1));
                EXPECT_FALSE(r == h - 1 && cell.HasWall(2));
                EXPECT_FALSE(c == 0 && cell.HasWall(3));
                EXPECT_TRUE(r == 0 || cell.HasWall(0) == g.Cells()[size_t(r - 1)][size_t(c)]->HasWall(2));
                EXPECT_TRUE(c == w - 1 || cell.HasWall(1) == g.Cells()[size_t(r)][size_t(c + 1)]->HasWall(3));
                size_t open = 0;
                for (int side = 0; side < 4; ++side) open += model::CanStep(board, {r, c}, model::Across({r, c}, side));
                EXPECT_EQ(cell.Neighbors().size(), open);
            }
        EXPECT_EQ(flags, 2 * walls) << w << "x" << h << " walls " << walls;
    }
}

TEST(Grid, NegativeWallCountGivesAnOpenBoard) {
    Grid g(3, 2, -4);
    for (const auto& row : g.Cells())
        for (const auto& cell : row) EXPECT_EQ(cell->GetWallCount(), 0);
}

}  // namespace
