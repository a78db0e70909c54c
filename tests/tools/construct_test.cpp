// Boards made to order: every board checked by a solve of its own, its solution a covering path,
// minimal walls really minimal, the level file round trip, the path drawing well mixed, and the
// same boards from the same seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "model/board_text.h"
#include "model/data_loader.h"
#include "puzzle/construct.h"
#include "puzzle/grader.h"
#include "puzzle/rng.h"

namespace {

using tools::ConstructOptions;

// The level's walls by position, read from its cells: mirrored on both cells, none on the border.
void ExpectWellFormedWalls(const model::Level& level) {
    const int w = level.Width(), h = level.Height();
    ASSERT_EQ(level.Cells().size(), size_t(w * h));
    std::map<std::pair<int, int>, std::array<bool, 4>> at;
    for (const auto& cell : level.Cells()) at[{cell->Row(), cell->Column()}] = cell->Wall();
    ASSERT_EQ(at.size(), size_t(w * h)) << "one cell per position";
    for (auto& [pos, wall] : at) {
        auto [r, c] = pos;
        EXPECT_FALSE(r == 0 && wall[0]);
        EXPECT_FALSE(c == w - 1 && wall[1]);
        EXPECT_FALSE(r == h - 1 && wall[2]);
        EXPECT_FALSE(c == 0 && wall[3]);
        if (c + 1 < w) {
            EXPECT_EQ(wall[1], (at[{r, c + 1}][3]));
        }
        if (r + 1 < h) {
            EXPECT_EQ(wall[2], (at[{r + 1, c}][0]));
        }
    }
}

// Steps between orthogonal neighbours with no wall between, every cell once.
void ExpectCoveringPath(const model::Level& level) {
    ASSERT_TRUE(level.HasSolution());
    const auto& path = *level.Solution();
    const solver::Board b = solver::Board::Of(level);
    ASSERT_EQ(path.size(), size_t(b.Cells()));
    std::set<int> seen;
    for (size_t i = 0; i < path.size(); ++i) {
        const int cell = path[i].Row() * b.width + path[i].Column();
        EXPECT_TRUE(seen.insert(cell).second) << "cell visited twice";
        if (i == 0) continue;
        const int prev = path[i - 1].Row() * b.width + path[i - 1].Column();
        bool linked = false;
        for (int side = 0; side < 4; ++side) linked |= b.Neighbor(prev, side) == cell;
        EXPECT_TRUE(linked) << "step " << i << " is not between open neighbours";
    }
}

struct Case {
    int width, height, maxSolutions;
    bool minimal;
    int minTurns;
    std::vector<uint64_t> seeds;
};

// Sizes odd and even in cell count, square and not, one row; unique and at most k; with and
// without a wanted number of turns.
const Case kCases[] = {
    {4, 4, 1, true, 0, {1, 2, 3, 4, 5}}, {5, 5, 1, true, 0, {1, 2, 3}},  {7, 3, 1, true, 8, {1, 2, 3}},
    {6, 6, 3, false, 0, {1, 2, 3}},      {5, 4, 3, true, 12, {1, 2, 3}}, {5, 4, 6, false, 12, {1, 2}},
    {8, 8, 1, true, 25, {11}},           {2, 2, 1, true, 0, {1}},        {1, 5, 1, true, 0, {1}},
};

TEST(Construct, EveryBoardMeetsItsBoundAsTheSolverCountsIt) {
    for (const Case& k : kCases)
        for (uint64_t seed : k.seeds) {
            SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) +
                         " k=" + std::to_string(k.maxSolutions) + " seed " + std::to_string(seed));
            ConstructOptions o{k.width, k.height, k.minTurns, k.maxSolutions, k.minimal, seed};
            std::string error;
            auto level = tools::Construct(o, &error);
            ASSERT_TRUE(level) << error;
            EXPECT_EQ(level->Width(), k.width);
            EXPECT_EQ(level->Height(), k.height);
            ExpectWellFormedWalls(*level);
            ExpectCoveringPath(*level);

            // An independent whole-board solve; small boards also by the enumerating search.
            const solver::Board b = solver::Board::Of(*level);
            solver::Result r = solver::SolveAll(b, solver::Method::Auto);
            if (b.Cells() <= 36) {
                solver::Result e = solver::SolveAllEnumerate(b, true);
                EXPECT_EQ(e.directedCount, r.directedCount);
                EXPECT_EQ(e.keptPath, r.keptPath);
            }
            EXPECT_EQ(level->PossibleSolutions(), int(r.directedCount / 2));
            EXPECT_GE(level->PossibleSolutions(), 1);
            EXPECT_LE(level->PossibleSolutions(), k.maxSolutions);
            if (k.maxSolutions == 1) {
                EXPECT_EQ(level->PossibleSolutions(), 1);
            }
            EXPECT_EQ(level->MinCurvesCount(), r.minTurns);
            EXPECT_GE(level->MinCurvesCount(), k.minTurns);
            std::vector<model::Coordinates> kept;
            for (int cell : r.keptPath) kept.emplace_back(cell / b.width, cell % b.width);
            EXPECT_EQ(*level->Solution(), kept) << "the solution is the solver's kept path";

            if (k.minimal) {
                // Every wall is needed: without it the board has more paths than allowed, or one
                // with fewer turns than wanted.
                for (int cell = 0; cell < b.Cells(); ++cell)
                    for (int side : {1, 2}) {
                        if (!(b.walls[size_t(cell)] & (1u << side))) continue;
                        solver::Board open = b;
                        open.walls[size_t(cell)] &= uint8_t(~(1u << side));
                        const int other = cell + (side == 1 ? 1 : b.width);
                        open.walls[size_t(other)] &= uint8_t(~(1u << ((side + 2) % 4)));
                        solver::Result more = solver::SolveAll(open, solver::Method::Auto);
                        EXPECT_TRUE(more.directedCount > 2 * uint64_t(k.maxSolutions) || more.minTurns < k.minTurns)
                            << "the wall on side " << side << " of cell " << cell << " could go";
                    }
            }

            // Valid for the level files: read back as written.
            model::World world({*level});
            const std::string text = model::WriteWorld(world);
            model::LoadResult read = model::ParseWorld(text, "made.json");
            ASSERT_TRUE(read.ok()) << read.error;
            ASSERT_EQ(read.world->Levels().size(), 1u);
            const model::Level& back = read.world->Levels()[0];
            EXPECT_TRUE(back.Equals(*level));
            EXPECT_EQ(back.Solution(), level->Solution());
            EXPECT_EQ(model::WriteWorld(*read.world), text);
        }
}

// Walls go only on edges the drawn path does not use, so on a unique board that path, in one of its
// two directions, is the solution.
TEST(Construct, WallsOnlyEdgesTheDrawnPathDoesNotUse) {
    for (bool minimal : {false, true}) {
        tools::Constructor c({6, 5, 0, 1, minimal, 9});
        while (c.Step()) {}
        ASSERT_FALSE(c.Failed()) << c.Error();
        const solver::Board b = solver::Board::Of(*c.Result());
        const auto& path = c.DrawnPath();
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            bool linked = false;
            for (int side = 0; side < 4; ++side) linked |= b.Neighbor(path[i], side) == path[i + 1];
            EXPECT_TRUE(linked) << "a wall across the drawn path at step " << i;
        }
        std::vector<int> solution;
        for (const auto& p : *c.Result()->Solution()) solution.push_back(p.Row() * b.width + p.Column());
        if (solution.front() != path.front()) std::reverse(solution.begin(), solution.end());
        EXPECT_EQ(solution, path);
        EXPECT_EQ(c.Stats().wallsAdded - c.Stats().wallsRemoved, c.Result()->GetWallCount());
        if (!minimal) {
            EXPECT_EQ(c.Stats().wallsRemoved, 0);
        }
    }
}

// The chain over covering paths visits each path of a small board about equally often: no shape,
// the serpentine it starts from least of all, is favoured.
TEST(Construct, DrawnPathsAreSpreadEvenlyOverEveryCoveringPath) {
    const int w = 4, h = 3;
    const uint64_t paths = solver::SolveAll(solver::Board::Open(w, h), solver::Method::Enumerate).directedCount / 2;
    const int samples = 40 * int(paths);
    std::map<std::vector<int>, int> seen;
    for (int s = 0; s < samples; ++s) {
        tools::Constructor c({w, h, 0, 1, false, uint64_t(s)});
        while (c.CurrentPhase() == tools::Constructor::Phase::DrawPath) c.Step();
        std::vector<int> p = c.DrawnPath();
        std::vector<int> reversed(p.rbegin(), p.rend());
        ++seen[std::min(p, reversed)];
    }
    EXPECT_EQ(seen.size(), paths) << "every covering path is drawn";
    const double expected = double(samples) / double(paths);
    double chi2 = 0;
    for (auto& [p, n] : seen) chi2 += (n - expected) * (n - expected) / expected;
    chi2 += double(paths - seen.size()) * expected;
    const double df = double(paths - 1);
    EXPECT_LT(chi2, df + 5 * std::sqrt(2 * df)) << "chi-square over " << paths << " paths";
}

// A board as text, walls on both cells.
std::string TextOf(const model::Level& level) { return model::FormatBoard(solver::Board::Of(level)); }

TEST(Construct, TheSameSeedGivesTheSameBoard) {
    auto made = [](ConstructOptions o) {
        auto level = tools::Construct(o);
        EXPECT_TRUE(level);
        return level ? *level : model::Level();
    };
    // Pinned: a change here changes every board players have seen for these seeds.
    const model::Level a = made({4, 4, 0, 1, true, 1});
    EXPECT_EQ(TextOf(a),
              "o o o o\n"
              "o o|o|o\n"
              ". . - .\n"
              "o o o o\n"
              ". . . -\n"
              "o o o o");
    const model::Level b = made({6, 5, 0, 3, false, 2});
    EXPECT_EQ(TextOf(b),
              "o o|o o o o\n"
              ". . - - - .\n"
              "o o o o o o\n"
              "- - - . . -\n"
              "o o o o|o o\n"
              ". - - . . .\n"
              "o|o o|o o|o\n"
              "o o o o o o");

    // Larger boards by a hash of their level file text: an 8 x 8 board, and the first boards of a
    // stream as endless play makes them.
    auto hash = [&](ConstructOptions o) {
        uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
        for (unsigned char ch : model::WriteWorld(model::World({made(o)}))) h = (h ^ ch) * 0x100000001b3ull;
        return h;
    };
    EXPECT_EQ(hash({8, 8, 0, 1, true, 77}), 1040240830916637382ull);
    std::vector<uint64_t> stream;
    for (uint64_t i = 0; i < 3; ++i) stream.push_back(hash({7, 7, 0, 1, true, tools::StreamSeed(42, i)}));
    EXPECT_EQ(stream,
              (std::vector<uint64_t>{16161455929637256923ull, 5012804531604605080ull, 12284985680497852985ull}));

    std::set<std::string> boards;
    for (uint64_t s = 0; s < 8; ++s) boards.insert(TextOf(made({6, 6, 0, 1, true, s})));
    EXPECT_GE(boards.size(), 7u) << "different seeds give different boards";
}

TEST(Construct, SeedsOfStreamsAndDays) {
    EXPECT_EQ(tools::StreamSeed(42, 0), 14473931205035997723ull);
    EXPECT_EQ(tools::StreamSeed(42, 1), 18048596636615606144ull);
    EXPECT_EQ(tools::DailySeed(2026, 12, 23), 8813429655036182924ull);
    std::set<uint64_t> seeds;
    for (uint64_t i = 0; i < 1000; ++i) seeds.insert(tools::StreamSeed(42, i));
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) seeds.insert(tools::DailySeed(2027, m, d));
    EXPECT_EQ(seeds.size(), 1000u + 12 * 31);

    // The daily board of a date, as the game would make it.
    auto daily = tools::Construct({6, 6, 0, 1, true, tools::DailySeed(2026, 12, 23)});
    ASSERT_TRUE(daily);
    EXPECT_EQ(TextOf(*daily),
              "o o o o o o\n"
              "o o|o o o o\n"
              "- . . . . -\n"
              "o o o o o o\n"
              "o o o o o o\n"
              ". - . - . .\n"
              "o o o|o o o\n"
              ". . . - . .\n"
              "o o o o|o o");
}

TEST(Construct, TheRandomSourceIsFixedByItsSeed) {
    // The published first outputs of splitmix64 from 0.
    uint64_t s = 0;
    EXPECT_EQ(tools::SplitMix64(s), 0xe220a8397b1dcdafull);
    EXPECT_EQ(tools::SplitMix64(s), 0x6e789e6aa1b965f4ull);
    tools::Rng rng(7);
    EXPECT_EQ(rng.Next(), 12923355070828475994ull);
    EXPECT_EQ(rng.Below(10), 4u);
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) ++counts[size_t(rng.Below(6))];
    for (int n : counts) EXPECT_NEAR(n, 10000, 400);
}

TEST(Construct, RefusedOptionsSayWhy) {
    const ConstructOptions bad[] = {
        {1, 1, 0, 1, false, 0},                             // one cell
        {0, 5, 0, 1, false, 0},  {16, 16, 0, 1, false, 0},  // past the solver
        {4, 4, 0, 0, false, 0},                             // no solution allowed
        {4, 4, -1, 1, false, 0}, {4, 4, 15, 1, false, 0},   // more turns than a 16-cell path has cells inside it
    };
    for (const ConstructOptions& o : bad) {
        const std::string why = tools::CheckConstructOptions(o);
        EXPECT_FALSE(why.empty()) << o.width << "x" << o.height;
        std::string error;
        EXPECT_FALSE(tools::Construct(o, &error));
        EXPECT_EQ(error, why);
        tools::Constructor c(o);
        EXPECT_TRUE(c.Failed());
        EXPECT_FALSE(c.Step());
    }
    // Grade ranges outside 0 to 3, upside down, or with no board to try.
    for (auto [lo, hi, attempts] :
         {std::tuple{-1, 3, 10}, std::tuple{0, 4, 10}, std::tuple{2, 1, 10}, std::tuple{1, 1, 0}}) {
        ConstructOptions o{5, 5, 0, 1, true, 0};
        o.minGrade = lo;
        o.maxGrade = hi;
        o.maxAttempts = attempts;
        const std::string why = tools::CheckConstructOptions(o);
        EXPECT_FALSE(why.empty()) << lo << " to " << hi << ", " << attempts;
        std::string error;
        EXPECT_FALSE(tools::Construct(o, &error));
        EXPECT_EQ(error, why);
    }
    // Allowed, but no covering path of a 3 x 3 board turns at every inner cell: given up, not hung.
    std::string error;
    EXPECT_FALSE(tools::Construct({3, 3, 7, 1, false, 0}, &error));
    EXPECT_NE(error.find("turns"), std::string::npos) << error;
}

// A grade range makes boards until one falls in it, the grade reported; the same seed gives the
// same board; a range no board of the size reaches ends in a failure that says so.
TEST(Construct, AGradeRangeKeepsMakingUntilABoardIsInIt) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        ConstructOptions o{6, 6, 0, 1, true, seed};
        o.minGrade = solver::kGradeWhatIf;
        tools::Constructor c(o);
        while (c.Step()) {}
        ASSERT_FALSE(c.Failed()) << c.Error();
        ASSERT_TRUE(c.ResultGrade());
        EXPECT_GE(c.ResultGrade()->grade, solver::kGradeWhatIf);
        EXPECT_EQ(c.ResultGrade()->grade, solver::GradeBoard(model::LevelBoard::Of(*c.Result())).grade);
        EXPECT_EQ(model::WriteWorld(model::World({*c.Result()})),
                  model::WriteWorld(model::World({*tools::Construct(o)})));
    }
    ConstructOptions ungraded{6, 6, 0, 1, true, 1};
    tools::Constructor plain(ungraded);
    while (plain.Step()) {}
    EXPECT_FALSE(plain.ResultGrade()) << "no range, no grading";
    EXPECT_EQ(plain.Stats().attempts, 1);

    ConstructOptions none{3, 3, 0, 1, true, 1};  // a 3 x 3 board never needs a nested trial
    none.minGrade = none.maxGrade = solver::kGradeNested;
    none.maxAttempts = 20;
    std::string error;
    EXPECT_FALSE(tools::Construct(none, &error));
    EXPECT_EQ(error, "no 3 x 3 board of grade 3 came in 20 boards");
}

// Spread over frames with a tiny budget, with or without short steps, the stepper ends with the
// board of the one-call function.
TEST(Construct, SteppingUnderATimeBudgetGivesTheSameBoard) {
    for (const ConstructOptions& o : {ConstructOptions{7, 6, 0, 1, true, 5}, ConstructOptions{6, 5, 4, 3, true, 6}})
        for (bool shortSteps : {false, true}) {
            tools::Constructor c(o);
            c.SetShortSteps(shortSteps);
            int frames = 0;
            while (!c.RunFor(0.05)) ++frames;
            ASSERT_FALSE(c.Failed()) << c.Error();
            EXPECT_GT(frames, 10);
            EXPECT_EQ(model::WriteWorld(model::World({*c.Result()})),
                      model::WriteWorld(model::World({*tools::Construct(o)})))
                << o.maxSolutions << " solutions, short steps " << shortSteps;
        }
}

}  // namespace
