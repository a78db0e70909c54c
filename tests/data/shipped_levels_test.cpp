// Every level file that ships must read, and every level must be what the tools say it is: its
// solution a covering path with its recorded turns, its solution count that of a fresh solve,
// and no two levels of a world with the same solution up to symmetry.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "model/data_source.h"
#include "model/path.h"
#include "puzzle/solver.h"
#include "tools/batch/solver_bridge.h"

namespace {

namespace fs = std::filesystem;
const std::string kData = DOTPATH_SOURCE_DIR "/data";

std::vector<std::string> LevelFiles() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(kData))
        if (e.path().extension() == ".json") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

model::World Read(const std::string& name) {
    model::DirectoryDataSource source(kData);
    model::LoadResult r = model::DataLoader::LoadData(source, name);
    EXPECT_TRUE(r.world.has_value()) << r.error;
    return r.world ? *r.world : model::World{};
}

// "" when the player can draw the solution and it covers the level's board, else what is wrong.
std::string CoveringPathProblem(const model::Level& level) {
    if (!level.Solution()) return "no solution";
    const model::LevelBoard board = model::LevelBoard::Of(level);
    model::Path path;
    const auto& points = *level.Solution();
    for (size_t i = 0; i < points.size(); ++i)
        if (model::Refusal why = path.Extend(board.View(), points[i]); why != model::Refusal::None)
            return "point " + std::to_string(i) + ": " + std::string(model::RefusalName(why));
    if (!path.Covers(board.View())) return "solution of " + std::to_string(points.size()) + " cells";
    return "";
}

// "" when the cells tile the board and every wall is flagged on both of its cells, so that the
// game (which reads the cell being left) and the solver (which closes an edge flagged on either
// cell) see the same board.
std::string WallProblem(const model::Level& level) {
    const int w = level.Width(), h = level.Height();
    std::set<int> seen;
    for (const model::CellPtr& cell : level.Cells())
        if (cell->Row() < 0 || cell->Row() >= h || cell->Column() < 0 || cell->Column() >= w ||
            !seen.insert(cell->Row() * w + cell->Column()).second)
            return "cell " + std::to_string(cell->Row()) + "," + std::to_string(cell->Column()) + " off or twice";
    if (int(seen.size()) != w * h) return "cells missing";
    const model::LevelBoard board = model::LevelBoard::Of(level);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            for (int side = 0; side < 4; ++side) {
                const model::Coordinates at(r, c), across = model::Across(at, side);
                const bool mirrored =
                    board.View().Inside(across) ? board.View().HasWall(across, (side + 2) % 4) : false;
                if (board.View().HasWall(at, side) != mirrored)
                    return "wall on side " + std::to_string(side) + " of " + std::to_string(r) + "," +
                           std::to_string(c);
            }
    return "";
}

int Turns(const model::Level& level) {
    const auto& p = *level.Solution();
    int turns = 0;
    for (size_t i = 0; i + 2 < p.size(); ++i)
        if (p[i].Row() != p[i + 2].Row() && p[i].Column() != p[i + 2].Column()) ++turns;
    return turns;
}

TEST(ShippedLevels, TheGameShipsTheTutorialAndSevenWorlds) {
    auto files = LevelFiles();
    std::set<std::string> names(files.begin(), files.end());
    for (const char* f :
         {"Tutorial.json", "4x4.json", "5x5.json", "5x7.json", "6x6.json", "6x8.json", "7x7.json", "8x8.json"})
        EXPECT_TRUE(names.count(f)) << f;
}

TEST(ShippedLevels, EveryLevelIsWhatItsFileSays) {
    const std::regex worldName(R"((\d+)x(\d+)\.json)");
    for (const std::string& file : LevelFiles()) {
        SCOPED_TRACE(file);
        model::World world = Read(file);
        const auto& levels = world.Levels();
        ASSERT_FALSE(levels.empty());
        std::smatch m;
        const bool isWorld = std::regex_match(file, m, worldName);
        if (isWorld) {
            EXPECT_GE(levels.size(), 30u);
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(i + 1));
            const model::Level& level = levels[i];
            if (isWorld) {
                EXPECT_EQ(level.Width(), std::stoi(m[1]));
                EXPECT_EQ(level.Height(), std::stoi(m[2]));
            }
            ASSERT_EQ(WallProblem(level), "");
            ASSERT_EQ(CoveringPathProblem(level), "");
            EXPECT_EQ(Turns(level), level.MinCurvesCount());
            solver::Result fresh = solver::SolveAll(tools::BoardOf(level), solver::Method::Auto);
            EXPECT_EQ(tools::StoredSolutions(fresh.directedCount), level.PossibleSolutions());
            EXPECT_EQ(fresh.minTurns, level.MinCurvesCount());
            for (size_t j = i + 1; j < levels.size(); ++j) {
                EXPECT_FALSE(level.HasSameSolution(levels[j])) << "levels " << i + 1 << " and " << j + 1;
            }
        }
        // Large worlds end hard: the last third has only levels with at most 3 solutions.
        if (isWorld && levels.front().GetSize() >= 36) {
            for (size_t i = levels.size() - (levels.size() + 2) / 3; i < levels.size(); ++i) {
                EXPECT_LE(levels[i].PossibleSolutions(), 3) << "level " << i + 1;
            }
        }
    }
}

}  // namespace
