// The shipped tutorial world: every level's stored solution covers its board, and its figures are
// the solver's.
#include <gtest/gtest.h>

#include <set>

#include "model/data_loader.h"
#include "tools/core/solver.h"

namespace {

// Loads the tutorial world from the source tree and checks each level against its own board. The
// cells are copied into a solver board while the stored path is walked step by step for repeats,
// jumps and walls, counting its turns. The solver then goes through all solutions, and its figures
// must match those stored in the level.
TEST(TutorialData, EveryLevelStoresACoveringPathAndTheSolversFigures) {
    model::DirectoryDataSource data(DOTPATH_SOURCE_DIR "/data");
    model::LoadResult read = model::DataLoader::LoadData(data, "Tutorial.json");
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& levels = read.world->Levels();
    ASSERT_EQ(levels.size(), 6u);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const model::Level& level = levels[i];
        const int w = level.Width(), h = level.Height();
        ASSERT_EQ(level.Cells().size(), size_t(w * h));
        std::vector<const model::Cell*> at(size_t(w * h), nullptr);
        solver::Board board = solver::Board::Open(w, h);
        for (const auto& cell : level.Cells()) {
            ASSERT_TRUE(cell->Row() >= 0 && cell->Row() < h && cell->Column() >= 0 && cell->Column() < w);
            // Cells are filed by row * w + column, the same index the solver's walls use; the
            // range check above has to come first.
            at[size_t(cell->Row() * w + cell->Column())] = cell.get();
            for (int side = 0; side < 4; ++side)
                if (cell->HasWall(side)) board.walls[size_t(cell->Row() * w + cell->Column())] |= uint8_t(1 << side);
        }
        ASSERT_TRUE(level.Solution().has_value());
        const auto& path = *level.Solution();
        ASSERT_EQ(path.size(), size_t(w * h));
        std::set<std::pair<int, int>> seen;
        int turns = 0;
        for (size_t k = 0; k < path.size(); ++k) {
            // With w * h steps on the board, a path without a repeat visits each cell once.
            EXPECT_TRUE(seen.insert({path[k].Row(), path[k].Column()}).second) << "repeated cell at step " << k;
            if (k == 0) continue;
            int dr = path[k].Row() - path[k - 1].Row(), dc = path[k].Column() - path[k - 1].Column();
            ASSERT_EQ(std::abs(dr) + std::abs(dc), 1) << "step " << k;
            // Sides run 0 for a lower row, 1 for a higher column, 2 for a higher row, 3 for a
            // lower column. A step from (0,0) to (0,1) leaves by side 1 and enters by (1 + 2) % 4
            // = 3, and neither cell may have a wall there.
            int leaving = dr < 0 ? 0 : dc > 0 ? 1 : dr > 0 ? 2 : 3;
            const model::Cell* from = at[size_t(path[k - 1].Row() * w + path[k - 1].Column())];
            const model::Cell* to = at[size_t(path[k].Row() * w + path[k].Column())];
            EXPECT_FALSE(from->HasWall(leaving)) << "through a wall at step " << k;
            EXPECT_FALSE(to->HasWall((leaving + 2) % 4)) << "through a wall at step " << k;
            if (k + 1 < path.size()) {
                int r0 = path[k - 1].Row(), c0 = path[k - 1].Column(), r2 = path[k + 1].Row(), c2 = path[k + 1].Column();
                // A turn changes both row and column across two steps: (0,1) (0,2) (1,2) is one,
                // (0,0) (0,1) (0,2) is not.
                turns += (r0 != r2 && c0 != c2);
            }
        }
        EXPECT_EQ(level.MinCurvesCount(), turns);
        solver::Result solved = solver::SolveAll(board, solver::Method::Enumerate);
        // The solver counts each path once from either end, so its count is halved.
        EXPECT_EQ(uint64_t(level.PossibleSolutions()), solved.directedCount / 2);
        EXPECT_EQ(level.MinCurvesCount(), solved.minTurns);
    }
}

}  // namespace
