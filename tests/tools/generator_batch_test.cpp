// The generator as a designer works it in its window: a run stopped by hand keeps its levels, a
// save during a run is a snapshot, an existing file is only replaced when the designer says so,
// a new run starts its counters afresh, and a level of the table can be looked at on the board.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "play/dot.h"
#include "tool_host.h"
#include "tools/dot_template.h"
#include "tools/generator_view.h"
#include "tools/maze_generator.h"

namespace {

using tools::MazeGenerator;

struct Window {
    tools_test::Host host{[this](platform::Scene& s) {
        generator = s.CreateObject("MazeGenerator")->AddComponent<MazeGenerator>();
        board = s.CreateObject("Board");
        line = s.CreateObject("Path")->AddComponent<platform::Polyline>();
        line->space = board;
        auto* view = board->AddComponent<tools::GeneratorView>();
        view->generator = generator;
        view->dotTemplate = tools::MakeDotTemplate(s);
        view->line = line;
    }};
    MazeGenerator* generator = nullptr;
    platform::GameObject* board = nullptr;
    platform::Polyline* line = nullptr;
    platform::log::CaptureSink log;

    // An unlimited run on 4 x 4 boards with two walls: it only ends when stopped.
    Window() {
        host.Load();
        generator->width = generator->height = 4;
        generator->wallCount = 2;
        generator->minCurvesAccepted = 0;
        generator->stopIfMaxCountReached = false;
        generator->maxTestWithoutResult = 1000000;
        generator->confirmOverwrite = true;
        // No time of its own a frame: one board is taken in each, so the run is still going when
        // a test acts in its middle.
        generator->frameBudget = {};
    }
    std::string Path(const std::string& name = "") const {
        return host.Data().File(name.empty() ? generator->FileName() : name);
    }
    void RunUntil(size_t levels) {
        generator->GenerateLevels(0);
        ASSERT_TRUE(host.FrameUntil([&] { return generator->levels.size() >= levels; }));
    }
    void Stop() {
        generator->StopGenerating();
        for (int i = 0; i < 10 && generator->IsGenerating(); ++i) host.Frame();
        ASSERT_FALSE(generator->IsGenerating());
    }
    std::vector<model::Level> Read(const std::string& path) const {
        model::LoadResult r = model::ParseWorld(tools_test::ReadText(path), path);
        return r.ok() ? r.world->Levels() : std::vector<model::Level>{};
    }
};

TEST(GeneratorBatch, StopEndsTheRunAndSavesWhatItAccepted) {
    Window t;
    t.RunUntil(3);
    t.Stop();
    const auto kept = t.generator->levels;
    EXPECT_TRUE(t.log.Contains("Generation stopped: " + std::to_string(kept.size()) + " levels kept"));
    EXPECT_FALSE(t.log.Contains("Generation complete!"));
    EXPECT_EQ(tools_test::ReadText(t.Path()), model::WriteWorld(model::World(kept)));
    EXPECT_EQ(t.generator->lastSavedPath, t.Path());
    // Stopping when nothing runs does nothing.
    t.generator->StopGenerating();
    EXPECT_FALSE(t.generator->StopRequested());
}

TEST(GeneratorBatch, ASaveDuringTheRunIsASnapshotAndTheRunsOwnSaveReplacesIt) {
    Window t;
    t.RunUntil(2);
    ASSERT_TRUE(t.generator->SaveLevels());
    EXPECT_TRUE(t.generator->IsGenerating());
    const size_t snapshot = t.Read(t.Path()).size();
    EXPECT_GE(snapshot, 2u);
    ASSERT_TRUE(t.host.FrameUntil([&] { return t.generator->levels.size() > snapshot; }));
    t.Stop();
    // The file this run wrote is its own: no question, the later list replaces it.
    EXPECT_FALSE(t.generator->pendingSave);
    EXPECT_GT(t.Read(t.Path()).size(), snapshot);
}

TEST(GeneratorBatch, AnExistingFileIsReplacedOnlyWhenTheDesignerSaysSo) {
    using Choice = MazeGenerator::SaveChoice;
    for (Choice choice : {Choice::NextFreeName, Choice::Overwrite, Choice::Cancel}) {
        SCOPED_TRACE(int(choice));
        Window t;
        const std::string old = R"({"levels":[]})";
        tools_test::WriteText(t.Path(), old);
        t.RunUntil(1);
        t.Stop();
        ASSERT_TRUE(t.generator->pendingSave);
        EXPECT_EQ(t.generator->pendingSave->path, t.Path());
        EXPECT_EQ(t.generator->pendingSave->freePath, t.Path("4x4-2_2.json"));
        EXPECT_EQ(tools_test::ReadText(t.Path()), old);
        EXPECT_FALSE(t.log.Contains("Saved to file!"));

        const std::string levels = model::WriteWorld(t.generator->LastWorld());
        t.generator->ResolvePendingSave(choice);
        EXPECT_FALSE(t.generator->pendingSave);
        EXPECT_EQ(tools_test::ReadText(t.Path()), choice == Choice::Overwrite ? levels : old);
        EXPECT_EQ(std::filesystem::exists(t.Path("4x4-2_2.json")), choice == Choice::NextFreeName);
        if (choice == Choice::NextFreeName) {
            EXPECT_EQ(tools_test::ReadText(t.Path("4x4-2_2.json")), levels);
        }
        EXPECT_FALSE(t.generator->levels.empty());  // kept for another save whatever the answer
    }
}

TEST(GeneratorBatch, ANewRunClearsTheCountersAndTheLastSave) {
    Window t;
    t.RunUntil(2);
    t.Stop();
    ASSERT_FALSE(t.generator->lastSavedPath.empty());
    ASSERT_GT(t.generator->boardsCount, 0);
    t.generator->GenerateLevels(0);
    t.host.Frame();
    EXPECT_TRUE(t.generator->lastSavedPath.empty());
    EXPECT_LE(t.generator->boardsCount, 1);
    EXPECT_LE(t.generator->levels.size(), 1u);
    EXPECT_LE(t.generator->alreadyMetCount, 1);
    t.Stop();
}

TEST(GeneratorBatch, ARowOfTheTableIsShownOnTheBoardUntilLetGo) {
    Window t;
    t.RunUntil(2);
    t.Stop();
    t.generator->grid = std::make_shared<tools::Grid>(3, 2, 0);
    t.generator->solution.clear();
    t.host.Frame(2);
    ASSERT_EQ(t.board->ChildCount(), 6);

    const model::Level level = t.generator->levels[1];
    t.generator->Preview(level);
    t.host.Frame(2);
    ASSERT_EQ(t.board->ChildCount(), 16);
    for (int i = 0; i < 16; ++i) {
        auto* dot = t.board->Child(i)->GetComponent<play::Dot>();
        ASSERT_TRUE(dot);
        const model::Cell& cell = *level.Cells()[size_t(i)];
        EXPECT_EQ(dot->rightBorder->ActiveSelf(), cell.HasWall(model::kRight)) << i;
        EXPECT_EQ(dot->bottomBorder->ActiveSelf(), cell.HasWall(model::kBottom)) << i;
    }
    ASSERT_EQ(t.line->PositionCount(), 16);
    const auto& first = level.Solution()->front();
    EXPECT_EQ(t.line->GetPosition(0), (platform::Vec3{float(first.Column()), -float(first.Row()), 0}));

    t.generator->preview.reset();
    t.host.Frame(2);
    EXPECT_EQ(t.board->ChildCount(), 6);
    EXPECT_EQ(t.line->PositionCount(), 0);
}

}  // namespace

namespace {

TEST(GeneratorBatch, ClosingAsksWhileLevelsWouldBeLost) {
    Window t;
    EXPECT_TRUE(t.generator->RequestClose()) << "nothing generated yet";
    t.RunUntil(1);
    EXPECT_FALSE(t.generator->RequestClose()) << "a run going on";
    EXPECT_TRUE(t.generator->closeAsked);
    t.generator->closeAsked = false;
    t.Stop();
    EXPECT_TRUE(t.generator->RequestClose()) << "the run's own save wrote them";

    // A save that failed leaves them unsaved.
    t.generator->saveFolder = t.host.Data().File("missing");
    t.generator->levels.pop_back();
    EXPECT_FALSE(t.generator->SaveLevels());
    EXPECT_FALSE(t.generator->RequestClose());
    t.generator->closeConfirmed = true;
    EXPECT_TRUE(t.generator->RequestClose());
}

}  // namespace
