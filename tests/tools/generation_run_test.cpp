// The generation run: its stop rules, the duplicate test over mirror images and turns, the level
// file it writes, and what happens when the settings or the data folder are bad.
#include <gtest/gtest.h>

#include <set>

#include "model/data_loader.h"
#include "model/path.h"
#include "platform/core/log.h"
#include "puzzle/solver.h"
#include "tool_host.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/solver_bridge.h"
#include "tools/maze_generator.h"

namespace {

using model::Level;
using test_boards::LevelOfText;
using tools::MazeGenerator;
using tools_test::Points;

struct RunHost {
    tools_test::Host host{
        [this](platform::Scene& s) { generator = s.CreateObject("MazeGenerator")->AddComponent<MazeGenerator>(); }};
    MazeGenerator* generator = nullptr;
    platform::log::CaptureSink log;

    RunHost(int w, int h, int walls) {
        host.Load();
        generator->width = w;
        generator->height = h;
        generator->wallCount = walls;
        generator->minCurvesAccepted = 0;
    }
    // Runs GenerateLevels to its end; the number of frames it took.
    int Run(int maxFrames = 200000) {
        generator->GenerateLevels(0);
        int frames = 0;
        while (generator->IsGenerating() && frames < maxFrames) {
            host.Frame();
            ++frames;
        }
        EXPECT_FALSE(generator->IsGenerating());
        return frames;
    }
    std::string File() const { return tools_test::ReadText(host.Data().File(generator->FileName())); }
    int JsonLines() const {
        int n = 0;
        for (const auto& line : log.Lines())
            if (line.rfind("JSON: ", 0) == 0) ++n;
        return n;
    }
};

TEST(GenerationRun, EmptyFileWhenTheRunIsDoneBeforeItsFirstBoard) {
    struct Case {
        int maxTests;
        bool stop;
        int maxCount;
    };
    for (Case c : {Case{0, false, 10}, Case{-3, false, 10}, Case{100, true, 0}}) {
        RunHost t(5, 5, 6);
        t.generator->maxTestWithoutResult = c.maxTests;
        t.generator->stopIfMaxCountReached = c.stop;
        t.generator->levelMaxCount = c.maxCount;
        t.generator->GenerateLevels(0);
        EXPECT_FALSE(t.generator->IsGenerating());  // all within the call
        EXPECT_EQ(t.generator->boardsCount, 0);
        EXPECT_EQ(t.File(), R"({"levels":[]})");
        EXPECT_EQ(t.log.Lines(),
                  (std::vector<std::string>{R"(JSON: {"levels":[]})", "Generation complete!", "Saved to file!"}));
    }
    RunHost t(5, 5, 6);
    EXPECT_EQ(t.generator->FileName(), "5x5-6.json");
}

TEST(GenerationRun, CountLimitRecordsOneBoardMoreThanTheLimit) {
    RunHost t(5, 5, 4);
    t.generator->stopIfMaxCountReached = true;
    t.generator->levelMaxCount = 3;
    t.generator->minCurvesAccepted = 7;
    t.generator->maxTestWithoutResult = 1000;
    t.Run();
    EXPECT_EQ(t.generator->levels.size() + t.generator->discarded.size(), 4u);
    EXPECT_EQ(t.generator->totalLevelsCount, 3);  // counters of the last cycle's start
    model::LoadResult read = model::ParseWorld(t.File(), "file");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.world->Levels().size(), t.generator->levels.size());
    for (const Level& l : read.world->Levels()) EXPECT_GE(l.MinCurvesCount(), 7);
    for (const Level& l : t.generator->discarded) EXPECT_TRUE(l.PossibleSolutions() == 0 || l.MinCurvesCount() < 7);
}

TEST(GenerationRun, OpenTwoByTwoIsAcceptedOnceThenMetAgain) {
    RunHost t(2, 2, 0);
    t.generator->maxTestWithoutResult = 3;
    t.generator->minCurvesAccepted = 2;
    t.Run();
    ASSERT_EQ(t.generator->levels.size(), 1u);
    const Level& level = t.generator->levels[0];
    EXPECT_EQ(level.PossibleSolutions(), 4);
    EXPECT_EQ(level.MinCurvesCount(), 2);
    EXPECT_EQ(*level.Solution(), tools_test::Coords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // After the accepted board, maxTestWithoutResult + 1 boards already met end the run.
    EXPECT_EQ(t.generator->alreadyMetCount, 4);
    EXPECT_EQ(t.generator->boardsCount, 5);
    EXPECT_TRUE(t.generator->discarded.empty());
    EXPECT_EQ(t.File(), model::WriteWorld(model::World({level})));
}

TEST(GenerationRun, MirroredBoardsCountAsAlreadyMet) {
    RunHost t(3, 2, 1);
    // A recorded 3 x 2 board with walls right of (0,0) and below (0,2): no symmetry maps it onto
    // itself, so each mirror image is a different board.
    Level recorded = LevelOfText(
        "o|o o\n"
        ". . -\n"
        "o o o");
    Level vertical = Level::FlipVertical(recorded);
    Level horizontal = Level::FlipHorizontal(recorded);
    Level half = Level::FlipVertical(horizontal);
    Level other = LevelOfText(
        "o|o o\n"
        "o|o o");
    ASSERT_FALSE(vertical.Equals(recorded));
    ASSERT_FALSE(horizontal.Equals(recorded));
    ASSERT_FALSE(half.Equals(recorded));

    for (bool inDiscarded : {false, true}) {
        t.generator->levels.clear();
        t.generator->discarded.clear();
        (inDiscarded ? t.generator->discarded : t.generator->levels).push_back(recorded);
        for (const Level* l : {&recorded, &vertical, &horizontal, &half})
            EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(*l));
        EXPECT_FALSE(t.generator->CheckIfAlreadyBuilded(other));
    }

    // A square board is also met under quarter turns and diagonal mirrors.
    Level square = LevelOfText(
        "o|o o\n"
        "o o o\n"
        ". - .\n"
        "o o o");
    t.generator->levels = {square};
    t.generator->discarded.clear();
    EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(Level::TrasposeClockwise(square)));
    EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(Level::TrasposeUnClockwise(square)));
    EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(Level::FlipHorizontal(Level::TrasposeClockwise(square))));
}

TEST(GenerationRun, PrintJsonAfterEverySolvedBoardAndEachLevelOnceInTheFile) {
    RunHost t(3, 3, 2);
    t.generator->printJson = true;
    t.generator->stopIfMaxCountReached = true;
    t.generator->levelMaxCount = 2;
    t.generator->maxTestWithoutResult = 1000;
    t.Run();
    const size_t recorded = t.generator->levels.size() + t.generator->discarded.size();
    EXPECT_EQ(recorded, 3u);
    // Every searched board prints, with or without a covering path, and Finish once more.
    EXPECT_EQ(t.JsonLines(), 3 + 1);
    std::vector<std::string> json;
    for (const auto& line : t.log.Lines())
        if (line.rfind("JSON: ", 0) == 0) json.push_back(line.substr(6));
    EXPECT_EQ(json.back(), t.File());
    model::LoadResult read = model::ParseWorld(t.File(), "file");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.world->Levels().size(), t.generator->levels.size());
}

// Every level of a generated file reads back, and its stored solution is a covering path of its
// board with the stored number of turns; its count is the core's.
TEST(GenerationRun, GeneratedFileReadsBackWithCoveringSolutions) {
    RunHost t(4, 4, 3);
    t.generator->stopIfMaxCountReached = true;
    t.generator->levelMaxCount = 6;
    t.generator->maxTestWithoutResult = 1000;
    t.Run();
    model::LoadResult read = model::DataLoader::LoadData(*t.host.Platform().Services().data, t.generator->FileName());
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.world->Levels().size(), t.generator->levels.size());
    ASSERT_FALSE(read.world->Levels().empty());
    for (const Level& level : read.world->Levels()) {
        ASSERT_TRUE(level.Solution());
        const auto& path = *level.Solution();
        const solver::Board board = tools::BoardOf(level);
        ASSERT_EQ(int(path.size()), board.Cells());
        const model::LevelBoard rules = model::LevelBoard::Of(level);
        model::Path drawn;
        std::vector<int> cells;
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(drawn.Extend(rules.View(), path[i]), model::Refusal::None) << "step " << i;
            cells.push_back(path[i].Row() * board.width + path[i].Column());
        }
        EXPECT_TRUE(drawn.Covers(rules.View()));
        EXPECT_EQ(solver::CountTurns(board, cells), level.MinCurvesCount());
        solver::Result r = solver::SolveAll(board, solver::Method::Enumerate);
        EXPECT_EQ(level.PossibleSolutions(), int(r.directedCount / 2));
        EXPECT_EQ(level.MinCurvesCount(), r.minTurns);
    }
}

// The lists are public: an answer follows them when they are replaced from outside with lists of
// the same or greater length, both ways.
TEST(GenerationRun, AlreadyMetFollowsListsReplacedFromOutside) {
    RunHost t(3, 2, 1);
    Level a = LevelOfText("o|o o/o o o");
    Level b = LevelOfText("o o o/. - ./o o o");
    for (bool inDiscarded : {false, true}) {
        auto& list = inDiscarded ? t.generator->discarded : t.generator->levels;
        t.generator->levels.clear();
        t.generator->discarded.clear();
        list = {a};
        EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(a));
        EXPECT_FALSE(t.generator->CheckIfAlreadyBuilded(b));
        list = {b};  // same length
        EXPECT_FALSE(t.generator->CheckIfAlreadyBuilded(a));
        EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(b));
        list = {b, tools_test::OpenLevel(3, 2)};  // longer
        EXPECT_FALSE(t.generator->CheckIfAlreadyBuilded(a));
        EXPECT_TRUE(t.generator->CheckIfAlreadyBuilded(tools_test::OpenLevel(3, 2)));
    }
}

// The run without the engine: its steps, its progress record and its notes on the open 2 x 2
// board, which is accepted once and then met again.
TEST(GenerationRun, StepperReportsProgressAndNotesAsValues) {
    tools::GenerationSettings settings;
    settings.width = settings.height = 2;
    settings.wallCount = 0;
    settings.maxTestWithoutResult = 2;
    std::mt19937 random(1);
    tools::GenerationRun run(settings, &random);
    using Event = tools::GenerationRun::Event;
    std::vector<Event> events;
    std::vector<tools::GenerationProgress> progress;
    for (Event e = Event::SearchedCell; e != Event::Finished;) {
        e = run.Step();
        events.push_back(e);
        progress.push_back(run.Progress());
    }
    EXPECT_EQ(events,
              (std::vector<Event>{Event::SearchedCell, Event::SearchedCell, Event::SearchedCell, Event::SearchedCell,
                                  Event::AlreadyMet, Event::AlreadyMet, Event::AlreadyMet, Event::Finished}));
    // The board is recorded one step after its last start cell.
    EXPECT_EQ(progress[3].accepted, 0);
    EXPECT_EQ(progress[4].accepted, 1);
    EXPECT_EQ(progress[6].alreadyMetInRow, 3);
    const tools::GenerationProgress last = progress.back();
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.boards, 4);
    EXPECT_EQ(last.alreadyMet, 3);
    EXPECT_EQ(last.accepted, 1);
    EXPECT_EQ(last.discarded, 0);
    EXPECT_EQ(last.totalLevelsCount, 1);
    ASSERT_EQ(run.Result().Levels().size(), 1u);
    EXPECT_EQ(run.Result().Levels()[0].PossibleSolutions(), 4);
    std::vector<std::string> notes;
    for (const tools::Note& n : run.TakeNotes()) notes.push_back(n.text);
    EXPECT_EQ(notes, (std::vector<std::string>{"JSON: " + model::WriteWorld(run.Result()), "Generation complete!"}));
    EXPECT_EQ(run.Step(), Event::Finished);
    EXPECT_TRUE(run.TakeNotes().empty());
}

TEST(GenerationRun, TooManyWallsAreRefusedBeforeAnyBoardIsBuilt) {
    RunHost t(3, 3, 13);
    EXPECT_FALSE(t.generator->Generate());
    EXPECT_FALSE(t.generator->grid);
    EXPECT_TRUE(t.log.Contains("Too many walls: 13 requested, a 3 x 3 board has 12 interior edges"));
    t.generator->GenerateLevels(0);
    EXPECT_FALSE(t.generator->IsGenerating());
    EXPECT_FALSE(std::filesystem::exists(t.host.Data().File("3x3-13.json")));

    t.generator->wallCount = 12;  // every interior edge: allowed, and every board is discarded
    EXPECT_TRUE(t.generator->Generate());

    // A board past the largest side is no level: refused before the run, with the reason.
    t.generator->width = 100000;
    t.generator->height = 1;
    t.generator->wallCount = 0;
    EXPECT_NE(t.generator->CheckSettings().find("at most 64 cells a side"), std::string::npos);
    t.generator->GenerateLevels(0);
    EXPECT_FALSE(t.generator->IsGenerating());
    EXPECT_FALSE(std::filesystem::exists(t.host.Data().File("100000x1-0.json")));
}

TEST(GenerationRun, SecondRunIsRefusedWhileOneIsGoingOn) {
    RunHost t(3, 3, 0);
    t.generator->maxTestWithoutResult = 2;
    t.generator->GenerateLevels(0);
    ASSERT_TRUE(t.generator->IsGenerating());
    t.generator->GenerateLevels(0);
    EXPECT_TRUE(t.log.Contains("A generation run is already going on"));
    while (t.generator->IsGenerating()) t.host.Frame();
    EXPECT_EQ(t.log.Count("Generation complete!"), 1);
}

TEST(GenerationRun, UnwritableFolderKeepsTheLevelsForAnotherSave) {
    RunHost t(2, 2, 0);
    t.generator->maxTestWithoutResult = 1;
    t.generator->saveFolder = t.host.Data().File("missing/folder");
    t.Run();
    EXPECT_FALSE(t.generator->lastSaveError.empty());
    EXPECT_FALSE(t.log.Contains("Saved to file!"));
    EXPECT_EQ(t.log.Lines(platform::log::Level::Error).size(), 1u);
    ASSERT_EQ(t.generator->levels.size(), 1u);

    t.generator->saveFolder = t.host.Data().Path();
    EXPECT_TRUE(t.generator->SaveLevels());
    EXPECT_TRUE(t.log.Contains("Saved to file!"));
    EXPECT_EQ(t.File(), model::WriteWorld(t.generator->LastWorld()));
}

TEST(GenerationRun, CountsPastTheFileFieldAreCapped) {
    RunHost t(2, 2, 0);
    ASSERT_TRUE(t.generator->Generate());
    t.generator->solutions = 5'000'000'000ull;  // 2.5e9 paths up to direction
    t.generator->minCurvesCount = 2;
    t.generator->GenerateAndAddLevel();
    ASSERT_EQ(t.generator->levels.size(), 1u);
    EXPECT_EQ(t.generator->levels[0].PossibleSolutions(), 2147483647);
    EXPECT_TRUE(t.log.Lines(platform::log::Level::Warning).empty()) << "the save says it, once";

    t.generator->solutions = 4294967294ull;  // 2147483647 exactly: fits
    t.generator->GenerateAndAddLevel();
    EXPECT_EQ(t.generator->levels[1].PossibleSolutions(), 2147483647);
    t.generator->saveFolder = t.host.Data().Path();
    ASSERT_TRUE(t.generator->SaveLevels());
    EXPECT_EQ(
        t.log.Lines(platform::log::Level::Warning),
        std::vector<std::string>{"2 levels' counts do not fit the level file's 32-bit field; stored as 2147483647"});
}

// An open 8 x 8 board has more directed covering paths than 2^31: the counter holds them.
TEST(GenerationRun, SolveAllCountsInSixtyFourBits) {
    RunHost t(8, 8, 0);
    t.generator->method = solver::Method::Frontier;
    ASSERT_TRUE(t.generator->Generate());
    t.generator->SolveAll();
    while (t.generator->IsSolving()) t.host.Frame();
    const solver::Result whole = solver::SolveAll(solver::Board::Open(8, 8), solver::Method::Frontier);
    EXPECT_GT(t.generator->solutions, uint64_t(1) << 31);
    EXPECT_EQ(t.generator->solutions, whole.directedCount);
    EXPECT_EQ(t.generator->minCurvesCount, whole.minTurns);
}

}  // namespace
