// The two tool command lines as a designer runs them: refused counts and sizes, operations in the
// order given, and a level file or standard output that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "model/data_loader.h"
#include "tool_host.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command line in folder; its exit code.
int RunIn(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + folder + "' && " + command + " >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Curate() { return DOTPATH_CURATE_EXE; }
std::string Generate() { return DOTPATH_GENERATE_EXE; }

// Three 2 x 2 levels with 1, 2 and 3 turns, in that natural order (more solutions first).
std::string ThreeLevels() {
    model::World world;
    for (int turns : {1, 2, 3}) {
        model::Level l = tools_test::OpenLevel(2, 2);
        l.SetMinCurvesCount(turns);
        l.SetPossibleSolutions(4 - turns);
        world.Levels().push_back(l);
    }
    return model::WriteWorld(world);
}

std::vector<int> TurnsIn(const std::string& path) {
    model::LoadResult read = model::ParseWorld(tools_test::ReadText(path), path);
    std::vector<int> out;
    if (read.ok())
        for (const auto& l : read.world->Levels()) out.push_back(l.MinCurvesCount());
    return out;
}

TEST(CommandLine, OutOfRangeValuesAreUsageErrorsThatWriteNothing) {
    const struct {
        const char* tool;
        const char* args;
        const char* says;  // "" when any message will do
    } cases[] = {
        {"curate", "--keep -1", ""},
        {"curate", "--spread -5", ""},
        {"curate", "--spread 0", ""},
        {"curate", "--remove-min-curves 2 --keep x", ""},
        // Values that would empty the file or the run.
        {"curate", "--remove-max-solutions -1", "must be 1 or more"},
        {"curate", "--remove-max-solutions 0", "must be 1 or more"},
        {"generate", "--max-levels 0 --width 3 --height 3", "must be 1 or more"},
        {"generate", "--max-levels -1 --width 3 --height 3", "must be 1 or more"},
        // Past the int range: said as such, not as "1 or more".
        {"curate", "--spread 2147483648", "at most 2147483647"},
        {"curate", "--keep 99999999999999999999", "at most 2147483647"},
        {"generate", "--walls -1 --width 3 --height 3", ""},
        {"generate", "--width 100000 --height 1", ""},
        {"generate", "--width 3 --height 3 --walls 13", ""},
        {"generate", "--method construct --walls 3 --width 4 --height 4", ""},
        {"generate", "--method construct --unique --max-solutions 2", ""},
        {"generate", "--method construct --max-solutions 0", ""},
        {"generate", "--method construct --width 20 --height 20", ""},
        {"generate", "--minimal-walls --width 4", ""},
    };
    for (auto [tool, args, says] : cases) {
        tools_test::TempDir dir;
        tools_test::WriteText(dir.File("k.json"), ThreeLevels());
        std::string command =
            std::string(tool) == "curate" ? Curate() + " k.json " + args : Generate() + " " + args + " --data-dir .";
        EXPECT_EQ(RunIn(dir.Path(), command), 2) << args;
        EXPECT_EQ(tools_test::ReadText(dir.File("k.json")), ThreeLevels()) << args;
        int files = 0;
        for (auto& e : fs::directory_iterator(dir.Path())) files += e.path().extension() == ".json";
        EXPECT_EQ(files, 1) << args;
        const std::string err = tools_test::ReadText(dir.File("err.txt"));
        EXPECT_FALSE(err.empty()) << args;
        EXPECT_NE(err.find(says), std::string::npos) << args << ": " << err;
    }
}

// A wall a hand-edited file flags on one cell only is a wall for every tool: the curation tool
// says so, naming the cell, and saves it flagged on both cells.
TEST(CommandLine, CurationSavesAOneSidedWallOnBothCells) {
    tools_test::TempDir dir;
    const std::string oneSided =
        R"({"levels":[{"width":2,"height":1,"possibleSolutions":1,"minCurvesCount":0,"cells":[)"
        R"({"row":0,"column":0,"wall":[false,false,false,false]},{"row":0,"column":1,"wall":[false,false,false,true]}],)"
        R"("solution":[]}]})";
    tools_test::WriteText(dir.File("w.json"), oneSided);
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " w.json --keep 1"), 0);
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("cell (0,1): the wall on its left side"),
              std::string::npos)
        << tools_test::ReadText(dir.File("err.txt"));
    EXPECT_NE(tools_test::ReadText(dir.File("w.json")).find(R"({"row":0,"column":0,"wall":[false,true,false,false]})"),
              std::string::npos);
}

TEST(CommandLine, OperationsApplyInTheOrderGiven) {
    tools_test::TempDir dir;
    tools_test::WriteText(dir.File("k.json"), ThreeLevels());
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --sort min-curves-desc --keep 1 --out a.json"), 0);
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --keep 1 --sort min-curves-desc --out b.json"), 0);
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --keep 2 --append k.json --keep 4 --spread 2 --out c.json"), 0);
    EXPECT_EQ(TurnsIn(dir.File("a.json")), std::vector<int>{3});
    EXPECT_EQ(TurnsIn(dir.File("b.json")), std::vector<int>{1});
    // 1 2 | 1 2 3 1 2 3 | 1 2 1 2 | 1 2
    EXPECT_EQ(TurnsIn(dir.File("c.json")), (std::vector<int>{1, 2}));
    EXPECT_EQ(tools_test::ReadText(dir.File("k.json")), ThreeLevels());
}

TEST(CommandLine, CurationKeepsTheFilesOrderUnlessAnOperationSorts) {
    tools_test::TempDir dir;
    model::World hand = *model::ParseWorld(ThreeLevels(), "k.json").world;
    std::swap(hand.Levels()[0], hand.Levels()[2]);  // 3 2 1: not the natural order
    const std::string text = model::WriteWorld(hand);
    tools_test::WriteText(dir.File("k.json"), text);
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --keep 2 -o a.json"), 0);
    EXPECT_EQ(TurnsIn(dir.File("a.json")), (std::vector<int>{3, 2}));
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --sort natural --keep 2 -o b.json"), 0);
    EXPECT_EQ(TurnsIn(dir.File("b.json")), (std::vector<int>{1, 2}));
    // The old names of the turns' options and orders still work, beside the new ones.
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --remove-min-curves 2 --sort min-curves-asc -o c.json"), 0);
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --remove-min-turns 2 --sort min-turns-asc -o d.json"), 0);
    EXPECT_EQ(TurnsIn(dir.File("c.json")), (std::vector<int>{2, 3}));
    EXPECT_EQ(tools_test::ReadText(dir.File("d.json")), tools_test::ReadText(dir.File("c.json")));
    EXPECT_EQ(tools_test::ReadText(dir.File("k.json")), text);
}

TEST(CommandLine, DashIsStandardInputAndOutputAndMissingFoldersAreMade) {
    tools_test::TempDir dir;
    tools_test::WriteText(dir.File("k.json"), ThreeLevels());
    ASSERT_EQ(RunIn(dir.Path(), "cat k.json | " + Curate() + " - --keep 2 -q > piped.json; true"), 0);
    EXPECT_EQ(TurnsIn(dir.File("piped.json")), (std::vector<int>{1, 2}));
    EXPECT_EQ(tools_test::ReadText(dir.File("err.txt")), "") << "-q: nothing but errors";
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --keep 1 --out - > one.json; true"), 0);
    EXPECT_EQ(TurnsIn(dir.File("one.json")), std::vector<int>{1});
    EXPECT_FALSE(fs::exists(dir.File("-")));
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --plot - -q > plot.png; true"), 0);
    EXPECT_EQ(tools_test::ReadText(dir.File("plot.png")).substr(0, 4), "\x89PNG");
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --keep 1 -o new/deeper/k.json"), 0);
    EXPECT_EQ(TurnsIn(dir.File("new/deeper/k.json")), std::vector<int>{1});
    // Errors name the program, in one style.
    EXPECT_EQ(RunIn(dir.Path(), Curate() + " missing.json --keep 1"), 1);
    EXPECT_EQ(tools_test::ReadText(dir.File("err.txt")).rfind("dotpath-curate: error: ", 0), 0u)
        << tools_test::ReadText(dir.File("err.txt"));
    EXPECT_EQ(RunIn(dir.Path(), Curate() + " k.json --sort sideways"), 2);
    EXPECT_EQ(tools_test::ReadText(dir.File("err.txt")).rfind("dotpath-curate: error: ", 0), 0u);
}

TEST(CommandLine, ResolveWritesTheSolversFiguresAndOneLineForCappedCounts) {
    tools_test::TempDir dir;
    model::World world;
    world.Levels().push_back(tools_test::OpenLevel(2, 2));  // stored figures all 0
    world.Levels().push_back(tools_test::OpenLevel(8, 8));  // more paths than 32 bits hold
    world.Levels().push_back(tools_test::OpenLevel(8, 9));
    tools_test::WriteText(dir.File("k.json"), model::WriteWorld(world));
    ASSERT_EQ(RunIn(dir.Path(), Curate() + " k.json --resolve"), 0) << tools_test::ReadText(dir.File("err.txt"));
    const model::World read = *model::ParseWorld(tools_test::ReadText(dir.File("k.json")), "k.json").world;
    EXPECT_EQ(read.Levels()[0].PossibleSolutions(), 4);
    EXPECT_EQ(read.Levels()[0].MinCurvesCount(), 2);
    EXPECT_EQ(read.Levels()[1].PossibleSolutions(), 2147483647);
    const std::string err = tools_test::ReadText(dir.File("err.txt"));
    EXPECT_NE(err.find("dotpath-curate: warning: 2 levels' counts do not fit the level file's 32-bit field; stored as "
                       "2147483647\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("--resolve: 3 of 3 levels' figures rewritten"), std::string::npos) << err;
}

TEST(CommandLine, CurationRefusesALevelTooBigToHold) {
    tools_test::TempDir dir;
    const std::string big =
        R"({"levels":[{"width":2147483647,"height":1,"possibleSolutions":1,"minCurvesCount":0,"cells":[]}]})";
    tools_test::WriteText(dir.File("big.json"), big);
    EXPECT_EQ(RunIn(dir.Path(), Curate() + " big.json --keep 1"), 1);
    EXPECT_EQ(tools_test::ReadText(dir.File("big.json")), big);
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("2147483647 x 1"), std::string::npos)
        << tools_test::ReadText(dir.File("err.txt"));
}

// The level file cannot be written (its name links into a folder that is not there); the levels go
// to standard output, and when that fails too the run says they are lost, never that they were
// printed. A folder in its place is refused before any work.
TEST(CommandLine, GeneratorReportsEveryFailedWrite) {
    tools_test::TempDir dir;
    fs::create_directories(dir.File("2x2-0.json/inside"));
    const std::string args = " --width 2 --height 2 --walls 0 --max-tests 1 --min-turns 0 --force --data-dir .";
    EXPECT_EQ(RunIn(dir.Path(), Generate() + args), 2);
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("is a folder"), std::string::npos);
    EXPECT_EQ(tools_test::ReadText(dir.File("out.txt")).find("\"levels\""), std::string::npos);
    fs::remove_all(dir.File("2x2-0.json"));
    fs::create_symlink("gone/2x2-0.json", dir.File("2x2-0.json"));
    EXPECT_EQ(RunIn(dir.Path(), Generate() + args), 1);
    EXPECT_NE(tools_test::ReadText(dir.File("out.txt")).find("\"levels\":[{"), std::string::npos);
    EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find("printed to standard output"), std::string::npos);

    std::string line = "cd '" + dir.Path() + "' && " + Generate() + args + " >&- 2>err.txt";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = tools_test::ReadText(dir.File("err.txt"));
    EXPECT_EQ(err.find("printed to standard output"), std::string::npos) << err;
    EXPECT_NE(err.find("the levels are lost"), std::string::npos) << err;
}

// The constructive method writes a level file as the random one does, named after its bound.
TEST(CommandLine, ConstructMethodWritesALevelFile) {
    tools_test::TempDir dir;
    const std::string args = " --method construct --width 5 --height 4 --max-solutions 2 --max-levels 6 --seed 9";
    ASSERT_EQ(RunIn(dir.Path(), Generate() + args + " --data-dir ."), 0) << tools_test::ReadText(dir.File("err.txt"));
    model::LoadResult read = model::ParseWorld(tools_test::ReadText(dir.File("5x4-at-most-2.json")), "made");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.world->Levels().size(), 6u);
    for (const model::Level& l : read.world->Levels()) {
        EXPECT_GE(l.PossibleSolutions(), 1);
        EXPECT_LE(l.PossibleSolutions(), 2);
    }
    ASSERT_EQ(RunIn(dir.Path(), Generate() + " --method construct --width 5 --height 4 --unique --minimal-walls "
                                             "--max-levels 3 --data-dir ."),
              0);
    read = model::ParseWorld(tools_test::ReadText(dir.File("5x4-unique-minimal.json")), "made");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.world->Levels().size(), 3u);
}

}  // namespace
