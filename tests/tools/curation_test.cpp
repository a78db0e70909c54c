// The curation functions over a World, without the engine: keep, spread, the difficulty order,
// the size check, and the cleaning stepper paused and resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "tool_host.h"
#include "tools/batch/curation.h"

namespace {

using model::Level;
using model::World;
namespace curation = tools::curation;

// Levels told apart by their turns: 0, 1, 2, ...
World Numbered(int n) {
    World world;
    for (int i = 0; i < n; ++i) {
        Level l = tools_test::OpenLevel(2, 2);
        l.SetMinCurvesCount(i);
        world.Levels().push_back(l);
    }
    return world;
}

std::vector<int> Turns(const World& world) {
    std::vector<int> out;
    for (const Level& l : world.Levels()) out.push_back(l.MinCurvesCount());
    return out;
}

TEST(Curation, KeepAndSpreadChooseTheirLevels) {
    struct Case {
        const char* what;
        void (*apply)(World&, size_t);
        size_t n;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"keep 0", curation::Keep, 0, {}},
        {"keep 2", curation::Keep, 2, {0, 1}},
        {"keep past the end", curation::Keep, 9, {0, 1, 2, 3, 4}},
        {"spread 1", curation::Spread, 1, {0}},
        {"spread 2", curation::Spread, 2, {0, 4}},
        {"spread 3", curation::Spread, 3, {0, 2, 4}},
        {"spread 4", curation::Spread, 4, {0, 1, 3, 4}},
        {"spread past the end", curation::Spread, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        World world = Numbered(5);
        c.apply(world, c.n);
        EXPECT_EQ(Turns(world), c.kept) << c.what;
    }
}

TEST(Curation, DifficultyPutsMostSolutionsFirstThenFewestTurns) {
    World world;
    for (auto [solutions, turns] : std::vector<std::pair<int, int>>{{1, 3}, {9, 5}, {9, 2}, {4, 1}}) {
        Level l = tools_test::OpenLevel(2, 2);
        l.SetPossibleSolutions(solutions);
        l.SetMinCurvesCount(turns);
        world.Levels().push_back(l);
    }
    curation::SortByDifficulty(world);
    EXPECT_EQ(Turns(world), (std::vector<int>{2, 5, 1, 3}));

    World more = Numbered(2);
    curation::Append(world, more);
    EXPECT_EQ(Turns(world), (std::vector<int>{2, 5, 1, 3, 0, 1}));
}

TEST(Curation, LevelsTooBigToHoldAreNamed) {
    struct Case {
        int width, height;
        bool fits;
    };
    for (Case c : {Case{1, 1, true}, Case{64, 64, true}, Case{65, 1, false}, Case{1, 100000, false},
                   Case{INT_MIN, 1, false}, Case{0, 3, false}}) {
        World world = Numbered(1);
        world.Levels().push_back(Level(c.width, c.height));
        std::string problem = curation::CheckSizes(world);
        EXPECT_EQ(problem.empty(), c.fits) << c.width << " x " << c.height << ": " << problem;
        if (!c.fits) {
            EXPECT_NE(problem.find("level 2 is"), std::string::npos) << problem;
        }
    }
}

// A pause in the middle of an outer step changes when the work is done, never what is done or
// what is reported.
TEST(Curation, CleaningPausedAnywhereReportsTheSameSteps) {
    const tools_test::Points a = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}};
    const tools_test::Points mirror = {{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
    const tools_test::Points b = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
    World start;
    for (int i = 0; i < 90; ++i) {
        Level l = tools_test::OpenLevel(3, 2);
        l.SetMinCurvesCount(i % 9);
        l.SetSolution(tools_test::Coords(i % 3 == 0 ? a : i % 3 == 1 ? mirror : b));
        start.Levels().push_back(l);
    }
    std::vector<std::pair<int, int>> steps[2];
    std::vector<int> turns[2];
    int calls[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        World world = start;
        curation::SameSolutionCleaner cleaner(world);
        int asked = 0;
        std::function<bool()> pause;
        if (run == 1) pause = [&] { return ++asked % 2 == 0; };
        for (;;) {
            ++calls[run];
            auto p = cleaner.Step(pause);
            if (p.complete) break;
            if (p.stepped) steps[run].emplace_back(p.step, p.count);
        }
        turns[run] = Turns(world);
    }
    // a and its mirror are one solution: two levels stay, the most turns of each group.
    EXPECT_EQ(turns[0], (std::vector<int>{8, 7}));
    // Step 0 takes one group away, step 1 the other; then nothing is left to compare.
    ASSERT_EQ(steps[0].size(), 2u);
    EXPECT_EQ(steps[0].back(), (std::pair<int, int>{1, 2}));
    EXPECT_EQ(steps[1], steps[0]);
    EXPECT_EQ(turns[1], turns[0]);
    EXPECT_GT(calls[1], calls[0]);
}

// The keyed cleaning keeps exactly what the pairwise stepper keeps, with the same progress, on
// random worlds full of mirrored, turned and reversed copies, boards of several shapes, and
// solutions that do not cover their board.
TEST(Curation, KeyedCleaningKeepsWhatThePairwiseOrderKeeps) {
    std::mt19937 rng(11);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const std::pair<int, int> shapes[] = {{2, 2}, {3, 3}, {3, 2}, {2, 3}, {1, 4}};
    for (int round = 0; round < 40; ++round) {
        World start;
        for (int i = 0; i < 60; ++i) {
            const auto [w, h] = shapes[pick(5)];
            Level l = tools_test::OpenLevel(w, h);
            l.SetMinCurvesCount(pick(4));
            std::vector<model::Coordinates> path;
            const int kind = pick(10);
            if (kind < 4 && !start.Levels().empty()) {
                // An image of an earlier level's solution, under a symmetry of its own board.
                const Level& other = start.Levels()[size_t(pick(int(start.Levels().size())))];
                Level image = other;
                switch (pick(6)) {
                    case 0: image = other.FlipSolutionHorizontal(); break;
                    case 1: image = other.FlipSolutionVertical(); break;
                    case 2: image = other.FlipSolutionHorizontal().FlipSolutionVertical(); break;
                    case 3: image = other.TrasposeSolutionClockwise(); break;
                    case 4: image = other.TrasposeSolutionUnclockwise(); break;
                    default: break;
                }
                l = tools_test::OpenLevel(other.Width(), other.Height());
                l.SetMinCurvesCount(pick(4));
                if (image.Solution()) path = *image.Solution();
                if (pick(2)) std::reverse(path.begin(), path.end());
            } else if (kind < 8) {
                for (int r = 0; r < h; ++r)
                    for (int c = 0; c < w; ++c) path.emplace_back(r, c);
                std::shuffle(path.begin(), path.end(), rng);
            } else if (kind == 8) {
                // Not a cover: too short, or off the board.
                for (int k = 0; k < 1 + pick(4); ++k) path.emplace_back(pick(4) - 1, pick(4));
            }
            if (kind != 9 || pick(2)) l.SetSolution(path);
            start.Levels().push_back(l);
        }
        World pairwise = start, keyed = start;
        std::vector<std::pair<int, int>> stepsPairwise, stepsKeyed;
        curation::SameSolutionCleaner cleaner(pairwise);
        for (auto p = cleaner.Step(); !p.complete; p = cleaner.Step())
            if (p.stepped) stepsPairwise.emplace_back(p.step, p.count);
        curation::ClearSameSolutions(keyed, [&](int step, int count) { stepsKeyed.emplace_back(step, count); });
        SCOPED_TRACE(round);
        ASSERT_EQ(keyed.Levels().size(), pairwise.Levels().size());
        for (size_t i = 0; i < keyed.Levels().size(); ++i) {
            const Level& a = keyed.Levels()[i];
            const Level& b = pairwise.Levels()[i];
            EXPECT_EQ(a.Width(), b.Width());
            EXPECT_EQ(a.Solution(), b.Solution()) << i;
        }
        EXPECT_EQ(stepsKeyed, stepsPairwise);
    }
}

}  // namespace
