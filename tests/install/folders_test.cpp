// Where the game finds its data and keeps its settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/data_folder.h"
#include "platform/pref_folder.h"
#include "tests/install/temp.h"

namespace {
namespace fs = std::filesystem;

using install_test::Read;
using install_test::Temp;
// Replaces a file that is already there, and needs its folder to exist. Binary mode keeps the line
// ends as given.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Clears the variable before each test as well as after it, so neither the shell that runs the
// tests nor an earlier test can decide where the data is found.
class DataFolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv(platform::kDataDirVariable); }
    void TearDown() override { unsetenv(platform::kDataDirVariable); }
    Temp t;
};

// All the places exist from the start, so order alone decides. They are then taken away one by
// one: the command line, the variable, `data` beside the program, and last `share/dotpath` next to
// the program's own folder.
TEST_F(DataFolderSearchTest, TakesTheFirstPlaceInOrder) {
    const fs::path exe = t.path / "prefix" / "games";
    fs::create_directories(exe / "data");
    fs::create_directories(t.path / "prefix" / "share" / "dotpath");
    fs::create_directories(t.path / "env");

    // The command line, even when it names nothing: a typo is reported, not worked around.
    setenv(platform::kDataDirVariable, (t.path / "env").c_str(), 1);
    EXPECT_EQ(platform::FindDataFolder("nowhere", exe.string()).path, "nowhere");
    EXPECT_EQ(platform::FindDataFolder("", exe.string()).path, (t.path / "env").string());
    unsetenv(platform::kDataDirVariable);

    EXPECT_EQ(platform::FindDataFolder("", exe.string()).path, (exe / "data").string());
    // This removes a folder only when it is empty, as it is here.
    fs::remove(exe / "data");
    auto installed = platform::FindDataFolder("", exe.string());
    EXPECT_EQ(installed.path, (t.path / "prefix" / "share" / "dotpath").string());
    EXPECT_EQ(installed.how, "installed");
}

TEST_F(DataFolderSearchTest, FallsBackOnTheBuildTreeOnlyForThatBuildsPrograms) {
    // The program's folder need not exist; lying under the build tree is enough.
    const auto ofBuild =
        platform::FindDataFolder("", (fs::path(DOTPATH_BUILD_TREE) / "no-such-folder" / "bin").string());
    EXPECT_EQ(fs::path(ofBuild.path), fs::path(DOTPATH_DATA_OUT));
    EXPECT_EQ(ofBuild.how, "the build tree");

    // A copy of the program elsewhere with no data near it finds nothing and says where it looked.
    const fs::path stray = t.path / "bin";
    fs::create_directories(stray);
    const auto none = platform::FindDataFolder("", stray.string());
    EXPECT_TRUE(none.path.empty());
    // Just two places are listed: the unset variable adds none, and neither does the build tree
    // for a program outside it.
    ASSERT_EQ(none.tried.size(), 2u);
    EXPECT_EQ(none.tried[0], (stray / "data").string());
    EXPECT_EQ(none.tried[1], (t.path / "share" / "dotpath").string());
}

TEST(PrefFolder, MovesTheOldDoubledFolderUpOnce) {
    Temp t;
    const fs::path old = t.path / "dotpath";
    fs::create_directories(old);
    const std::string settings = "a=1\nb=\"x y\"\n", events = "{\"name\":\"game_start\"}\n";
    Write(old / "settings.txt", settings);
    Write(old / "events.jsonl", events);

    EXPECT_TRUE(platform::MoveOldPrefFolder(t.path.string()).complete);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(Read(t.path / "settings.txt"), settings);
    EXPECT_EQ(Read(t.path / "events.jsonl"), events);

    // The next start finds nothing to do and touches nothing.
    Write(t.path / "settings.txt", "a=2\n");
    // An empty message means there was nothing to do or to report.
    EXPECT_EQ(platform::MoveOldPrefFolder(t.path.string()).message, "");
    EXPECT_EQ(Read(t.path / "settings.txt"), "a=2\n");
}

// Both folders hold settings, but only the old one holds events. The events move up, the newer
// settings stay as they are, and the old ones remain in their folder, which is renamed to
// `dotpath.old`.
TEST(PrefFolder, KeepsWhatItCannotMoveAsideAndNeverOverwrites) {
    Temp t;
    fs::create_directories(t.path / "dotpath");
    Write(t.path / "dotpath" / "settings.txt", "old\n");
    Write(t.path / "dotpath" / "events.jsonl", "e\n");
    Write(t.path / "settings.txt", "new\n");

    const platform::PrefFolderMove move = platform::MoveOldPrefFolder(t.path.string());
    // A file left behind makes the move incomplete, and the message tells the player where it
    // went.
    EXPECT_FALSE(move.complete);
    EXPECT_NE(move.message.find("dotpath.old"), std::string::npos) << move.message;
    EXPECT_EQ(Read(t.path / "settings.txt"), "new\n");
    EXPECT_EQ(Read(t.path / "events.jsonl"), "e\n");
    EXPECT_EQ(Read(t.path / "dotpath.old" / "settings.txt"), "old\n");
    EXPECT_FALSE(fs::exists(t.path / "dotpath"));
    // The rename took the old name away, so a second call finds no folder to move.
    EXPECT_EQ(platform::MoveOldPrefFolder(t.path.string()).message, "");
}

TEST(PrefFolder, LeavesALinkNamedLikeTheOldFolderAlone) {
    Temp t;
    fs::create_directories(t.path / "elsewhere");
    Write(t.path / "elsewhere" / "settings.txt", "x\n");
    fs::create_directory_symlink(t.path / "elsewhere", t.path / "dotpath");
    // Following the link would have moved a file out of a folder that merely happens to be linked
    // here.
    EXPECT_EQ(platform::MoveOldPrefFolder(t.path.string()).message, "");
    EXPECT_TRUE(fs::is_symlink(t.path / "dotpath"));
    EXPECT_FALSE(fs::exists(t.path / "settings.txt"));
}

}  // namespace
