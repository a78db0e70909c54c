// dotpath-solve as a designer's scripts use it: its columns and JSON, exact counts, boards it
// refuses before any work, and output it cannot write.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "puzzle/grader.h"
#include "tools/batch/solver_bridge.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

class SolveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dotpath-solve-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Outcome Solve(const std::string& args, const std::string& before = "") {
        const fs::path out = dir_ / "out", err = dir_ / "err";
        const std::string cmd =
            before + std::string(DOTPATH_SOLVE_EXE) + " " + args + " >" + out.string() + " 2>" + err.string();
        Outcome r;
        int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }

    fs::path dir_;
};

TEST_F(SolveCommand, GradeAddsItsTwoColumnsAndFields) {
    Outcome text = Solve("--open 4x1 --grade");
    ASSERT_EQ(0, text.code) << text.err;
    EXPECT_EQ(0u, text.out.find("width height directed possibleSolutions fewestTurns path fewestTurnsPaths seconds "
                                "grade score\n4 1 2 1 0 0,0;0,1;0,2;0,3 2 "));
    // walkable, and the score the grader gives an open 4 x 1 board
    const solver::Grade expected = solver::GradeBoard(solver::Board::Open(4, 1));
    EXPECT_EQ(solver::kGradeWalkable, expected.grade);
    EXPECT_NE(std::string::npos, text.out.find(" 0 " + std::to_string(expected.score) + "\n")) << text.out;

    // A file with a level that has no covering path: grade -1, score -1.
    // (A level lists its cells: a file without them is refused.)
    std::string open3x3;
    for (int cell = 0; cell < 9; ++cell)
        open3x3 += std::string(cell ? "," : "") + R"({"row":)" + std::to_string(cell / 3) + R"(,"column":)" +
                   std::to_string(cell % 3) + R"(,"wall":[false,false,false,false]})";
    const fs::path file =
        Write("two.json", R"({"levels":[)"
                          R"({"width":3,"height":3,"possibleSolutions":0,"minCurvesCount":0,"cells":[)" +
                              open3x3 +
                              "]},"
                              R"({"width":3,"height":1,"possibleSolutions":0,"minCurvesCount":0,"cells":[)"
                              R"({"row":0,"column":0,"wall":[false,true,false,false]},)"
                              R"({"row":0,"column":1,"wall":[false,false,false,true]},)"
                              R"({"row":0,"column":2,"wall":[false,false,false,false]}]}]})");
    Outcome json = Solve(file.string() + " --json --grade");
    ASSERT_EQ(0, json.code) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(2u, doc.size());
    EXPECT_EQ(1, doc[0]["grade"]);  // open 3 x 3
    EXPECT_GT(doc[0]["score"].get<int>(), 1000);
    EXPECT_EQ(-1, doc[1]["grade"]);
    EXPECT_EQ(-1, doc[1]["score"]);
    // Without --grade neither column nor field appears.
    EXPECT_EQ(std::string::npos, Solve("--open 3x3 --json").out.find("grade"));
    EXPECT_EQ(std::string::npos, Solve("--open 3x3").out.find("grade"));
}

TEST_F(SolveCommand, LabelledColumnsAndJsonSayTheSame) {
    Outcome text = Solve("--open 3x3 --threads 2");
    ASSERT_EQ(0, text.code) << text.err;
    EXPECT_EQ(0u, text.out.find("width height directed possibleSolutions fewestTurns path fewestTurnsPaths seconds\n"
                                "3 3 40 20 4 0,0;1,0;2,0;2,1;1,1;0,1;0,2;1,2;2,2 24 "));

    Outcome json = Solve("--open 3x3 --json");
    ASSERT_EQ(0, json.code) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(1u, doc.size());
    const auto& b = doc[0];
    EXPECT_EQ(3, b["width"]);
    EXPECT_EQ(3, b["height"]);
    EXPECT_EQ(40, b["directed"]);
    EXPECT_EQ("40", b["directedText"]);
    EXPECT_EQ(20, b["possibleSolutions"]);
    EXPECT_EQ(4, b["fewestTurns"]);
    EXPECT_EQ(24, b["fewestTurnsPaths"]);
    EXPECT_EQ(9u, b["path"].size());
    EXPECT_EQ(nlohmann::json::parse("[0,0]"), b["path"][0]);
    EXPECT_EQ(nlohmann::json::parse("[2,2]"), b["path"][8]);
    EXPECT_TRUE(b["seconds"].is_number());
}

TEST_F(SolveCommand, EverySweepGivesTheSameFigures) {
    // Columns but the seconds.
    auto figures = [](const std::string& out) { return out.substr(0, out.rfind(' ')); };
    for (const char* board : {"--open 7x5", "--board 'o o o|o/. - . ./o o o o/. . . ./o|o o o'"}) {
        const Outcome automatic = Solve(std::string(board) + " -q");
        ASSERT_EQ(0, automatic.code) << automatic.err;
        for (const char* sweep : {" --sweep rows", " --sweep columns"}) {
            const Outcome r = Solve(std::string(board) + sweep + " -q");
            ASSERT_EQ(0, r.code) << board << sweep << ": " << r.err;
            EXPECT_EQ(figures(automatic.out), figures(r.out)) << board << sweep;
        }
    }
    const Outcome tooWide = Solve("--open 40x3 --sweep rows -q");
    EXPECT_EQ(1, tooWide.code);
    EXPECT_NE(std::string::npos, tooWide.err.find("frontier is wider than 31")) << tooWide.err;
}

TEST_F(SolveCommand, CountsPastSixtyFourBitsArePrintedWhole) {
    Outcome r = Solve("--open 6x40 --json");
    ASSERT_EQ(0, r.code) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ("436102264015951398879217928087372", doc[0]["directedText"]);
    EXPECT_NE(std::string::npos, r.out.find("\"directed\":436102264015951398879217928087372,"));
    EXPECT_EQ(2147483647, doc[0]["possibleSolutions"]);  // the level file's field, capped
    EXPECT_EQ("", r.err) << "no level file is written: nothing to warn of";
}

TEST_F(SolveCommand, ShippedLevelsCheckOutAndSeveralLevelsMakeOneArray) {
    Outcome r = Solve(std::string(DOTPATH_SOURCE_DIR) + "/data/4x4.json --check --json");
    ASSERT_EQ(0, r.code) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_GT(doc.size(), 10u);
    for (const auto& b : doc) EXPECT_EQ(4, b["width"]);
}

// Boards that cannot be solved within the limits are refused with one line saying why, and
// nothing on standard output.
TEST_F(SolveCommand, RefusesHopelessBoardsUpFront) {
    const fs::path wide = Write("wide.json", R"({"levels":[{"width":2147483647,"height":1,"possibleSolutions":0,)"
                                             R"("minCurvesCount":0,"cells":[],"solution":[]}]})");
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"--open 2x10000000", 2, "more than the memory limit"},
        {wide.string(), 1, "a 2147483647 x 1 board needs"},
        {"--open 32x32", 2, "at most 31 cells"},
        {"--open 4x4 --max-memory 12Q", 2, "--max-memory takes a size"},
        {"--open 4x4 --max-memory 0", 2, "--max-memory takes a size"},
        {"--open 4x4 --threads -1", 2, ""},
        {"--open 4x4 --sweep diagonal", 2, "--sweep"},
    };
    for (const Case& c : cases) {
        Outcome r = Solve(c.args);
        EXPECT_EQ(c.code, r.code) << c.args << ": " << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << c.args << ": " << r.err;
        EXPECT_EQ("", r.out) << c.args;
    }
}

// The default limit follows the smallest memory the run may have, and a run that meets a limit
// set from outside ends in a line of its own, never a bare bad_alloc.
TEST_F(SolveCommand, TheDefaultMemoryLimitHonoursProcessAndCgroupLimits) {
    constexpr uint64_t G = uint64_t(1) << 30;
    const struct {
        uint64_t physical, addressSpace;
        const char* cgroup;
        uint64_t limit;
    } cases[] = {
        {16 * G, 0, "", 8 * G},           {16 * G, 0, "max", 8 * G},          {16 * G, 4 * G, "max", 2 * G},
        {16 * G, 0, "1073741824", G / 2}, {16 * G, 6 * G, "2147483648\n", G}, {0, 0, "", solver::kDefaultMaxMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cgroup);
        if (sizeof(size_t) >= 8) {
            EXPECT_EQ(tools::DefaultMaxMemoryOf(c.physical, c.addressSpace, c.cgroup), c.limit);
        }
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
#endif
    Outcome r = Solve("--open 12x12", "ulimit -v 300000; ");
    EXPECT_EQ(1, r.code) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("std::bad_alloc")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("memory")) << r.err;
}

TEST_F(SolveCommand, TablesPastTheMemoryLimitEndTheRunWithAnError) {
    Outcome r = Solve("--open 11x11 --max-memory 2M --json");
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("error: level 1: the solver needs more than the memory limit of 2 MiB"))
        << r.err;
    EXPECT_TRUE(nlohmann::json::parse(r.out).empty());  // still a whole document
    Outcome fits = Solve("--open 5x5 --max-memory 64M");
    EXPECT_EQ(0, fits.code) << fits.err;
}

// A reader that goes away before the results are written: the run says so and fails.
TEST_F(SolveCommand, AWriteToAClosedPipeFails) {
    const fs::path fifo = dir_ / "fifo", err = dir_ / "err";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int out = open(fifo.c_str(), O_WRONLY);  // waits for the reader below
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || e < 0) _exit(99);
        // Let the reader close first: the write must find nobody at the other end.
        usleep(200 * 1000);
        dup2(out, 1);
        dup2(e, 2);
        execl(DOTPATH_SOLVE_EXE, DOTPATH_SOLVE_EXE, "--open", "6x6", static_cast<char*>(nullptr));
        _exit(98);
    }
    int in = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    close(in);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_NE(std::string::npos, Read(err).find("error: writing the results failed"));
}

TEST_F(SolveCommand, ReadsABoardGivenAsText) {
    // A 2 x 2 board with a wall between the top two dots has one covering path, walked both ways.
    Outcome r = Solve("--board 'o|o/o o'");
    ASSERT_EQ(0, r.code) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("\n2 2 2 1 2 "));
    Outcome bad = Solve("--board 'o|o/o'");
    EXPECT_EQ(2, bad.code);
    EXPECT_NE(std::string::npos, bad.err.find("--board: board text, line 2")) << bad.err;
    EXPECT_EQ(2, Solve("--board 'o o' --open 2x2").code);
}

}  // namespace
