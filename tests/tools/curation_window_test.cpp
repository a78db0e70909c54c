// The curation tool as its window uses it: the unsaved-changes state through every kind of change,
// undo of deletes, Save As, the question before closing, and the level on show solved again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "tool_host.h"
#include "tools/dot_template.h"
#include "tools/level_builder.h"

namespace {

using model::Level;
using tools::LevelBuilder;

// Levels of 2 x 2 up to n x 2 boards (open, so the solver has something to count), with turns
// that differ, so every sort moves them.
std::vector<Level> Levels(int n) {
    std::vector<Level> out;
    for (int i = 0; i < n; ++i) {
        Level l = tools_test::OpenLevel(2 + i, 2);
        l.SetMinCurvesCount((i * 3) % n);
        l.SetPossibleSolutions(i + 1);
        out.push_back(l);
    }
    return out;
}

struct Curation {
    tools_test::Host host{[this](platform::Scene& s) {
        platform::GameObject* self = s.CreateObject("LevelBuilder");
        builder = self->AddComponent<LevelBuilder>();
        builder->fileName = "w.json";
        builder->dotTemplate = tools::MakeDotTemplate(s);
    }};
    LevelBuilder* builder = nullptr;
    platform::log::CaptureSink log;

    explicit Curation(int n = 4) {
        tools_test::WriteText(host.Data().File("w.json"), model::WriteWorld(model::World(Levels(n))));
        host.Load();
        host.Frame();
    }
    std::vector<int> Widths() const {
        std::vector<int> w;
        for (const Level& l : builder->world.Levels()) w.push_back(l.Width());
        return w;
    }
};

TEST(CurationWindow, UnsavedMarkFollowsTheListNotTheOperations) {
    Curation t;
    EXPECT_FALSE(t.builder->Dirty()) << "the start-up sort is not a change of the designer's";
    struct Case {
        const char* what;
        void (LevelBuilder::*change)();
    };
    const Case changes[] = {{"DeleteLevel", &LevelBuilder::DeleteLevel},
                            {"SortByMinCurveAsc", &LevelBuilder::SortByMinCurveAsc},
                            {"RemoveMaxSolutionCount", &LevelBuilder::RemoveMaxSolutionCount}};
    for (const Case& c : changes) {
        SCOPED_TRACE(c.what);
        t.builder->Open("w.json");
        t.builder->maxSolutionCount = 2;
        (t.builder->*c.change)();
        EXPECT_TRUE(t.builder->Dirty());
        // Sorting back to the order it was read in is no change at all.
        if (c.change == &LevelBuilder::SortByMinCurveAsc) {
            t.builder->Sort();
            EXPECT_FALSE(t.builder->Dirty());
        }
    }
    t.builder->DeleteLevel();
    ASSERT_TRUE(t.builder->SaveToFile());
    EXPECT_FALSE(t.builder->Dirty());
    EXPECT_EQ(t.builder->lastSavedPath, t.host.Data().File("w.json"));
    // Stepping and the line are not changes of the list.
    t.builder->NextLevel();
    t.builder->ToggleLine();
    EXPECT_FALSE(t.builder->Dirty());
}

TEST(CurationWindow, EveryChangeOfTheListUndoesAndRedoes) {
    Curation t(5);
    const std::vector<int> start = t.Widths();
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> change;
    };
    const Case changes[] = {
        {"delete", [](LevelBuilder& b) { b.DeleteLevel(); }},
        {"remove by turns", [](LevelBuilder& b) { b.minCurvesCount = 3, b.RemoveMinCurvesCount(); }},
        {"remove by solutions", [](LevelBuilder& b) { b.maxSolutionCount = 2, b.RemoveMaxSolutionCount(); }},
        {"sort", [](LevelBuilder& b) { b.SortByMinCurveDesc(); }},
        {"wall",
         [](LevelBuilder& b) {
             b.ToggleWall({0, 0, model::kRight});
         }},
        {"new level", [](LevelBuilder& b) { b.NewLevel(3, 3); }},
        {"duplicate", [](LevelBuilder& b) { b.DuplicateLevel(); }},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.what);
        t.builder->index = 1;
        c.change(*t.builder);
        const std::string after = model::WriteWorld(t.builder->world);
        ASSERT_TRUE(t.builder->Dirty());
        ASSERT_TRUE(t.builder->CanUndo());
        t.builder->Undo();
        EXPECT_EQ(t.Widths(), start);
        EXPECT_EQ(t.builder->index, 1);
        EXPECT_FALSE(t.builder->Dirty());
        t.builder->Redo();
        EXPECT_EQ(model::WriteWorld(t.builder->world), after);
        t.builder->Undo();
    }
    // Undo steps back through a row of changes in turn; a new change forgets what was undone.
    t.builder->index = 0;
    t.builder->DeleteLevel();
    t.builder->DeleteLevel();
    t.builder->Undo();
    EXPECT_EQ(t.Widths().size(), 4u);
    t.builder->Sort();
    EXPECT_FALSE(t.builder->CanRedo());
    t.builder->Undo();
    t.builder->Undo();
    EXPECT_EQ(t.Widths(), start);
    EXPECT_FALSE(t.builder->CanUndo());
    t.builder->Undo();
    EXPECT_TRUE(t.log.Contains("Undo: nothing to undo"));
}

TEST(CurationWindow, CleaningUndoesAsOneChange) {
    Curation t(3);
    // Two levels with the same path: the first, solved, and a copy of it.
    t.builder->index = 0;
    t.builder->SolveAndStore();
    t.builder->DuplicateLevel();
    const std::string before = model::WriteWorld(t.builder->world);
    t.builder->ClearSameSolutions();
    ASSERT_TRUE(t.host.FrameUntil([&] { return !t.builder->IsCleaning(); }));
    EXPECT_EQ(t.builder->LevelCount(), 3);
    t.builder->Undo();
    EXPECT_EQ(model::WriteWorld(t.builder->world), before);
}

TEST(CurationWindow, RemovalsTellWhatTheyWouldTake) {
    Curation t(5);
    t.builder->minCurvesCount = 3;
    t.builder->maxSolutionCount = 4;
    const int byTurns = t.builder->MinCurvesRemovalCount(), bySolutions = t.builder->MaxSolutionRemovalCount();
    EXPECT_EQ(t.builder->LevelCount(), 5);
    EXPECT_EQ(bySolutions, 1);
    t.builder->RemoveMinCurvesCount();
    EXPECT_EQ(t.builder->LevelCount(), 5 - byTurns);
}

TEST(CurationWindow, TitleMarksUnsavedWork) {
    Curation t;
    EXPECT_EQ(t.builder->WindowTitle(), "w.json - dotpath level curation");
    t.builder->DeleteLevel();
    EXPECT_EQ(t.builder->WindowTitle(), "* w.json - dotpath level curation");
}

TEST(CurationWindow, KeepingTheFileOrderIsASettingThatLasts) {
    Curation t;
    // Written widths 2, 3, 4, 5 with turns 0, 3, 2, 1: the start-up sort puts them by size.
    model::World hand(Levels(4));
    std::reverse(hand.Levels().begin(), hand.Levels().end());
    const std::string text = model::WriteWorld(hand);
    tools_test::WriteText(t.host.Data().File("w.json"), text);
    t.builder->Open("w.json");
    EXPECT_EQ(t.Widths(), (std::vector<int>{2, 3, 4, 5}));
    t.builder->SetKeepFileOrder(true);
    t.builder->Open("w.json");
    EXPECT_EQ(t.Widths(), (std::vector<int>{5, 4, 3, 2}));
    ASSERT_TRUE(t.builder->SaveToFile());
    EXPECT_EQ(tools_test::ReadText(t.host.Data().File("w.json")), text);
    // A later start of the tool keeps the order too.
    t.builder->keepFileOrder = false;
    t.builder->Open("w.json");
    EXPECT_TRUE(t.builder->keepFileOrder);
}

TEST(CurationWindow, SaveAsWritesElsewhereAndWorksOnThatFile) {
    Curation t;
    t.builder->DeleteLevel();
    const std::string copy = t.host.Data().File("sub/copy.json");
    std::filesystem::create_directory(t.host.Data().File("sub"));
    ASSERT_TRUE(t.builder->SaveAsFile(copy));
    EXPECT_FALSE(t.builder->Dirty());
    EXPECT_EQ(t.builder->FilePath(), copy);
    EXPECT_EQ(t.builder->lastSavedPath, copy);
    EXPECT_EQ(model::ParseWorld(tools_test::ReadText(copy), "copy.json").world->Levels().size(), 3u);
    EXPECT_EQ(model::ParseWorld(tools_test::ReadText(t.host.Data().File("w.json")), "w.json").world->Levels().size(),
              4u);

    // A folder that is not there: refused, the tool stays on its file, the edits stay unsaved.
    t.builder->DeleteLevel();
    EXPECT_FALSE(t.builder->SaveAsFile(t.host.Data().File("missing/x.json")));
    EXPECT_EQ(t.builder->FilePath(), copy);
    EXPECT_TRUE(t.builder->Dirty());
}

TEST(CurationWindow, ClosingAsksOnlyWithUnsavedEdits) {
    Curation t;
    EXPECT_TRUE(t.builder->RequestClose());
    EXPECT_FALSE(t.builder->closeAsked);
    t.builder->DeleteLevel();
    EXPECT_FALSE(t.builder->RequestClose());
    EXPECT_TRUE(t.builder->closeAsked);
    t.builder->closeConfirmed = true;
    EXPECT_TRUE(t.builder->RequestClose());
}

TEST(CurationWindow, TheLevelOnShowIsSolvedWhenSmallOrOnRequestAndForgottenWhenAnotherShows) {
    Curation t;
    const LevelBuilder::Solved* s = t.builder->ShownSolved();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->error.empty());
    // An open 2 x 2 board: 4 paths up to direction, each counted from both ends; 2 turns at best.
    ASSERT_EQ(t.builder->Current()->Width(), 2);
    EXPECT_EQ(s->directedCount, 8u);
    EXPECT_EQ(s->minTurns, 2);
    EXPECT_EQ(s->atFewestTurns, "4");  // every one of them

    // A board past the size checked on show waits for the request.
    tools_test::WriteText(t.host.Data().File("long.json"),
                          model::WriteWorld(model::World(std::vector<Level>{tools_test::OpenLevel(60, 2)})));
    t.builder->Open("long.json");
    EXPECT_FALSE(t.builder->ShownSolved());
    t.builder->SolveShown();
    ASSERT_TRUE(t.builder->ShownSolved());
    EXPECT_EQ(t.builder->ShownSolved()->minTurns, 2);
    t.builder->NewLevel(60, 2);
    EXPECT_FALSE(t.builder->ShownSolved());
}

}  // namespace
