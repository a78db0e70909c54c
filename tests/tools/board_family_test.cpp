// Near-twin boards: the same board up to mirrors and turns, or one wall moved, added or taken
// away; the earlier level of a family stays. And boards already shipped in another file go.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "model/data_loader.h"
#include "tool_host.h"
#include "tools/batch/board_family.h"

namespace {

using model::Level;
using model::World;
namespace family = tools::family;

// A level of the board text, `tag` in its minCurvesCount to tell the levels apart.
Level Board(const char* text, int tag = 0) {
    Level l = test_boards::LevelOfText(text);
    l.SetMinCurvesCount(tag);
    return l;
}

std::vector<int> Tags(const World& world) {
    std::vector<int> out;
    for (const Level& l : world.Levels()) out.push_back(l.MinCurvesCount());
    return out;
}

TEST(BoardFamily, TellsTwinsFromDifferentBoards) {
    const Level base = Board(
        "o|o o o\n"
        "o o o o\n"
        ". . - .\n"
        "o o o o\n"
        "o o|o o");
    const char* const kOneMoved =
        "o|o o o\n"
        "o o o o\n"
        ". . - .\n"
        "o o o|o\n"
        "o o o o";
    struct Case {
        const char* what;
        Level other;
        bool family, same;
    };
    const Case cases[] = {
        {"itself", base, true, true},
        {"mirrored left to right", Level::FlipHorizontal(base), true, true},
        {"a quarter turn", Level::TrasposeClockwise(base), true, true},
        {"one wall moved", Board(kOneMoved), true, false},
        {"one wall moved, then turned", Level::TrasposeUnClockwise(Board(kOneMoved)), true, false},
        {"one wall more",
         Board("o|o o o\n"
               "o o o o\n"
               ". . - .\n"
               "o o o o\n"
               "- . . .\n"
               "o o|o o"),
         true, false},
        {"one wall fewer",
         Board("o|o o o\n"
               "o o o o\n"
               ". . - .\n"
               "o o o o\n"
               "o o o o"),
         true, false},
        {"two walls moved",
         Board("o|o o o\n"
               "o o o o\n"
               "o o o|o\n"
               ". . - .\n"
               "o o o o"),
         false, false},
        {"another size",
         Board("o|o o o\n"
               "o o o o\n"
               ". . - .\n"
               "o o o o\n"
               "o o|o o\n"
               "o o o o"),
         false, false},
    };
    const auto walls = family::WallSetsOf(base);
    for (const Case& c : cases) {
        EXPECT_EQ(family::SameFamily(walls, c.other), c.family) << c.what;
        EXPECT_EQ(family::SameBoard(walls, c.other), c.same) << c.what;
        EXPECT_EQ(family::BoardKey(base) == family::BoardKey(c.other), c.same) << c.what;
    }
}

TEST(BoardFamily, AWallFlaggedOnOneCellOnlyStillCounts) {
    Level half = Board("o o o/o o o/o o o");
    test_boards::FlagOneSide(half, 0, 0, model::kRight);  // the cell beside does not carry it
    EXPECT_TRUE(family::SameBoard(family::WallSetsOf(half), Board("o|o o/o o o/o o o")));
}

// Boards far enough apart that only the twins meant are twins.
const char* const kTopRow =
    "o|o|o|o\n"
    "o o o o\n"
    "o o o o\n"
    "o o o o";
const char* const kTopRowMoved =
    "o|o|o o\n"
    "o o o|o\n"
    "o o o o\n"
    "o o o o";
const char* const kCentreBox =
    "o o o o\n"
    "o o|o o\n"
    ". - - .\n"
    "o o|o o\n"
    "o o o o";
const char* const kBottomRowAndCorner =
    "o o o o\n"
    "o o|o o\n"
    ". - . .\n"
    "o o o o\n"
    "o|o|o|o";

TEST(BoardFamily, RemovalsKeepTheEarlierLevelAndTheOrder) {
    World world;
    world.Levels() = {Board(kTopRow, 1), Board(kCentreBox, 2), Board(kTopRowMoved, 3),
                      Level::FlipVertical(Board(kCentreBox, 4)), Board(kBottomRowAndCorner, 5)};
    World twins = world;
    EXPECT_EQ(family::NearTwins(twins).size(), 2u);
    family::RemoveNearTwins(twins);
    EXPECT_EQ(Tags(twins), (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(family::NearTwins(twins).empty());

    World shipped;
    shipped.Levels() = {Level::TrasposeClockwise(world.Levels()[1]), Board("o|o|o o/o o o o/o o o o/o o o o")};
    family::RemoveBoardsIn(world, shipped);
    EXPECT_EQ(Tags(world), (std::vector<int>{1, 3, 5}));  // a wall apart is not the same board
}

TEST(BoardFamily, ASolutionMetInAnotherFileGoesWhateverTheBoard) {
    // One snake on a 3 x 2 board, its mirror image and its reverse; and a path of another shape.
    auto withPath = [](const tools_test::Points& path, int tag) {
        Level l = Board("o o o/o o o", tag);
        l.SetSolution(tools_test::Coords(path));
        return l;
    };
    World world;
    world.Levels() = {withPath({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}, 1),
                      withPath({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}, 2),
                      withPath({{1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}, 3)};
    World other;
    other.Levels() = {withPath({{0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 2}}, 9)};
    family::RemoveSolutionsIn(world, other);
    EXPECT_EQ(Tags(world), (std::vector<int>{2}));
}

int RunIn(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + folder + "' && " + command + " >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BoardFamily, CommandLineRemovesTwinsAndShippedBoards) {
    tools_test::TempDir dir;
    World pool;
    pool.Levels() = {Board(kTopRow, 1), Board(kTopRowMoved, 2), Board(kCentreBox, 3), Board(kBottomRowAndCorner, 4)};
    World shipped;
    shipped.Levels() = {Level::FlipHorizontal(pool.Levels()[3])};
    tools_test::WriteText(dir.File("pool.json"), model::WriteWorld(pool));
    tools_test::WriteText(dir.File("shipped.json"), model::WriteWorld(shipped));
    ASSERT_EQ(RunIn(dir.Path(), std::string(DOTPATH_CURATE_EXE) +
                                    " pool.json --sort min-curves-asc --remove-near-twins --remove-boards-in "
                                    "shipped.json --out kept.json"),
              0)
        << tools_test::ReadText(dir.File("err.txt"));
    model::LoadResult read = model::ParseWorld(tools_test::ReadText(dir.File("kept.json")), "kept.json");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(Tags(*read.world), (std::vector<int>{1, 3}));
    const std::string out = tools_test::ReadText(dir.File("err.txt"));  // the console writes there
    EXPECT_NE(out.find("--remove-near-twins: 4 -> 3 levels"), std::string::npos) << out;
    EXPECT_NE(out.find("--remove-boards-in shipped.json: 3 -> 2 levels"), std::string::npos) << out;
    // A file that cannot be read stops the run and writes nothing.
    EXPECT_EQ(RunIn(dir.Path(), std::string(DOTPATH_CURATE_EXE) + " pool.json --remove-boards-in none.json"), 1);
    EXPECT_EQ(tools_test::ReadText(dir.File("pool.json")), model::WriteWorld(pool));
}

}  // namespace
