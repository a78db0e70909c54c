// The generator's window runs on worker threads: a run stepped frame by frame with a fixed seed
// writes the file the command line writes with one job and the same seed, and shows the last
// solved board with its path while it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator_process.h"
#include "model/data_loader.h"
#include "tool_host.h"
#include "tools/maze_generator.h"

namespace {

using tools::GenerationSettings;
using tools::MazeGenerator;

struct Window {
    tools_test::Host host{
        [this](platform::Scene& s) { generator = s.CreateObject("MazeGenerator")->AddComponent<MazeGenerator>(); }};
    MazeGenerator* generator = nullptr;
    Window() { host.Load(); }
};

TEST(GeneratorWindow, FixedSeedGivesTheCommandLinesFile) {
    struct Case {
        const char* what;
        int side, walls, minTurns, maxLevels, maxTests;
        bool stopAtMax;
    };
    const Case cases[] = {
        {"ends by the count limit", 5, 5, 6, 60, 200, true},
        {"ends on boards already met in a row", 3, 2, 2, 0, 30, false},
    };
    const uint64_t seed = 4242;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools_test::TempDir cli;
        ASSERT_EQ(tools_test::RunGenerator(
                      cli, {"--width", std::to_string(c.side), "--height", std::to_string(c.side), "--walls",
                            std::to_string(c.walls), "--min-turns", std::to_string(c.minTurns), "--max-levels",
                            std::to_string(c.maxLevels), "--max-tests", std::to_string(c.maxTests),
                            c.stopAtMax ? "--stop-at-max" : "--no-stop-at-max", "--seed", std::to_string(seed),
                            "--jobs", "1", "--data-dir", cli.Path()}),
                  0)
            << tools_test::ReadText(cli.File("err.txt"));

        Window t;
        GenerationSettings s = t.generator->Settings();
        s.width = s.height = c.side;
        s.wallCount = c.walls;
        s.minCurvesAccepted = c.minTurns;
        s.levelMaxCount = c.maxLevels;
        s.maxTestWithoutResult = c.maxTests;
        s.stopIfMaxCountReached = c.stopAtMax;
        t.generator->SetSettings(s);
        t.generator->jobs = 6;
        t.generator->fixedSeed = true;
        t.generator->seed = seed;
        t.generator->GenerateLevels(0);
        ASSERT_TRUE(t.generator->IsGenerating()) << "the call only hands out the first boards";
        bool shown = false;  // a solved board with its path on show during the run
        ASSERT_TRUE(t.host.FrameUntil([&] {
            if (t.generator->grid && !t.generator->solution.empty()) {
                // The path is over the cells of the board on show.
                EXPECT_EQ(int(t.generator->solution.size()), c.side * c.side);
                for (const model::CellPtr& cell : t.generator->solution)
                    EXPECT_EQ(cell, t.generator->grid->Cells()[size_t(cell->Row())][size_t(cell->Column())]);
                shown = true;
            }
            return !t.generator->IsGenerating();
        }));
        ASSERT_FALSE(t.generator->IsGenerating());
        EXPECT_TRUE(shown);
        EXPECT_EQ(t.generator->seed, seed);
        const std::string file = tools_test::ReadText(cli.File(s.FileName()));
        EXPECT_GT(model::ParseWorld(file, "cli").world->Levels().size(), 3u);
        EXPECT_EQ(tools_test::ReadText(t.host.Data().File(s.FileName())), file);
        EXPECT_EQ(model::WriteWorld(model::World(t.generator->levels)), file);
    }
}

// Without a fixed seed every run draws its own and leaves it for the designer to run again.
TEST(GeneratorWindow, EachRunDrawsASeedUnlessOneIsFixed) {
    Window t;
    t.generator->width = t.generator->height = 4;
    t.generator->wallCount = 3;
    t.generator->stopIfMaxCountReached = true;
    t.generator->levelMaxCount = 5;
    auto run = [&] {
        t.generator->GenerateLevels(0);
        while (t.generator->IsGenerating()) t.host.Frame();
        return t.generator->seed;
    };
    const uint64_t first = run(), second = run();
    EXPECT_NE(first, second);
    t.generator->fixedSeed = true;
    t.generator->seed = first;
    EXPECT_EQ(run(), first);
}

}  // namespace
