#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/data_loader.h"
#include "tests/support/boards.h"

namespace {

using namespace test_boards;
using model::Cell;
using model::CellPtr;
using model::Coordinates;
using model::DataLoader;
using model::Level;
using model::LoadResult;
using model::ParseWorld;
using model::ParseWorldGeneral;
using model::World;
using model::WriteWorld;

const std::string kExample =
    R"({"levels":[{"width":2,"height":2,"possibleSolutions":1,"minCurvesCount":2,"cells":[)"
    R"({"row":0,"column":0,"wall":[false,false,true,false]},{"row":0,"column":1,"wall":[false,false,false,false]},)"
    R"({"row":1,"column":0,"wall":[true,false,false,false]},{"row":1,"column":1,"wall":[false,false,false,false]}],)"
    R"("solution":[{"row":0,"column":0},{"row":0,"column":1},{"row":1,"column":1},{"row":1,"column":0}]}]})";

// The quick scanner and the full parser must read every text alike.
void ExpectSameReading(const LoadResult& quick, const LoadResult& general, const std::string& what) {
    ASSERT_EQ(quick.ok(), general.ok()) << what << ": " << quick.error << " / " << general.error;
    EXPECT_EQ(quick.error, general.error) << what;
    if (quick.ok()) {
        EXPECT_EQ(WriteWorld(*quick.world), WriteWorld(*general.world)) << what;
    }
}

TEST(LevelFileTest, WorkedExampleReadsAndWritesBack) {
    const LoadResult read = ParseWorld(kExample, "2x2.json");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.error.empty());
    ASSERT_EQ(read.world->Levels().size(), 1u);
    const Level& level = read.world->Levels()[0];
    EXPECT_EQ(level.Width(), 2);
    EXPECT_EQ(level.Height(), 2);
    EXPECT_EQ(level.PossibleSolutions(), 1);
    EXPECT_EQ(level.MinCurvesCount(), 2);
    ASSERT_EQ(level.Cells().size(), 4u);
    EXPECT_TRUE(level.Cells()[0]->Equals(Cell(0, 0, {false, false, true, false})));
    EXPECT_TRUE(level.Cells()[1]->Equals(Cell(0, 1)));
    EXPECT_TRUE(level.Cells()[2]->Equals(Cell(1, 0, {true, false, false, false})));
    EXPECT_TRUE(level.Cells()[3]->Equals(Cell(1, 1)));
    for (const CellPtr& cell : level.Cells()) EXPECT_TRUE(cell->Neighbors().empty());
    EXPECT_EQ(*level.Solution(), Path({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(level.GetWallCount(), 1);
    EXPECT_EQ(level.GetDifficult(), Level::DIFFICULT::EXTREME);

    EXPECT_EQ(WriteWorld(*read.world), kExample);
}

TEST(LevelFileTest, KeyOrderWhitespaceAndUnknownKeysReadTheSame) {
    const std::string shuffled = R"(
      { "comment": {"nested": [1, 2.5, "x", null]},
        "levels" : [ {
          "solution": [ {"column":0, "row":0}, {"column":1,"row":0}, {"row":1,"column":1}, {"row":1,"column":0} ],
          "cells": [ {"wall":[false,false,true,false], "row":0, "column":0, "neighbors": []},
                     {"column":1,"row":0,"wall":[false,false,false,false]},
                     {"row":1,"wall":[true,false,false,false],"column":0},
                     {"row":1,"column":1,"wall":[false,false,false,false]} ],
          "minCurvesCount": 2, "possibleSolutions": 1,
          "height": 2, "width": 2, "extra": true
        } ]
      }
    )";
    const LoadResult read = ParseWorld(shuffled, "x.json");
    ASSERT_TRUE(read.ok()) << read.error;
    ExpectSameReading(read, ParseWorldGeneral(shuffled, "x.json"), "shuffled");
    EXPECT_EQ(WriteWorld(*read.world), kExample);
}

TEST(LevelFileTest, AbsentKeysKeepNewRecordValues) {
    const LoadResult read = ParseWorld(
        R"({"levels":[{"width":2,"height":1,"cells":[{"column":1},{"wall":[true,false,false,false]}]}]})", "x.json");
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& levels = read.world->Levels();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].PossibleSolutions(), 0);
    EXPECT_FALSE(levels[0].HasSolution()) << "an absent solution stays absent";
    EXPECT_TRUE(levels[0].Cells()[0]->Equals(Cell(0, 1)));
    EXPECT_TRUE(levels[0].Cells()[1]->HasWall(0));
    // An absent solution is written as an empty list; reading that back records an empty one.
    const std::string written = WriteWorld(*read.world);
    EXPECT_EQ(
        written,
        R"({"levels":[{"width":2,"height":1,"possibleSolutions":0,"minCurvesCount":0,"cells":[{"row":0,"column":1,"wall":[false,false,false,false]},{"row":0,"column":0,"wall":[true,false,false,false]}],"solution":[]}]})");
    EXPECT_TRUE(ParseWorld(written, "x.json").world->Levels()[0].HasSolution());

    for (const char* empty : {"{}", R"({"other":[1]})", R"({"levels":[]})"}) {
        const LoadResult r = ParseWorld(empty, "x.json");
        ASSERT_TRUE(r.ok()) << empty << ": " << r.error;
        EXPECT_TRUE(r.world->Levels().empty()) << empty;
    }
    EXPECT_EQ(WriteWorld(World()), R"({"levels":[]})");
}

// Files that are JSON of the right shape but no board: refused, naming file, level and what is
// wrong, by both readers alike.
TEST(LevelFileTest, BoardsThatMakeNoSenseAreRefused) {
    const std::string open = R"("wall":[false,false,false,false])";
    auto cell = [&](int r, int c, const std::string& wall = "") {
        return "{\"row\":" + std::to_string(r) + ",\"column\":" + std::to_string(c) + "," +
               (wall.empty() ? open : wall) + "}";
    };
    // A 2 x 1 level with these cells and this solution.
    auto level = [&](const std::string& cells, const std::string& solution, const std::string& size = "") {
        return R"({"levels":[{"width":2,"height":1,"cells":[)" + cells + "],\"solution\":[" + solution + "]" + size +
               "}]}";
    };
    const std::string both = cell(0, 0) + "," + cell(0, 1);
    const std::string p00 = R"({"row":0,"column":0})", p01 = R"({"row":0,"column":1})";
    const std::pair<std::string, std::string> table[] = {
        {level(cell(0, 0), ""), "T.json: level 1: has 1 cells, a 2 x 1 board needs 2"},
        {level(both + "," + cell(0, 1), ""), "has 3 cells"},
        {level(cell(0, 0) + "," + cell(0, 0), ""), "cell 2 (0,0) is given twice"},
        {level(cell(0, 0) + "," + cell(0, 2), ""), "cell 2 (0,2) lies outside the 2 x 1 board"},
        {level(cell(0, 0) + "," + cell(-1, 0), ""), "cell 2 (-1,0) lies outside"},
        {R"({"levels":[{"width":2,"height":1}]})", "has 0 cells"},
        {R"({"levels":[{"width":0,"height":1,"cells":[]}]})", "width and height must be at least 1, not 0 x 1"},
        {R"({"levels":[{"width":2,"height":-3,"cells":[]}]})", "width and height must be at least 1, not 2 x -3"},
        {level(both, p00), "the stored solution has 1 points, the board has 2 cells"},
        {level(both, p00 + "," + p00), "solution point 2 (0,0) visits its cell a second time"},
        {level(both, p00 + "," + R"({"row":0,"column":2})"), "solution point 2 (0,2) lies outside the board"},
        {level(both, p00 + "," + R"({"row":1,"column":1})"), "solution point 2 (1,1) lies outside"},
        {level(
             cell(0, 0, R"("wall":[false,true,false,false])") + "," + cell(0, 1, R"("wall":[false,false,false,true])"),
             p00 + "," + p01),
         "solution point 2 (0,1) is reached through a wall"},
        // Flagged on the far side only: a wall all the same.
        {level(cell(0, 0) + "," + cell(0, 1, R"("wall":[false,false,false,true])"), p00 + "," + p01),
         "is reached through a wall"},
        {R"({"levels":[{"width":3,"height":3,"width":2,"height":1,"cells":[]}]})", R"(level 1: "width" given twice)"},
        {level(R"({"row":0,"row":1,"column":0,)" + open + "}," + cell(0, 1), ""), R"("row" given twice)"},
        {R"({"levels":[],"levels":[]})", R"("levels" given twice)"},
    };
    for (const auto& [text, says] : table) {
        SCOPED_TRACE(text);
        for (const LoadResult& r : {ParseWorld(text, "T.json"), ParseWorldGeneral(text, "T.json")}) {
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find(says), std::string::npos) << r.error;
            EXPECT_EQ(r.error.rfind("T.json: ", 0), 0u) << r.error;
        }
    }
    // A level 3 x 1 long whose solution jumps a cell.
    const LoadResult jump = ParseWorld(R"({"levels":[{"width":3,"height":1,"cells":[)" + both + "," + cell(0, 2) +
                                           R"(],"solution":[)" + p00 + "," + R"({"row":0,"column":2},)" + p01 + "]}]}",
                                       "T.json");
    EXPECT_NE(jump.error.find("solution point 2 (0,2) is not next to the point before it"), std::string::npos)
        << jump.error;
}

// A wall flagged on one of its cells only is closed on both, with a warning naming the cell, so
// the game, the solver and the tools all see one board, and a save writes both flags.
TEST(LevelFileTest, WallFlagsThatDisagreeCloseTheWallWithAWarning) {
    const std::string text =
        R"({"levels":[{"width":2,"height":2,"possibleSolutions":1,"minCurvesCount":2,"cells":[)"
        R"({"row":0,"column":0,"wall":[false,false,true,false]},{"row":0,"column":1,"wall":[false,false,false,false]},)"
        R"({"row":1,"column":0,"wall":[false,false,false,false]},{"row":1,"column":1,"wall":[false,false,false,false]}],)"
        R"("solution":[{"row":0,"column":0},{"row":0,"column":1},{"row":1,"column":1},{"row":1,"column":0}]}]})";
    for (const LoadResult& r : {ParseWorld(text, "w.json"), ParseWorldGeneral(text, "w.json")}) {
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0],
                  "w.json: level 1: cell (0,0): the wall on its bottom side is not flagged on (1,0); closed on both");
        EXPECT_EQ(WriteWorld(*r.world), kExample);
    }
    // A file whose flags agree reads without a word.
    EXPECT_TRUE(ParseWorld(kExample, "x.json").warnings.empty());
}

TEST(LevelFileTest, RoundTripOfGeneratedWorld) {
    std::mt19937 rng(5);
    World world;
    for (int i = 0; i < 20; ++i) world.Levels().push_back(WalkableLevel(rng, 1 + i % 6, 1 + i % 4));
    world.Levels()[3].SetMinCurvesCount(-2147483647 - 1);
    world.Levels()[4].SetPossibleSolutions(2147483647);
    const std::string text = WriteWorld(world);
    const LoadResult read = ParseWorld(text, "big.json");
    ASSERT_TRUE(read.ok()) << read.error;
    ExpectSameReading(read, ParseWorldGeneral(text, "big.json"), "generated");
    ASSERT_EQ(read.world->Levels().size(), world.Levels().size());
    for (std::size_t i = 0; i < world.Levels().size(); ++i) {
        const Level& a = world.Levels()[i];
        const Level& b = read.world->Levels()[i];
        EXPECT_TRUE(a.Equals(b) && b.Equals(a)) << i;
        EXPECT_EQ(*a.Solution(), *b.Solution()) << i;
        EXPECT_EQ(a.PossibleSolutions(), b.PossibleSolutions());
        EXPECT_EQ(a.MinCurvesCount(), b.MinCurvesCount());
    }
    EXPECT_EQ(WriteWorld(*read.world), text);
}

TEST(LevelFileTest, MalformedInputsGiveClearErrors) {
    const std::string cell = R"({"row":2,"column":1,"wall":[false,false,false,false]})";
    auto threeLevels = [&](const std::string& third) {
        return R"({"levels":[{},{},{"width":3,"cells":[{"row":0,"column":0,"wall":[false,false,false,false]},)" +
               third + "]}]}";
    };
    const std::pair<std::string, std::string> table[] = {
        {"", "T.json: empty file, no world"},
        {kExample.substr(0, 120),
         "T.json: level 1: cell (0,0): not valid JSON at line 1, column 121: syntax error while parsing value - "
         "invalid literal"},
        {R"({"levels":[{"width":"2"}]})", R"(T.json: level 1: "width" must be an integer)"},
        {R"({"levels":[{"width":1.5}]})", R"(T.json: level 1: "width" must be an integer)"},
        {R"({"levels":[{"height":true}]})", R"(T.json: level 1: "height" must be an integer)"},
        {R"({"levels":[{"width":2147483648}]})", R"(T.json: level 1: "width" does not fit a 32-bit integer)"},
        {R"({"levels":[{"minCurvesCount":-2147483649}]})",
         R"(T.json: level 1: "minCurvesCount" does not fit a 32-bit integer)"},
        {R"({"levels":[{"width":99999999999999999999999}]})", R"(T.json: level 1: "width" must be an integer)"},
        {threeLevels(R"({"row":2,"column":1,"wall":[true,false,true]})"),
         R"(T.json: level 3: cell (2,1): "wall" must hold 4 booleans)"},
        {threeLevels(R"({"row":2,"column":1,"wall":[true,false,true,true,false]})"),
         R"(T.json: level 3: cell (2,1): "wall" must hold 4 booleans)"},
        {threeLevels(R"({"wall":[0,0,0,0]})"), R"(T.json: level 3: cell 2: "wall" must hold 4 booleans)"},
        {threeLevels(R"({"wall":true})"), R"(T.json: level 3: cell 2: "wall" must hold 4 booleans)"},
        {threeLevels(R"({"row":[2]})"), R"(T.json: level 3: cell 2: "row" must be an integer)"},
        {threeLevels("7"), "T.json: level 3: cell 2 must be an object"},
        {R"({"levels":[{"solution":[{"row":0},{"column":"1"}]}]})",
         R"(T.json: level 1: solution point 2: "column" must be an integer)"},
        {R"({"levels":[{"cells":{}}]})", R"(T.json: level 1: "cells" must be an array)"},
        {R"({"levels":[{"solution":null}]})", R"(T.json: level 1: "solution" must be an array)"},
        {R"({"levels":{}})", R"(T.json: "levels" must be an array)"},
        {R"({"levels":[[]]})", "T.json: level 1 must be an object"},
        {R"([{"levels":[]}])", "T.json: the top level must be a JSON object"},
        {"42", "T.json: the top level must be a JSON object"},
        {"   ", "T.json: not valid JSON at line 1, column 4"},
        {R"({"levels":[]} {})", "T.json: not valid JSON at line 1, column 15"},
        {R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "T.json: nesting deeper than 64 levels"},
    };
    for (const auto& [text, error] : table) {
        const LoadResult r = ParseWorld(text, "T.json");
        ExpectSameReading(r, ParseWorldGeneral(text, "T.json"), text.substr(0, 80));
        EXPECT_FALSE(r.ok()) << text.substr(0, 80);
        EXPECT_EQ(r.error.substr(0, error.size()), error) << text.substr(0, 80) << "\n  got: " << r.error;
    }
    // Nesting up to the limit is fine where it is ignored.
    const std::string deep = R"({"x":)" + std::string(63, '[') + std::string(63, ']') + "}";
    EXPECT_TRUE(ParseWorld(deep, "T.json").ok());
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("dotpath-model-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        Write("2x2.json", kExample);
        Write("Empty.json", "");
        Write("Bad.json", R"({"levels":[{"width":2147483648}]})");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    std::filesystem::path dir_;
};

TEST_F(DataFolderTest, LoadDataReadsTheGivenSource) {
    model::DirectoryDataSource source(dir_.string());
    const LoadResult good = DataLoader::LoadData(source, "2x2.json");
    ASSERT_TRUE(good.ok()) << good.error;
    EXPECT_EQ(WriteWorld(*good.world), kExample);

    const LoadResult missing = DataLoader::LoadData(source, "9x9.json");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.rfind("9x9.json: file not found, no world", 0), 0u) << missing.error;

    EXPECT_EQ(DataLoader::LoadData(source, "Empty.json").error, "Empty.json: empty file, no world");
    EXPECT_EQ(DataLoader::LoadData(source, "Bad.json").error,
              R"(Bad.json: level 1: "width" does not fit a 32-bit integer)");
    EXPECT_FALSE(DataLoader::LoadData(source, ".").ok()) << "a folder is not a file";
}

TEST(JsonCorpusTest, RefusedOrReadNeverCrashes) {
    const std::filesystem::path dir = DOTPATH_SHARED_DIR "/corpus/json-test-suite";
    // The corpus lives beside the checkout (as in CI), not in it: a fresh clone has none.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no JSON corpus at " << dir.lexically_normal().string();
    int refused = 0, read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const LoadResult r = ParseWorld(text, name);
        ExpectSameReading(r, ParseWorldGeneral(text, name), name);
        if (r.ok()) {
            EXPECT_NE(name[0], 'n') << name << " was read";
            EXPECT_TRUE(r.error.empty()) << name;
            const std::string again = WriteWorld(*r.world);
            EXPECT_EQ(WriteWorld(*ParseWorld(again, name).world), again) << name;
            ++read;
        } else {
            EXPECT_EQ(r.error.rfind(name + ": ", 0), 0u) << name << ": " << r.error;
            EXPECT_GT(r.error.size(), name.size() + 2) << name;
            ++refused;
        }
    }
    EXPECT_GT(refused, 200);
    EXPECT_GT(read, 0);
}

}  // namespace
