// The log file: appended to, one timestamped line per message, never one of the program's files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/core/log.h"
#include "tests/install/temp.h"

namespace {
namespace fs = std::filesystem;
namespace log = platform::log;

// The log is closed before the folder that holds it goes.
struct Temp : install_test::Temp {
    // A derived destructor runs before its base's, which gives this order even when a failed
    // ASSERT leaves the test early.
    ~Temp() { log::CloseFile(); }
};
using install_test::Read;

TEST(LogFile, AppendsTimestampedLines) {
    Temp t;
    const fs::path file = t.path / "run.log";
    std::ofstream(file) << "earlier run\n";
    log::SetQuiet(true);
    ASSERT_EQ(log::OpenLogFile(file.string()), "");
    log::Info("Loading scene async: 01_Home");
    log::Warning("careful");
    // Closed before reading, so that both messages are in the file.
    log::CloseFile();
    log::SetQuiet(false);

    std::istringstream lines(Read(file));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "earlier run");
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d{4} )");
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_search(line, stamp, std::regex_constants::match_continuous)) << line;
    // The stamp takes 29 characters: 10 for the date, 1 for the T, 12 for the time with
    // milliseconds, 5 for the offset and 1 for the space.
    EXPECT_EQ(line.substr(29), "INFO Loading scene async: 01_Home");
    std::getline(lines, line);
    EXPECT_EQ(line.substr(29), "WARNING careful");
}

// Tries the plain path, a detour through `..`, a link, and a file that does not exist yet, so
// comparing the text of the paths would not be enough.
TEST(LogFile, RefusesTheProgramsOwnFilesHoweverTheyAreSpelled) {
    Temp t;
    const fs::path levels = t.path / "k.json";
    std::ofstream(levels) << "[1]";
    fs::create_directories(t.path / "sub");
    fs::create_symlink(levels, t.path / "link.json");
    const std::vector<std::string> own{levels.string(), (t.path / "out.json").string()};

    for (const fs::path& spelling :
         {levels, t.path / "sub" / ".." / "k.json", t.path / "link.json", t.path / "out.json"}) {
        const std::string problem = log::OpenLogFile(spelling.string(), own);
        EXPECT_NE(problem.find("is one of this program's own files"), std::string::npos) << spelling << ": " << problem;
    }
    EXPECT_EQ(Read(levels), "[1]");
    // The refusal must come before the file is opened, or an empty one would be left here.
    EXPECT_FALSE(fs::exists(t.path / "out.json"));

    // Relative to the current folder, like a command line.
    const fs::path here = fs::current_path();
    fs::current_path(t.path);
    EXPECT_NE(log::OpenLogFile("k.json", own), "");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(here);
}

TEST(LogFile, RefusesWhatIsNotARegularFile) {
    Temp t;
    const fs::path fifo = t.path / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing normally waits for a reader, so a plain open could hang here.
    EXPECT_NE(log::OpenLogFile(fifo.string()).find("not a regular file"), std::string::npos);
    EXPECT_NE(log::OpenLogFile(t.path.string()), "");
    EXPECT_NE(log::OpenLogFile((t.path / "no-folder" / "x.log").string()), "");
}

}  // namespace
