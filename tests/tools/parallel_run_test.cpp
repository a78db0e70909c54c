// The threaded generation run against the one-board-at-a-time run of the same seed: the same
// levels, discarded boards, counters and notes, whatever the number of workers; its orientation
// key against the model's mirror images and turns; and a run stopped midway.
#include <gtest/gtest.h>

#include <chrono>

#include "model/board_text.h"
#include "model/data_loader.h"
#include "tools/batch/already_met.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/grid.h"
#include "tools/batch/parallel_run.h"

namespace {

using tools::GenerationSettings;
using tools::ParallelRun;

// With stop false the run does not end on maxCount, so a 0 there sets no limit. With stop true a 0
// ends the run without a level.
GenerationSettings Settings(int w, int h, int walls, int minTurns, int maxTests, bool stop, int maxCount) {
    GenerationSettings s;
    s.width = w;
    s.height = h;
    s.wallCount = walls;
    s.minCurvesAccepted = minTurns;
    s.maxTestWithoutResult = maxTests;
    s.stopIfMaxCountReached = stop;
    s.levelMaxCount = maxCount;
    return s;
}

// Levels and discarded boards are held as JSON text, so one comparison covers their order and all
// that the writer puts out.
struct Outcome {
    std::string levels, discarded;
    tools::GenerationProgress progress;
    std::vector<std::string> notes;
};

// The run draws from a generator it is given by pointer, so random is declared first and outlives
// it.
Outcome Stepped(const GenerationSettings& s, uint64_t seed) {
    std::mt19937 random = tools::SeededRandom(seed);
    tools::GenerationRun run(s, &random);
    Outcome out;
    for (;;) {
        // The end is noted but acted on after the notes are taken. Leaving the loop at once would
        // lose the notes of the last step.
        const bool end = run.Step() == tools::GenerationRun::Event::Finished;
        for (const tools::Note& n : run.TakeNotes()) out.notes.push_back(n.text);
        if (end) break;
    }
    out.levels = model::WriteWorld(run.Result());
    out.discarded = model::WriteWorld(model::World(run.Discarded()));
    out.progress = run.Progress();
    return out;
}

Outcome Threaded(const GenerationSettings& s, uint64_t seed, int jobs, bool keepDiscarded = true) {
    ParallelRun run(s, seed, jobs);
    // The choice is made before the first Advance, so it holds for the whole run.
    run.KeepDiscarded(keepDiscarded);
    Outcome out;
    for (;;) {
        // Advance returns true once the run is over. As above, the notes are collected before
        // leaving, since the last call can add some.
        const bool end = run.Advance(std::chrono::milliseconds(50));
        for (const tools::Note& n : run.TakeNotes()) out.notes.push_back(n.text);
        if (end) break;
    }
    out.levels = model::WriteWorld(run.Result());
    out.discarded = model::WriteWorld(model::World(run.Discarded()));
    out.progress = run.Progress();
    return out;
}

TEST(ParallelRun, SameRunAsOneBoardAtATime) {
    struct Case {
        const char* what;
        GenerationSettings settings;
    };
    GenerationSettings printing = Settings(4, 4, 3, 4, 40, true, 12);
    printing.printJson = true;
    const Case cases[] = {
        {"small square board, mostly met, ends on boards met in a row", Settings(3, 3, 2, 2, 30, false, 0)},
        {"not square: four orientations", Settings(3, 2, 1, 0, 12, false, 0)},
        {"count limit", Settings(5, 5, 6, 6, 200, true, 25)},
        {"no covering path on many boards", Settings(4, 4, 9, 0, 60, true, 40)},
        {"a JSON line after every solved board", printing},
        {"done before the first board", Settings(4, 4, 2, 0, 0, false, 0)},
        {"count limit of 0", Settings(4, 4, 2, 0, 50, true, 0)},
    };
    for (const Case& c : cases) {
        for (uint64_t seed : {1u, 77u}) {
            const Outcome one = Stepped(c.settings, seed);
            // One worker, a few, and more than many machines have cores for: the order in which
            // workers finish changes between these, and the outcome must not follow it.
            for (int jobs : {1, 3, 8}) {
                SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed) + ", jobs " + std::to_string(jobs));
                const Outcome many = Threaded(c.settings, seed, jobs);
                EXPECT_EQ(many.levels, one.levels);
                EXPECT_EQ(many.discarded, one.discarded);
                // The notes are compared as a whole list, so their order has to match too, even
                // though the boards are solved side by side.
                EXPECT_EQ(many.notes, one.notes);
                EXPECT_EQ(many.progress.boards, one.progress.boards);
                EXPECT_EQ(many.progress.alreadyMet, one.progress.alreadyMet);
                EXPECT_EQ(many.progress.alreadyMetInRow, one.progress.alreadyMetInRow);
                EXPECT_EQ(many.progress.totalLevelsCount, one.progress.totalLevelsCount);
                EXPECT_TRUE(many.progress.finished);
                // Without a window to show them, discarded boards are only counted: the same run
                // in a fraction of the memory.
                const Outcome lean = Threaded(c.settings, seed, jobs, false);
                EXPECT_EQ(lean.levels, one.levels);
                EXPECT_EQ(lean.notes, one.notes);
                EXPECT_EQ(lean.discarded, R"({"levels":[]})");
                // The list is empty here, so this number has to be counted as boards are turned
                // down and not taken from the list's size.
                EXPECT_EQ(lean.progress.discarded, one.progress.discarded);
                EXPECT_EQ(lean.progress.totalLevelsCount, one.progress.totalLevelsCount);
                EXPECT_EQ(lean.progress.boards, one.progress.boards);
            }
        }
    }
}

TEST(ParallelRun, SeedsGiveDifferentRuns) {
    const GenerationSettings s = Settings(5, 5, 5, 0, 100, true, 10);
    EXPECT_NE(Threaded(s, 1, 2).levels, Threaded(s, 2, 2).levels);
    // This seed has bit 40 alone set, so its low 32 bits are the same as those of seed 0. A seed
    // cut to 32 bits would make the two runs equal.
    EXPECT_EQ(Threaded(s, 1ull << 40, 2).levels, Threaded(s, 1ull << 40, 4).levels);
    EXPECT_NE(Threaded(s, 1ull << 40, 2).levels, Threaded(s, 0, 2).levels);  // the high half counts
}

// Two boards share the key exactly when one is a mirror image or turn of the other, as the
// model's symmetries and Equals tell it.
TEST(ParallelRun, OrientationKeyMatchesTheModelsSymmetries) {
    std::mt19937 random(5);
    // Both square and oblong sizes are needed: a square board has eight orientations, an oblong
    // one four, since a quarter turn changes its size. Few walls on small boards make repeats
    // likely among 40 draws.
    for (auto [w, h, walls] : {std::tuple{3, 3, 2}, std::tuple{4, 4, 3}, std::tuple{2, 3, 1}, std::tuple{4, 2, 2}}) {
        std::vector<model::LevelBoard> boards;
        for (int i = 0; i < 40; ++i) boards.push_back({w, h, tools::Grid::DrawWalls(w, h, walls, random)});
        int same = 0;
        for (const model::LevelBoard& a : boards) {
            const std::vector<model::Level> orientations = tools::Orientations(model::LevelOf(a));
            for (const model::LevelBoard& b : boards) {
                // The first board is laid out in its orientations and the second compared with
                // them as it stands. This is the slow, direct answer the key is held against.
                const bool met = tools::MetInLists(orientations, {model::LevelOf(b)}, {});
                const bool sameKey =
                    tools::OrientationFreeKey(w, h, a.walls) == tools::OrientationFreeKey(w, h, b.walls);
                // Equality is checked both ways: a key shared by unrelated boards fails here, and
                // so do two keys for one board and its mirror image.
                EXPECT_EQ(sameKey, met) << w << "x" << h;
                same += met;
            }
        }
        // Each board meets itself, which gives 40 for certain. Going above that shows that
        // different draws met too, so the check above had real matches to work on.
        EXPECT_GT(same, 40) << "the boards should meet each other beyond themselves";
    }
}

// A stopped run keeps what it accepted: the levels are the start of the whole run's levels.
TEST(ParallelRun, StoppedRunKeepsTheLevelsAcceptedSoFar) {
    // Both runs use the same seed and differ in the limit alone. This one would go on far too long
    // to finish by itself, so Stop is what ends it; the one with 400 levels gives the list to
    // compare with.
    const GenerationSettings endless = Settings(6, 6, 6, 0, 1000000, false, 0);
    const GenerationSettings limited = Settings(6, 6, 6, 0, 1000000, true, 400);
    ParallelRun whole(limited, 9, 4);
    while (!whole.Advance(std::chrono::milliseconds(50))) {}
    ParallelRun run(endless, 9, 4);
    while (run.Levels().size() < 20) ASSERT_FALSE(run.Advance(std::chrono::milliseconds(10)));
    run.Stop();
    EXPECT_TRUE(run.Finished());
    EXPECT_TRUE(run.Stopped());
    // After Stop the run counts as over, so a further Advance reports the end without being given
    // any time.
    EXPECT_TRUE(run.Advance(std::chrono::milliseconds(0)));
    const auto& kept = run.Result().Levels();
    // More than 20 may have been kept, since one Advance can accept several levels before the loop
    // looks at the size again.
    ASSERT_GE(kept.size(), 20u);
    // The range below takes kept.size() levels from the whole run, so this has to hold before it
    // is built; reading past the end would be undefined.
    ASSERT_LT(kept.size(), whole.Result().Levels().size());
    model::World start(std::vector<model::Level>(whole.Result().Levels().begin(),
                                                 whole.Result().Levels().begin() + std::ptrdiff_t(kept.size())));
    EXPECT_EQ(model::WriteWorld(run.Result()), model::WriteWorld(start));
    std::vector<std::string> notes;
    for (const tools::Note& n : run.TakeNotes()) notes.push_back(n.text);
    // The last two notes are read by position, so the test must stop here if there are fewer.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back(), "Generation complete!");
    // A stopped run closes like one that ended by itself: the JSON of the levels it kept, then the
    // completion line.
    EXPECT_EQ(notes[notes.size() - 2], "JSON: " + model::WriteWorld(run.Result()));
}

}  // namespace
