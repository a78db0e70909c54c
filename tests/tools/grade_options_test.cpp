// The grade in the tools: the curation command line's grade sort and filters, the generator's grade
// range for both methods, and the pictures that show grades. The grade is never stored.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "tool_host.h"
#include "tools/batch/level_grade.h"
#include "tools/world_sheet.h"

namespace {

int RunIn(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + folder + "' && " + command + " >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A level drawn as rows of text: '|' between two dots of a row is a wall, and in the line
// between two rows '-' under a dot is a wall below it. `mark` goes into minCurvesCount, to tell
// the levels apart after a run.
model::Level Drawn(const std::vector<std::string>& rows, int mark) {
    const int h = int(rows.size() + 1) / 2, w = int(rows[0].size() + 1) / 2;
    model::Level level = tools_test::OpenLevel(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (c + 1 < w && rows[size_t(2 * r)][size_t(2 * c + 1)] == '|') tools_test::AddWall(level, r, c, 1);
            if (r + 1 < h && rows[size_t(2 * r + 1)][size_t(2 * c)] == '-') tools_test::AddWall(level, r, c, 2);
        }
    level.SetMinCurvesCount(mark);
    level.SetPossibleSolutions(1);
    return level;
}

// Grades 0, 1 and 2, marked 5, 9 and 7; the natural order (by size) is this order too.
model::World ThreeGrades() {
    model::World world;
    world.Levels().push_back(Drawn({"o o o", "- -  ", "o o o", "  - -", "o o o"}, 5));
    world.Levels().push_back(Drawn({"o o|o o", "-      ", "o|o o o", "       ", "o o o o"}, 9));
    world.Levels().push_back(Drawn({"o o o o", "      -", "o o o o", "  -    ", "o o o o", "      -", "o o o o"}, 7));
    return world;
}

std::vector<int> MarksIn(const std::string& path) {
    model::LoadResult read = model::ParseWorld(tools_test::ReadText(path), path);
    std::vector<int> out;
    if (read.ok())
        for (const auto& l : read.world->Levels()) out.push_back(l.MinCurvesCount());
    return out;
}

TEST(GradeOptions, TheFixtureHasOneLevelOfEachOfThreeGrades) {
    const model::World world = ThreeGrades();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tools::GradeLevel(world.Levels()[i]).grade, int(i));
}

TEST(GradeOptions, CurationSortsAndFiltersByGradeInTheOrderGiven) {
    tools_test::TempDir dir;
    const std::string original = model::WriteWorld(ThreeGrades());
    tools_test::WriteText(dir.File("k.json"), original);
    const std::string curate = DOTPATH_CURATE_EXE;
    // min-curves-desc gives 9 7 5 (grades 1 2 0); by grade it is 5 9 7 again.
    ASSERT_EQ(RunIn(dir.Path(), curate + " k.json --sort min-curves-desc --sort grade --out a.json"), 0);
    EXPECT_EQ(MarksIn(dir.File("a.json")), (std::vector<int>{5, 9, 7}));
    ASSERT_EQ(RunIn(dir.Path(), curate + " k.json --remove-below-grade 1 --out b.json"), 0);
    EXPECT_EQ(MarksIn(dir.File("b.json")), (std::vector<int>{9, 7}));
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("--remove-below-grade 1: 3 -> 2 levels"),
              std::string::npos)
        << tools_test::ReadText(dir.File("err.txt"));
    ASSERT_EQ(RunIn(dir.Path(), curate + " k.json --remove-above-grade 1 --out c.json"), 0);
    EXPECT_EQ(MarksIn(dir.File("c.json")), (std::vector<int>{5, 9}));
    // In order: the sort, then the filters, then a keep.
    ASSERT_EQ(
        RunIn(dir.Path(),
              curate + " k.json --sort min-curves-desc --remove-above-grade 1 --remove-below-grade 1 --out d.json"),
        0);
    EXPECT_EQ(MarksIn(dir.File("d.json")), (std::vector<int>{9}));
    // The grade is computed, never written: the level file's fields stay the described ones.
    EXPECT_EQ(tools_test::ReadText(dir.File("a.json")).find("grade"), std::string::npos);
    EXPECT_EQ(tools_test::ReadText(dir.File("k.json")), original);

    for (const char* bad :
         {"--remove-below-grade 4", "--remove-above-grade -1", "--remove-below-grade x", "--sort hardness"}) {
        EXPECT_EQ(RunIn(dir.Path(), curate + " k.json " + bad), 2) << bad;
        EXPECT_EQ(tools_test::ReadText(dir.File("k.json")), original) << bad;
    }
}

std::vector<int> GradesIn(const std::string& path) {
    model::LoadResult read = model::ParseWorld(tools_test::ReadText(path), path);
    std::vector<int> out;
    if (read.ok())
        for (const auto& l : read.world->Levels()) out.push_back(tools::GradeLevel(l).grade);
    return out;
}

TEST(GradeOptions, GeneratorKeepsOnlyTheGradesAskedForWithEitherMethod) {
    tools_test::TempDir dir;
    const std::string generate = DOTPATH_GENERATE_EXE;
    // Construct: boards are made until three of grade 2 or more came.
    ASSERT_EQ(RunIn(dir.Path(), generate + " --method construct --width 5 --height 5 --minimal-walls --min-grade 2 "
                                           "--max-levels 3 --seed 4 --data-dir ."),
              0)
        << tools_test::ReadText(dir.File("err.txt"));
    const std::vector<int> made = GradesIn(dir.File("5x5-unique-minimal.json"));
    ASSERT_EQ(made.size(), 3u);
    for (int g : made) EXPECT_GE(g, 2);
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("off grade"), std::string::npos);

    // Random: boards outside the range are discarded.
    ASSERT_EQ(RunIn(dir.Path(), generate + " --width 4 --height 4 --walls 3 --min-turns 0 --max-grade 1 "
                                           "--max-levels 40 --seed 2 --jobs 2 --data-dir ."),
              0)
        << tools_test::ReadText(dir.File("err.txt"));
    const std::vector<int> kept = GradesIn(dir.File("4x4-3.json"));
    EXPECT_FALSE(kept.empty());
    for (int g : kept) EXPECT_LE(g, 1);
    // The same run without the range keeps more.
    ASSERT_EQ(RunIn(dir.Path(), generate + " --width 4 --height 4 --walls 3 --min-turns 0 --max-levels 40 --seed 2 "
                                           "--jobs 2 --force --data-dir ."),
              0);
    EXPECT_GT(GradesIn(dir.File("4x4-3.json")).size(), kept.size());

    for (const char* bad : {"--min-grade 4", "--min-grade 2 --max-grade 1", "--max-grade -1"}) {
        EXPECT_EQ(RunIn(dir.Path(), generate + " --width 4 --height 4 --walls 3 --data-dir . " + bad), 2) << bad;
        EXPECT_FALSE(tools_test::ReadText(dir.File("err.txt")).empty()) << bad;
    }
}

// Records what a picture draws.
struct Recorder : tools::sheet::Painter {
    std::vector<std::string> texts;
    std::vector<size_t> gradeLines;  // points of each line drawn in the grade's colour
    void Rect(float, float, float, float, platform::Color) override {}
    void Circle(float, float, float, platform::Color) override {}
    void Line(const std::vector<platform::Vec2>& points, float, platform::Color c) override {
        if (c.r == tools::sheet::colors::kGrade.r && c.g == tools::sheet::colors::kGrade.g)
            gradeLines.push_back(points.size());
    }
    void Text(float, float, float, float, const std::string& text, float, platform::Color, platform::TextAlign,
              bool) override {
        texts.push_back(text);
    }
    bool Has(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

TEST(GradeOptions, SheetCaptionsAndPlotShowTheGrades) {
    namespace sheet = tools::sheet;
    const model::World world = ThreeGrades();
    const sheet::Grades grades = sheet::GradeWorld(world);
    ASSERT_EQ(grades.size(), 3u);

    Recorder plain, graded;
    const sheet::SheetLayout layout = sheet::LayoutSheet(3);
    sheet::DrawSheet(plain, world, layout);
    sheet::DrawSheet(graded, world, layout, &grades);
    EXPECT_TRUE(plain.Has("1"));
    EXPECT_TRUE(graded.Has("1 \xc2\xb7 walkable"));
    EXPECT_TRUE(graded.Has("2 \xc2\xb7 deduction"));
    EXPECT_TRUE(graded.Has("3 \xc2\xb7 one what-if"));
    EXPECT_EQ(sheet::CompactCaption(world.Levels()[2], 2), "g2 \xc2\xb7 7t");
    EXPECT_EQ(sheet::CompactCaption(world.Levels()[2], sheet::kNoGradeShown), "7 turns");

    Recorder plot, plotGraded;
    sheet::DrawPlot(plot, world);
    sheet::DrawPlot(plotGraded, world, {}, &grades);
    EXPECT_TRUE(plot.gradeLines.empty());
    EXPECT_EQ(plotGraded.gradeLines, std::vector<size_t>{3});
    EXPECT_TRUE(plotGraded.Has("nested"));
}

}  // namespace
