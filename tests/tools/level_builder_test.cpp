// The curation tool: start-up, display, keys, the list operations, the cleaning frame task and
// saving, on the headless platform.
#include <gtest/gtest.h>

#include <climits>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/settings_store.h"
#include "play/dot.h"
#include "tool_host.h"
#include "tools/dot_template.h"
#include "tools/level_builder.h"

namespace {

using model::Level;
using tools::LevelBuilder;
using tools_test::Points;

constexpr char kWorkedExample[] =
    R"({"levels":[{"width":2,"height":2,"possibleSolutions":1,"minCurvesCount":2,"cells":[{"row":0,"column":0,"wall":[false,false,true,false]},{"row":0,"column":1,"wall":[false,false,false,false]},{"row":1,"column":0,"wall":[true,false,false,false]},{"row":1,"column":1,"wall":[false,false,false,false]}],"solution":[{"row":0,"column":0},{"row":0,"column":1},{"row":1,"column":1},{"row":1,"column":0}]}]})";

// A 3 x 2 open level with the given figures and solution.
Level Make(int curves, int solutions, const Points& path, int w = 3, int h = 2) {
    Level l = tools_test::OpenLevel(w, h);
    l.SetMinCurvesCount(curves);
    l.SetPossibleSolutions(solutions);
    l.SetSolution(tools_test::Coords(path));
    return l;
}

// The three 3 x 2 solutions that differ up to symmetry and direction.
const Points kA = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}};
const Points kB = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
const Points kC = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}};
// kA mirrored left to right.
const Points kAMirror = {{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
// A 3 x 3 solution.
const Points kD = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
Level MakeD(int curves, int solutions) { return Make(curves, solutions, kD, 3, 3); }

struct BuilderHost {
    explicit BuilderHost(const std::string& prefDir = "") : host([this](platform::Scene& s) { Build(s); }, prefDir) {}

    void Build(platform::Scene& s) {
        platform::GameObject* background = s.CreateTemplate("Background");
        background->AddComponent<platform::Picture>();
        levelText = s.CreateObject("LevelText")->AddComponent<platform::TextLabel>();
        curveText = s.CreateObject("CurveText")->AddComponent<platform::TextLabel>();
        platform::GameObject* self = s.CreateObject("LevelBuilder");
        line = s.CreateObject("Line")->AddComponent<platform::Polyline>();
        line->space = self;
        builder = self->AddComponent<LevelBuilder>();
        builder->fileName = "levels.json";
        builder->dotTemplate = tools::MakeDotTemplate(s);
        builder->backgroundTemplate = background;
        builder->levelText = levelText;
        builder->curveText = curveText;
        builder->line = line;
    }
    // Writes the file and starts the tool on it.
    void Start(const std::vector<Level>& levels, int index = 0) {
        StartText(model::WriteWorld(model::World(levels)), index);
    }
    void StartText(const std::string& text, int index = 0) {
        tools_test::WriteText(host.Data().File("levels.json"), text);
        host.Load();
        builder->index = index;
        host.Frame();
    }
    platform::SettingsStore& Store() { return *host.Engine().Service<platform::ToolSettings>(); }
    platform::SettingsStore& GameStore() { return *host.Engine().Service<platform::SettingsStore>(); }
    std::vector<int> Curves() const {
        std::vector<int> out;
        for (const Level& l : builder->world.Levels()) out.push_back(l.MinCurvesCount());
        return out;
    }
    std::vector<int> ProgressLines() const {
        std::vector<int> out;
        for (const auto& entry : log.Lines())
            if (entry.rfind("Progress: ", 0) == 0) out.push_back(std::stoi(entry.substr(10)));
        return out;
    }
    void Key(platform::Key k) {
        host.Platform().TapKey(k);
        host.Frame();
    }

    platform::log::CaptureSink log;
    tools_test::Host host;
    LevelBuilder* builder = nullptr;
    platform::TextLabel* levelText = nullptr;
    platform::TextLabel* curveText = nullptr;
    platform::Polyline* line = nullptr;
};

TEST(LevelBuilder, StartUpSortsAndDisplaysTheStoredLevel) {
    BuilderHost t;
    // Natural order: smaller boards, then fewer walls, then more solutions first.
    Level big = Make(3, 5, {}, 3, 3);
    Level few = Make(4, 2, kA);
    Level many = Make(5, 9, kB);
    t.Start({big, few, many});
    EXPECT_EQ(t.Curves(), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(t.builder->index, 0);
    EXPECT_EQ(t.Store().GetInt("BuilderIndex", -1), 0);
    // The tool's state stays out of the game's settings.
    EXPECT_FALSE(t.GameStore().HasKey("BuilderIndex"));
    EXPECT_EQ(t.levelText->text, "1<br><size=40>______________________________</size><br>3");
    EXPECT_EQ(t.curveText->text, "Min curves: 5");
    EXPECT_TRUE(t.log.Contains("Solution counts: 9"));

    // Geometry of a 3 x 2 board: centred, dots at (column, -row), the line over the solution.
    platform::GameObject* self = t.builder->gameObject();
    EXPECT_EQ(self->LocalPosition(), (platform::Vec3{-1, 0.5f, 0}));
    ASSERT_EQ(self->ChildCount(), 1 + 6);
    auto* background = self->Child(0)->GetComponent<platform::Picture>();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size, (platform::Vec2{3, 2}));
    EXPECT_EQ(self->Child(0)->LocalPosition(), (platform::Vec3{1, -0.5f, 0}));
    auto* dot = self->Child(6)->GetComponent<play::Dot>();
    ASSERT_TRUE(dot);
    EXPECT_EQ(self->Child(6)->LocalPosition(), (platform::Vec3{2, -1, 0}));
    EXPECT_EQ(dot->Row(), 1);
    EXPECT_EQ(dot->Column(), 2);
    ASSERT_EQ(t.line->PositionCount(), 6);
    EXPECT_EQ(t.line->GetPosition(1), (platform::Vec3{1, 0, 0}));  // kB's (0,1)
}

TEST(LevelBuilder, StoredIndexDecidesWhereToStart) {
    struct Case {
        int stored;
        int expected;
    };
    for (Case c : {Case{2, 2}, Case{3, 0}, Case{7, 0}, Case{-1, 0}}) {
        tools_test::TempDir prefs;
        {
            platform::SettingsStore store(std::filesystem::path(prefs.Path()) / "settings.txt");
            store.SetInt("BuilderIndex", c.stored);
            ASSERT_TRUE(store.Save());
        }
        BuilderHost t(prefs.Path());
        t.Start({Make(1, 1, kA), Make(2, 2, kB), Make(3, 3, kC)});
        EXPECT_EQ(t.builder->index, c.expected) << "stored " << c.stored;
    }
    // Nothing stored: the designer's index stays.
    BuilderHost t;
    t.Start({Make(1, 1, kA), Make(2, 2, kB), Make(3, 3, kC)}, 1);
    EXPECT_EQ(t.builder->index, 1);
}

TEST(LevelBuilder, KeysInTheirOrderAndSteppingPastTheEnds) {
    BuilderHost t;
    std::vector<Level> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(Make(i, 100 - i, kA));
    t.Start(twelve);
    t.Key(platform::Key::Right);
    t.Key(platform::Key::Right);
    EXPECT_EQ(t.builder->index, 2);
    EXPECT_EQ(t.levelText->text, "3<br><size=40>______________________________</size><br>12");
    EXPECT_EQ(t.Store().GetInt("BuilderIndex"), 2);

    // Right and Left in one frame: only the first in the key order acts.
    t.host.Platform().TapKey(platform::Key::Left);
    t.Key(platform::Key::Right);
    EXPECT_EQ(t.builder->index, 3);

    // Past the first level: the error line, and neither the index nor the stored key changes.
    t.builder->index = 0;
    t.builder->Display();
    t.Store().SetInt("BuilderIndex", 77);
    t.log.Clear();
    t.Key(platform::Key::Left);
    EXPECT_EQ(t.log.Lines(platform::log::Level::Error), std::vector<std::string>{"Index Out of Bounds!"});
    EXPECT_EQ(t.builder->index, 0);
    EXPECT_EQ(t.Store().GetInt("BuilderIndex"), 77);

    t.builder->index = 11;
    t.builder->Display();
    t.Store().SetInt("BuilderIndex", 77);
    t.log.Clear();
    t.builder->NextLevel();
    EXPECT_TRUE(t.log.Contains("Index Out of Bounds!"));
    EXPECT_EQ(t.builder->index, 11);
    EXPECT_EQ(t.Store().GetInt("BuilderIndex"), 77);

    // Delete on the last level shows the new last level.
    t.Key(platform::Key::Delete);
    EXPECT_EQ(t.builder->LevelCount(), 11);
    EXPECT_EQ(t.builder->index, 10);
    EXPECT_EQ(t.levelText->text, "11<br><size=40>______________________________</size><br>11");

    // Return saves.
    t.Key(platform::Key::Return);
    EXPECT_TRUE(t.log.Contains("Saved to file!"));
    model::LoadResult saved = model::ParseWorld(tools_test::ReadText(t.host.Data().File("levels.json")), "f");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.world->Levels().size(), 11u);
}

TEST(LevelBuilder, SpaceSwitchesTheLineAndTheChoiceOutlivesDisplays) {
    BuilderHost t;
    t.Start({Make(1, 1, kA), Make(2, 2, kB)});
    EXPECT_TRUE(t.builder->LineVisible());
    t.Key(platform::Key::Space);
    EXPECT_FALSE(t.builder->LineVisible());
    t.Key(platform::Key::Right);
    t.builder->Sort();
    EXPECT_FALSE(t.builder->LineVisible());
    EXPECT_EQ(t.line->PositionCount(), 6);  // still given the points of the level on show
    t.Key(platform::Key::Space);
    EXPECT_TRUE(t.builder->LineVisible());
}

TEST(LevelBuilder, ThresholdsKeepTheirEqualLevelsAndTheOrder) {
    BuilderHost t;
    t.Start({Make(3, 9, kA), Make(4, 10, kB), Make(5, 11, kC), MakeD(6, 12)});
    std::vector<int> curvesOrder = t.Curves();
    t.builder->index = 2;
    t.builder->minCurvesCount = 4;
    t.builder->RemoveMinCurvesCount();
    EXPECT_EQ(t.builder->index, 0);
    std::vector<int> expected;
    for (int c : curvesOrder)
        if (c >= 4) expected.push_back(c);
    EXPECT_EQ(t.Curves(), expected);

    t.builder->maxSolutionCount = 10;
    t.builder->RemoveMaxSolutionCount();
    ASSERT_EQ(t.builder->LevelCount(), 1);
    EXPECT_EQ(t.builder->world.Levels()[0].PossibleSolutions(), 10);
}

TEST(LevelBuilder, SortsByTurnsBothWays) {
    BuilderHost t;
    // Equal turns: the descending sort breaks ties by the reverse natural order (more walls,
    // then fewer solutions first).
    Level walled = test_boards::LevelOfText("o|o o/o o o", kA);  // a wall kA does not cross
    walled.SetMinCurvesCount(4);
    walled.SetPossibleSolutions(3);
    t.Start({Make(2, 5, kB), Make(4, 8, kC), walled, MakeD(6, 1)});
    t.builder->SortByMinCurveAsc();
    EXPECT_EQ(t.Curves(), (std::vector<int>{2, 4, 4, 6}));
    t.builder->SortByMinCurveDesc();
    EXPECT_EQ(t.Curves(), (std::vector<int>{6, 4, 4, 2}));
    EXPECT_EQ(t.builder->world.Levels()[1].GetWallCount(), 1);
    t.builder->Sort();
    EXPECT_EQ(t.builder->world.Levels()[0].PossibleSolutions(), 8);  // no walls, most solutions
    EXPECT_EQ(t.builder->index, 0);
}

TEST(LevelBuilder, CleaningKeepsTheMostTurnsAndReportsProgress) {
    // One level: done within the call, no progress line.
    {
        BuilderHost t;
        t.Start({Make(3, 1, kA)});
        t.log.Clear();
        t.builder->ClearSameSolutions();
        EXPECT_FALSE(t.builder->IsCleaning());
        EXPECT_EQ(t.log.Lines(), (std::vector<std::string>{"Clean Complete", "Solution counts: 1"}));
    }
    // Mirror images with 5 and 3 turns: the 5 stays.
    {
        BuilderHost t;
        t.Start({Make(3, 1, kA), Make(5, 2, kAMirror)});
        t.builder->ClearSameSolutions();
        while (t.builder->IsCleaning()) t.host.Frame();
        EXPECT_EQ(t.Curves(), std::vector<int>{5});
        EXPECT_EQ(*t.builder->world.Levels()[0].Solution(), tools_test::Coords(kAMirror));
        // The step removed the only later level, so the one line reads 1 / 1.
        EXPECT_EQ(t.ProgressLines(), std::vector<int>{100});
    }
    // One outer step per frame, the first inside the call; the last line is (n - 1) / n.
    {
        BuilderHost t;
        t.Start({Make(4, 1, kA), Make(3, 1, kB), Make(2, 1, kAMirror), Make(1, 1, kC), MakeD(0, 1)});
        t.builder->ClearSameSolutions();
        EXPECT_EQ(t.ProgressLines(), std::vector<int>{25});  // kA's mirror went in this step: 4 left
        t.host.Frame(2);
        EXPECT_EQ(t.ProgressLines(), (std::vector<int>{25, 50, 75}));
        EXPECT_FALSE(t.log.Contains("Clean Complete"));
        t.host.Frame();
        EXPECT_TRUE(t.log.Contains("Clean Complete"));
        EXPECT_FALSE(t.builder->IsCleaning());
        EXPECT_EQ(t.Curves(), (std::vector<int>{4, 3, 1, 0}));
        EXPECT_EQ(t.builder->index, 0);
    }
}

TEST(LevelBuilder, ProgressLineRoundsToWholePercent) {
    EXPECT_EQ(tools::ProgressLine(0, 3), "Progress: 33%");
    EXPECT_EQ(tools::ProgressLine(1, 3), "Progress: 67%");
    EXPECT_EQ(tools::ProgressLine(0, 8), "Progress: 13%");
    EXPECT_EQ(tools::ProgressLine(1998, 2000), "Progress: 100%");  // 99.95 rounds up
}

// The per-frame time budget changes when steps happen, never what they do.
TEST(LevelBuilder, CleaningUnderATinyBudgetGivesTheSameResultAndLines) {
    std::vector<Level> levels;
    const Points paths[] = {kA, kB, kC, kAMirror};
    for (int i = 0; i < 150; ++i) levels.push_back(i % 5 == 4 ? MakeD(i % 7, i) : Make(i % 7, i, paths[i % 5]));
    std::vector<std::string> lines[2];
    std::vector<int> curves[2];
    int frames[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        BuilderHost t;
        t.Start(levels);
        t.builder->cleanBudgetMs = run == 0 ? 0 : 1e-9;
        t.log.Clear();
        t.builder->ClearSameSolutions();
        while (t.builder->IsCleaning()) {
            t.host.Frame();
            ++frames[run];
        }
        lines[run] = t.log.Lines();
        curves[run] = t.Curves();
    }
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(curves[0], curves[1]);
    EXPECT_GT(frames[1], frames[0]);
}

TEST(LevelBuilder, EmptyListShowsNoLevels) {
    BuilderHost t;
    t.Start({Make(1, 1, kA)});
    t.builder->DeleteLevel();
    EXPECT_EQ(t.builder->LevelCount(), 0);
    EXPECT_EQ(t.levelText->text, "No levels");
    EXPECT_EQ(t.curveText->text, "");
    EXPECT_EQ(t.line->PositionCount(), 0);
    t.log.Clear();
    t.builder->DeleteLevel();
    EXPECT_TRUE(t.log.Contains("DeleteLevel: No levels"));
    t.builder->NextLevel();
    t.builder->PrevLevel();
    EXPECT_EQ(t.log.Count("Index Out of Bounds!"), 2);
    t.builder->ClearSameSolutions();
    EXPECT_TRUE(t.log.Contains("Clean Complete"));
    t.host.Frame();
    EXPECT_EQ(t.builder->gameObject()->ChildCount(), 0);
    EXPECT_TRUE(t.builder->SaveToFile());
    EXPECT_EQ(tools_test::ReadText(t.host.Data().File("levels.json")), R"({"levels":[]})");
}

// A list set from outside may hold any size: the display's centring stays defined.
TEST(LevelBuilder, DisplayOfAnExtremeSizeDoesNotOverflow) {
    BuilderHost t;
    t.Start({Make(1, 1, kA)});
    t.builder->world = model::World({Level(INT_MIN, INT_MIN)});
    t.builder->Display();
    EXPECT_FLOAT_EQ(t.builder->gameObject()->LocalPosition().x, (1.0f - float(INT_MIN)) * 0.5f);
}

TEST(LevelBuilder, UnreadFileIsNeverOverwritten) {
    const char* tooBig =
        R"({"levels":[{"width":100000,"height":1,"possibleSolutions":1,"minCurvesCount":0,"cells":[]}]})";
    for (const char* text : {"", "{\"levels\":[{\"width\":", "not json", tooBig}) {
        BuilderHost t;
        t.StartText(text);
        EXPECT_EQ(t.builder->LevelCount(), 0);
        EXPECT_FALSE(t.builder->loadError.empty());
        EXPECT_EQ(t.log.Lines(platform::log::Level::Error).size(), 1u);
        EXPECT_EQ(t.levelText->text, "No levels");
        EXPECT_FALSE(t.builder->SaveToFile());
        t.Key(platform::Key::Return);
        EXPECT_FALSE(t.log.Contains("Saved to file!"));
        EXPECT_EQ(tools_test::ReadText(t.host.Data().File("levels.json")), text);
    }
    BuilderHost missing;
    missing.host.Load();
    missing.builder->fileName = "missing.json";
    missing.host.Frame();
    EXPECT_FALSE(missing.builder->loadError.empty());
    EXPECT_FALSE(missing.builder->SaveToFile());
    EXPECT_FALSE(std::filesystem::exists(missing.host.Data().File("missing.json")));
}

TEST(LevelBuilder, SavingTheWorkedExampleGivesTheSameBytes) {
    BuilderHost t;
    t.StartText(kWorkedExample);
    ASSERT_EQ(t.builder->LevelCount(), 1);
    EXPECT_TRUE(t.builder->SaveToFile());
    EXPECT_EQ(tools_test::ReadText(t.host.Data().File("levels.json")), kWorkedExample);
    // No temporary file is left beside it.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(t.host.Data().Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // The dots show the wall pieces of their cells.
    auto* first = t.builder->gameObject()->Child(1)->GetComponent<play::Dot>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->bottomBorder->ActiveSelf());
    EXPECT_FALSE(first->rightBorder->ActiveSelf());
}

}  // namespace
