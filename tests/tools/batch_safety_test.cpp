// The tool command lines never lose or overwrite a batch: an interrupted generator writes what it
// accepted, an existing level file is kept, the number of jobs does not change the file of a
// seed, and runs that change nothing write nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "generator_process.h"
#include "model/data_loader.h"
#include "tool_host.h"

namespace {

namespace fs = std::filesystem;
using tools_test::ReadText;
using tools_test::RunGenerator;
using tools_test::StartGenerator;
using tools_test::TempDir;
using tools_test::WaitFor;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<model::Level> LevelsIn(const std::string& path) {
    model::LoadResult read = model::ParseWorld(ReadText(path), path);
    EXPECT_TRUE(read.ok()) << path << ": " << read.error;
    return read.ok() ? read.world->Levels() : std::vector<model::Level>{};
}

std::string LevelJson(const model::Level& level) {
    const std::string world = model::WriteWorld(model::World({level}));
    return world.substr(11, world.size() - 13);  // inside {"levels":[...]}
}

TEST(BatchSafety, InterruptedRunWritesTheLevelsItAccepted) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        TempDir dir;
        // No limit but the signal: the run would go on for hours.
        const pid_t pid = StartGenerator(
            dir, {"--width", "6", "--height", "6", "--walls", "6", "--min-turns", "0", "--no-stop-at-max",
                  "--max-tests", "1000000", "--jobs", "2", "--print-json", "--data-dir", dir.Path()});
        ASSERT_GT(pid, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Lines(ReadText(dir.File("out.txt"))).size() < 3 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(pid, signal);
        EXPECT_EQ(WaitFor(pid), 3) << ReadText(dir.File("err.txt"));
        const std::vector<model::Level> saved = LevelsIn(dir.File("6x6-6.json"));
        const std::vector<std::string> printed = Lines(ReadText(dir.File("out.txt")));
        ASSERT_GE(printed.size(), 3u);
        ASSERT_EQ(saved.size(), printed.size());
        for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(LevelJson(saved[i]), printed[i]) << i;
        EXPECT_NE(ReadText(dir.File("err.txt")).find("Wrote " + dir.File("6x6-6.json")), std::string::npos);
    }
}

TEST(BatchSafety, ExistingLevelFileIsKeptWithoutForce) {
    TempDir dir;
    const std::vector<std::string> run{"--width",     "2", "--height",    "2", "--walls",    "0",
                                       "--max-tests", "1", "--min-turns", "0", "--data-dir", dir.Path()};
    tools_test::WriteText(dir.File("2x2-0.json"), "the designer's batch");
    fs::create_symlink("nowhere", dir.File("2x2-0_2.json"));  // a broken link holds its name too
    for (const char* next : {"2x2-0_3.json", "2x2-0_4.json"}) {
        ASSERT_EQ(RunGenerator(dir, run), 0) << ReadText(dir.File("err.txt"));
        EXPECT_EQ(LevelsIn(dir.File(next)).size(), 1u) << next;
        const std::string err = ReadText(dir.File("err.txt"));
        EXPECT_NE(err.find("wrote " + dir.File(next) + " instead"), std::string::npos) << err;
    }
    EXPECT_EQ(ReadText(dir.File("2x2-0.json")), "the designer's batch");
    EXPECT_TRUE(fs::is_symlink(dir.File("2x2-0_2.json")));

    std::vector<std::string> forced = run;
    forced.push_back("--force");
    ASSERT_EQ(RunGenerator(dir, forced), 0);
    EXPECT_EQ(LevelsIn(dir.File("2x2-0.json")).size(), 1u);
    EXPECT_FALSE(fs::exists(dir.File("2x2-0_5.json")));
}

TEST(BatchSafety, JobsDoNotChangeTheFileOfASeed) {
    TempDir one, eight, other;
    const std::vector<std::string> run{
        "--width",      "6",   "--height", "6",    "--walls", "7", "--min-turns", "6", "--stop-at-max",
        "--max-levels", "300", "--seed",   "12345"};
    auto with = [&](const TempDir& dir, const char* jobs) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--jobs", jobs, "--data-dir", dir.Path()});
        return args;
    };
    ASSERT_EQ(RunGenerator(one, with(one, "1")), 0);
    // Printing the levels changes nothing either, and they go to standard output, not the log.
    std::vector<std::string> printing = with(eight, "8");
    printing.insert(printing.end(), {"--print-json", "--log-file", eight.File("log.txt")});
    ASSERT_EQ(RunGenerator(eight, printing), 0);
    const std::string file = ReadText(one.File("6x6-7.json"));
    const std::vector<model::Level> levels = LevelsIn(one.File("6x6-7.json"));
    EXPECT_GT(levels.size(), 10u);
    EXPECT_EQ(ReadText(eight.File("6x6-7.json")), file);
    EXPECT_EQ(Lines(ReadText(eight.File("out.txt"))).size(), levels.size());
    int jsonLines = 0;
    for (const std::string& line : Lines(ReadText(eight.File("log.txt"))))
        jsonLines += line.find("JSON: ") != std::string::npos;
    EXPECT_EQ(jsonLines, 1) << "the batch once, when the run ends";

    std::vector<std::string> reseeded = with(other, "8");
    reseeded[std::find(reseeded.begin(), reseeded.end(), "12345") - reseeded.begin()] = "12346";
    ASSERT_EQ(RunGenerator(other, reseeded), 0);
    EXPECT_NE(ReadText(other.File("6x6-7.json")), file);
}

TEST(BatchSafety, GeneratorWithoutOptionsWritesNothing) {
    TempDir dir;
    std::string line = "cd '" + dir.Path() + "' && " + DOTPATH_GENERATE_EXE + " >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(ReadText(dir.File("out.txt")).find("--width INT=5"), std::string::npos);
    for (auto& e : fs::directory_iterator(dir.Path())) EXPECT_NE(e.path().extension(), ".json") << e.path();
}

// A file whose levels are not in their natural order: a save would reorder it.
TEST(BatchSafety, CurationThatChangesNothingWritesNothing) {
    model::World world;
    for (int turns : {3, 1, 2}) {
        model::Level l = tools_test::OpenLevel(2, 2);
        l.SetMinCurvesCount(turns);
        l.SetPossibleSolutions(4 - turns);
        world.Levels().push_back(l);
    }
    const std::string text = model::WriteWorld(world);
    for (const char* args : {"--stats", "", "--stats --out b.json", "--out b.json"}) {
        SCOPED_TRACE(args);
        TempDir dir;
        tools_test::WriteText(dir.File("k.json"), text);
        std::string line =
            "cd '" + dir.Path() + "' && " + DOTPATH_CURATE_EXE + " k.json " + args + " >out.txt 2>err.txt";
        int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir.File("err.txt"));
        EXPECT_EQ(ReadText(dir.File("k.json")), text);
        EXPECT_FALSE(fs::exists(dir.File("b.json")));
        EXPECT_NE(ReadText(dir.File("err.txt")).find("nothing written"), std::string::npos);
    }
}

}  // namespace
