// Runs of the constructive generator: the same levels whatever the number of workers, every
// level within its bound by an independent solve, no board twice in any orientation, and the
// stop rules of a generation run.
#include <gtest/gtest.h>

#include <chrono>

#include "model/data_loader.h"
#include "model/path.h"
#include "tools/batch/already_met.h"
#include "tools/batch/construct_run.h"
#include "tools/batch/solver_bridge.h"

namespace {

using tools::ConstructRun;
using tools::ConstructRunSettings;

ConstructRunSettings Settings(int w, int h, int maxSolutions, int levels, int maxTests, uint64_t seed) {
    ConstructRunSettings s;
    s.board.width = w;
    s.board.height = h;
    s.board.maxSolutions = maxSolutions;
    s.levelMaxCount = levels;
    s.maxTestWithoutResult = maxTests;
    s.seed = seed;
    return s;
}

struct Outcome {
    std::string file;
    std::vector<model::Level> levels;
    tools::GenerationProgress progress;
    std::vector<std::string> notes;
};

Outcome RunToEnd(const ConstructRunSettings& s, int jobs) {
    ConstructRun run(s, jobs);
    Outcome out;
    for (;;) {
        const bool end = run.Advance(std::chrono::milliseconds(50));
        for (const tools::Note& n : run.TakeNotes()) out.notes.push_back(n.text);
        if (end) break;
    }
    out.file = model::WriteWorld(run.Result());
    out.levels = run.Result().Levels();
    out.progress = run.Progress();
    return out;
}

TEST(ConstructRun, LevelsKeepTheirBoundAndComeOnceWhateverTheJobs) {
    struct Case {
        ConstructRunSettings settings;
        bool endsByCount;
    };
    const Case cases[] = {
        {Settings(6, 6, 1, 12, 50, 21), true},
        {Settings(5, 4, 3, 10, 50, 8), true},
        // Few boards of this size have one covering path: the run ends on boards met again.
        {Settings(3, 3, 1, 1000, 15, 2), false},
    };
    for (const Case& c : cases) {
        const ConstructRunSettings& s = c.settings;
        SCOPED_TRACE(std::to_string(s.board.width) + "x" + std::to_string(s.board.height) + " at most " +
                     std::to_string(s.board.maxSolutions));
        const Outcome one = RunToEnd(s, 1);
        EXPECT_EQ(RunToEnd(s, 8).file, one.file);
        ASSERT_FALSE(one.levels.empty());
        if (c.endsByCount) {
            EXPECT_EQ(int(one.levels.size()), s.levelMaxCount);
        } else {
            EXPECT_LT(int(one.levels.size()), s.levelMaxCount);
            EXPECT_EQ(one.progress.alreadyMetInRow, s.maxTestWithoutResult + 1);
        }
        for (size_t i = 0; i < one.levels.size(); ++i) {
            const model::Level& level = one.levels[i];
            const solver::Board board = tools::BoardOf(level);
            const solver::Result solved = solver::SolveAll(board, solver::Method::Enumerate);
            EXPECT_GE(tools::UndirectedCount(solved.directedCount), 1);
            EXPECT_LE(tools::UndirectedCount(solved.directedCount), s.board.maxSolutions) << i;
            EXPECT_EQ(level.PossibleSolutions(), tools::UndirectedCount(solved.directedCount)) << i;
            EXPECT_EQ(level.MinCurvesCount(), solved.minTurns) << i;
            ASSERT_TRUE(level.Solution().has_value()) << i;
            const model::LevelBoard rules = model::LevelBoard::Of(level);
            model::Path path;
            for (const model::Coordinates& cell : *level.Solution())
                ASSERT_EQ(path.Extend(rules.View(), cell), model::Refusal::None) << i;
            EXPECT_TRUE(path.Covers(rules.View())) << i;
            const std::vector<model::Level> orientations = tools::Orientations(level);
            const std::vector<model::Level> before(one.levels.begin(), one.levels.begin() + std::ptrdiff_t(i));
            EXPECT_FALSE(tools::MetInLists(orientations, before, {})) << i;
        }
        ASSERT_GE(one.notes.size(), 2u);
        EXPECT_EQ(one.notes.back(), "Generation complete!");
    }
}

TEST(ConstructRun, EndsAtOnceOnLimitsOfZeroAndRefusesBadOptions) {
    for (ConstructRunSettings s : {Settings(5, 5, 1, 0, 10, 1), Settings(5, 5, 1, 10, 0, 1)}) {
        const Outcome out = RunToEnd(s, 2);
        EXPECT_EQ(out.file, R"({"levels":[]})");
        EXPECT_EQ(out.progress.boards, 0);
    }
    const Outcome bad = RunToEnd(Settings(1, 1, 1, 10, 10, 1), 2);
    EXPECT_EQ(bad.file, R"({"levels":[]})");
    ASSERT_FALSE(bad.notes.empty());
    EXPECT_EQ(bad.notes.front().rfind("Cannot make boards: ", 0), 0u) << bad.notes.front();
}

TEST(ConstructRun, StoppedRunKeepsTheStartOfTheWholeRun) {
    ConstructRunSettings endless = Settings(6, 6, 1, 0, 1000000, 5);
    endless.stopIfMaxCountReached = false;
    ConstructRun run(endless, 4);
    while (run.Levels().size() < 6) ASSERT_FALSE(run.Advance(std::chrono::milliseconds(10)));
    run.Stop();
    EXPECT_TRUE(run.Finished());
    const auto& kept = run.Result().Levels();
    const Outcome whole = RunToEnd(Settings(6, 6, 1, int(kept.size()), 1000000, 5), 3);
    EXPECT_EQ(model::WriteWorld(run.Result()), whole.file);
}

}  // namespace
