// The curation tool as its window uses it: the unsaved-changes state through every kind of change,
// undo of deletes, Save As, the question before closing, and the level on show solved again.
#include <gtest/gtest.h>

#include <filesystem>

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

TEST(CurationWindow, DeletesComeBackInReverseOrderAtTheirPlaces) {
    Curation t(5);
    const std::vector<int> start = t.Widths();
    t.builder->index = 1;
    t.builder->DeleteLevel();
    t.builder->index = 3;  // the last one now
    t.builder->DeleteLevel();
    ASSERT_EQ(t.Widths().size(), 3u);
    t.builder->UndoDelete();
    EXPECT_EQ(t.builder->index, 3);
    t.builder->UndoDelete();
    EXPECT_EQ(t.builder->index, 1);
    EXPECT_EQ(t.Widths(), start);
    EXPECT_FALSE(t.builder->Dirty());
    EXPECT_FALSE(t.builder->CanUndoDelete());
    t.builder->UndoDelete();
    EXPECT_TRUE(t.log.Contains("UndoDelete: nothing deleted to bring back"));
    EXPECT_EQ(t.Widths(), start);

    // Another change of the list forgets what was deleted.
    t.builder->DeleteLevel();
    t.builder->SortByMinCurveDesc();
    EXPECT_FALSE(t.builder->CanUndoDelete());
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

TEST(CurationWindow, TheLevelOnShowIsSolvedOnRequestAndForgottenWhenAnotherShows) {
    Curation t;
    EXPECT_FALSE(t.builder->ShownSolved());
    t.builder->SolveShown();
    const LevelBuilder::Solved* s = t.builder->ShownSolved();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->error.empty());
    // An open 2 x 2 board: 4 paths up to direction, each counted from both ends; 2 turns at best.
    ASSERT_EQ(t.builder->Current()->Width(), 2);
    EXPECT_EQ(s->directedCount, 8u);
    EXPECT_EQ(s->minTurns, 2);
    EXPECT_EQ(s->atFewestTurns, "4");  // every one of them
    t.builder->NextLevel();
    EXPECT_FALSE(t.builder->ShownSolved());
    t.builder->PrevLevel();
    EXPECT_TRUE(t.builder->ShownSolved());
}

}  // namespace
