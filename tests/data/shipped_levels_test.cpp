// Every level file that ships must read, and every level must be what the tools say it is: its
// solution a covering path with its recorded turns, its solution count that of a fresh solve,
// and no two levels of a world with the same solution up to symmetry. And every world must rise
// in difficulty as the grader measures it, from boards that teach to boards that need trials,
// without near-twin boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "model/data_source.h"
#include "model/path.h"
#include "puzzle/grader.h"
#include "puzzle/solver.h"
#include "tools/batch/board_family.h"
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

TEST(ShippedLevels, TheGameShipsTheTutorialAndNineWorlds) {
    auto files = LevelFiles();
    std::set<std::string> names(files.begin(), files.end());
    for (const char* f : {"Tutorial.json", "4x4.json", "5x5.json", "5x7.json", "6x6.json", "6x8.json", "7x7.json",
                          "8x8.json", "9x9.json", "10x10.json"})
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
        // 4 x 4 is a short warm-up; every larger world is a full one.
        if (isWorld && levels.front().GetSize() <= 16) {
            EXPECT_GE(levels.size(), 10u);
            EXPECT_LE(levels.size(), 15u);
        } else if (isWorld) {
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
    }
}

// Ranks 1..n of the values, ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<int>& values) {
    std::vector<size_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
        for (size_t k = i; k < j; ++k) ranks[order[k]] = double(i + j + 1) / 2.0;
        i = j;
    }
    return ranks;
}

// Spearman's rank correlation of the level numbers with the values: Pearson's of the ranks.
double Spearman(const std::vector<int>& values) {
    std::vector<int> numbers(values.size());
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = int(i);
    const std::vector<double> x = Ranks(numbers), y = Ranks(values);
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) mx += x[i] / n, my += y[i] / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

TEST(ShippedLevels, SpearmanFollowsTheRanks) {
    EXPECT_DOUBLE_EQ(Spearman({1, 5, 9, 20}), 1.0);
    EXPECT_DOUBLE_EQ(Spearman({20, 9, 5, 1}), -1.0);
    EXPECT_NEAR(Spearman({1, 3, 2, 4}), 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(Spearman({7, 7, 7}), 0.0);  // nothing to follow
}

// Every world rises: the score follows the level number, the first levels teach (walkable, then
// deduction) and the last third needs trials.
TEST(ShippedLevels, EveryWorldRisesFromBoardsThatTeachToBoardsThatNeedTrials) {
    const std::regex worldName(R"((\d+)x(\d+)\.json)");
    for (const std::string& file : LevelFiles()) {
        if (!std::regex_match(file, worldName)) continue;
        SCOPED_TRACE(file);
        const model::World world = Read(file);
        const auto& levels = world.Levels();
        ASSERT_GE(levels.size(), 3u);
        std::vector<int> grades, scores;
        for (const model::Level& level : levels) {
            const solver::Grade g = solver::GradeBoard(tools::BoardOf(level));
            grades.push_back(g.grade);
            scores.push_back(g.score);
        }
        EXPECT_GE(Spearman(scores), 0.7);
        EXPECT_EQ(grades.front(), solver::kGradeWalkable);
        // Deduction comes before the first trial.
        const auto firstTrial = std::find_if(grades.begin(), grades.end(), [](int g) { return g >= 2; });
        EXPECT_NE(std::find(grades.begin(), firstTrial, solver::kGradeDeduction), firstTrial);
        // Boards that need a trial exist at every size shipped, 4 x 4 included.
        for (size_t i = levels.size() - (levels.size() + 2) / 3; i < levels.size(); ++i)
            EXPECT_GE(grades[i], solver::kGradeWhatIf) << "level " << i + 1;
        for (const tools::family::Twin& t : tools::family::NearTwins(world))
            ADD_FAILURE() << "levels " << t.first + 1 << " and " << t.second + 1
                          << (t.same ? " are one board" : " differ by one wall");
    }
}

TEST(ShippedLevels, NoBoardShipsTwice) {
    std::map<std::string, std::string> seen;
    for (const std::string& file : LevelFiles()) {
        const model::World world = Read(file);
        for (size_t i = 0; i < world.Levels().size(); ++i) {
            const std::string where = file + " level " + std::to_string(i + 1);
            auto [at, fresh] = seen.emplace(tools::family::BoardKey(world.Levels()[i]), where);
            EXPECT_TRUE(fresh) << where << " repeats " << at->second;
        }
    }
}

// The tutorial leads into the first world: its last board is no harder than that world's first.
TEST(ShippedLevels, TheTutorialEndsNoHarderThanTheFirstWorldBegins) {
    const model::World tutorial = Read("Tutorial.json"), first = Read("4x4.json");
    ASSERT_FALSE(tutorial.Levels().empty());
    ASSERT_FALSE(first.Levels().empty());
    const solver::Grade last = solver::GradeBoard(tools::BoardOf(tutorial.Levels().back()));
    const solver::Grade begin = solver::GradeBoard(tools::BoardOf(first.Levels().front()));
    EXPECT_LE(last.grade, begin.grade);
    EXPECT_LE(last.score, begin.score);
}

}  // namespace
