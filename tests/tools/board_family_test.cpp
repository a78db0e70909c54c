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

struct Wall {
    int row, column, side;
};

Level Board(int w, int h, const std::vector<Wall>& walls, int tag = 0) {
    Level l = tools_test::OpenLevel(w, h);
    for (const Wall& x : walls) tools_test::AddWall(l, x.row, x.column, x.side);
    l.SetMinCurvesCount(tag);
    return l;
}

std::vector<int> Tags(const World& world) {
    std::vector<int> out;
    for (const Level& l : world.Levels()) out.push_back(l.MinCurvesCount());
    return out;
}

TEST(BoardFamily, TellsTwinsFromDifferentBoards) {
    const Level base = Board(4, 4, {{0, 0, 1}, {1, 2, 2}, {3, 1, 1}});
    struct Case {
        const char* what;
        Level other;
        bool family, same;
    };
    const Case cases[] = {
        {"itself", base, true, true},
        {"mirrored left to right", Level::FlipHorizontal(base), true, true},
        {"a quarter turn", Level::TrasposeClockwise(base), true, true},
        {"one wall moved", Board(4, 4, {{0, 0, 1}, {1, 2, 2}, {2, 2, 1}}), true, false},
        {"one wall moved, then turned", Level::TrasposeUnClockwise(Board(4, 4, {{0, 0, 1}, {1, 2, 2}, {2, 2, 1}})),
         true, false},
        {"one wall more", Board(4, 4, {{0, 0, 1}, {1, 2, 2}, {3, 1, 1}, {2, 0, 2}}), true, false},
        {"one wall fewer", Board(4, 4, {{0, 0, 1}, {1, 2, 2}}), true, false},
        {"two walls moved", Board(4, 4, {{0, 0, 1}, {2, 2, 2}, {2, 2, 1}}), false, false},
        {"another size", Board(4, 5, {{0, 0, 1}, {1, 2, 2}, {3, 1, 1}}), false, false},
    };
    const auto walls = family::WallSetsOf(base);
    for (const Case& c : cases) {
        EXPECT_EQ(family::SameFamily(walls, c.other), c.family) << c.what;
        EXPECT_EQ(family::SameBoard(walls, c.other), c.same) << c.what;
        EXPECT_EQ(family::BoardKey(base) == family::BoardKey(c.other), c.same) << c.what;
    }
}

TEST(BoardFamily, AWallFlaggedOnOneCellOnlyStillCounts) {
    Level half = tools_test::OpenLevel(3, 3);
    half.Cells()[0]->Wall()[model::kRight] = true;  // the cell beside does not carry it
    EXPECT_TRUE(family::SameBoard(family::WallSetsOf(half), Board(3, 3, {{0, 0, 1}})));
}

// Boards far enough apart that only the twins meant are twins.
const std::vector<Wall> kTopRow = {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}};
const std::vector<Wall> kTopRowMoved = {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}};
const std::vector<Wall> kCentreBox = {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {2, 1, 1}};
const std::vector<Wall> kBottomRowAndCorner = {{3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {1, 1, 1}, {1, 1, 2}};

TEST(BoardFamily, RemovalsKeepTheEarlierLevelAndTheOrder) {
    World world;
    world.Levels() = {Board(4, 4, kTopRow, 1), Board(4, 4, kCentreBox, 2), Board(4, 4, kTopRowMoved, 3),
                      Level::FlipVertical(Board(4, 4, kCentreBox, 4)), Board(4, 4, kBottomRowAndCorner, 5)};
    World twins = world;
    EXPECT_EQ(family::NearTwins(twins).size(), 2u);
    family::RemoveNearTwins(twins);
    EXPECT_EQ(Tags(twins), (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(family::NearTwins(twins).empty());

    World shipped;
    shipped.Levels() = {Level::TrasposeClockwise(world.Levels()[1]), Board(4, 4, {{0, 0, 1}, {0, 1, 1}})};
    family::RemoveBoardsIn(world, shipped);
    EXPECT_EQ(Tags(world), (std::vector<int>{1, 3, 5}));  // a wall apart is not the same board
}

TEST(BoardFamily, ASolutionMetInAnotherFileGoesWhateverTheBoard) {
    // One snake on a 3 x 2 board, its mirror image and its reverse; and a path of another shape.
    auto withPath = [](const tools_test::Points& path, int tag) {
        Level l = Board(3, 2, {}, tag);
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
    pool.Levels() = {Board(4, 4, kTopRow, 1), Board(4, 4, kTopRowMoved, 2), Board(4, 4, kCentreBox, 3),
                     Board(4, 4, kBottomRowAndCorner, 4)};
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
