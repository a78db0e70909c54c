// The four programs as a user meets them: --version, --help, a game without data, a log option
// aimed at a level file, and the game run from an installed layout.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/install/temp.h"

namespace {
namespace fs = std::filesystem;

using install_test::Read;
using install_test::Temp;

struct Outcome {
    int status;
    std::string out;  // stdout and stderr
};

Outcome RunIn(const fs::path& dir, const std::string& command) {
    const fs::path out = dir / "out.txt";
    const std::string cmd = "env -u DOTPATH_DATA_DIR " + command + " >" + out.string() + " 2>&1 </dev/null";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out)};
}

const struct Program {
    const char* name;
    const char* exe;
} kPrograms[] = {{"dotpath", DOTPATH_GAME_EXE},
                 {"dotpath-generate", DOTPATH_GENERATE_EXE},
                 {"dotpath-curate", DOTPATH_CURATE_EXE},
                 {"dotpath-solve", DOTPATH_SOLVE_EXE}};

TEST(Programs, SayTheirVersionAndUsageUnderTheirOwnName) {
    Temp t;
    for (const Program& p : kPrograms) {
        Outcome version = RunIn(t.path, std::string(p.exe) + " --version");
        EXPECT_EQ(version.status, 0) << p.name;
        EXPECT_EQ(version.out.rfind(std::string(p.name) + " 0.", 0), 0u) << version.out;
        EXPECT_NE(version.out.find("\nMIT licence"), std::string::npos) << version.out;

        Outcome help = RunIn(t.path, std::string(p.exe) + " --help");
        EXPECT_EQ(help.status, 0) << p.name;
        EXPECT_NE(help.out.find("Usage: " + std::string(p.name) + " "), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find(DOTPATH_BUILD_TREE), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Exit codes:"), std::string::npos) << p.name;
    }
}

TEST(Programs, GameWithoutPlayableDataSaysSoAndFails) {
    Temp t;
    fs::create_directories(t.path / "empty");
    fs::create_directories(t.path / "broken");
    std::ofstream(t.path / "broken" / "4x4.json") << "{not json";
    const std::string game = std::string(DOTPATH_GAME_EXE) + " --headless --seconds 1 --data-dir ";
    const struct {
        std::string dir, says;
    } cases[] = {{(t.path / "missing").string(), "is not a folder"},
                 {(t.path / "empty").string(), "No readable world"},
                 {(t.path / "broken").string(), "4x4.json: not valid JSON"}};
    for (const auto& c : cases) {
        Outcome r = RunIn(t.path, game + c.dir);
        EXPECT_EQ(r.status, 1) << c.dir;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

// A scene chosen on the command line still comes after start-up: the store is open when it reads
// the progress, so no line warns of an unopened store.
TEST(Programs, GameStartsAtAChosenSceneWithItsStoreOpen) {
    Temp t;
    const std::string game = std::string(DOTPATH_GAME_EXE) + " --headless --seconds 1 --verbose --pref-dir " +
                             (t.path / "prefs").string() + " --scene ";
    Outcome endless = RunIn(t.path, game + "03a_EndlessGame");
    EXPECT_EQ(endless.status, 0) << endless.out;
    EXPECT_EQ(endless.out.find("Password"), std::string::npos) << endless.out;
    EXPECT_NE(endless.out.find("Making endless boards"), std::string::npos) << endless.out;
    Outcome unknown = RunIn(t.path, game + "99_Nowhere");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.out.find("No such scene: 99_Nowhere"), std::string::npos) << unknown.out;
}

TEST(Programs, LogOptionNeverOverwritesALevelFile) {
    Temp t;
    fs::copy_file(fs::path(DOTPATH_DATA_OUT) / "4x4.json", t.path / "k.json");
    const std::string before = Read(t.path / "k.json");
    Outcome curate = RunIn(t.path, std::string(DOTPATH_CURATE_EXE) + " " + (t.path / "k.json").string() +
                                       " --keep 1 --log-file " + (t.path / "k.json").string());
    EXPECT_EQ(curate.status, 1) << curate.out;
    EXPECT_EQ(Read(t.path / "k.json"), before);

    Outcome generate = RunIn(t.path, std::string(DOTPATH_GENERATE_EXE) + " --data-dir " + t.path.string() +
                                         " --log-file " + (t.path / "k.json").string());
    EXPECT_EQ(generate.status, 1) << generate.out;
    EXPECT_EQ(Read(t.path / "k.json"), before);

    const fs::path prefs = t.path / "prefs";
    ASSERT_EQ(
        RunIn(t.path, std::string(DOTPATH_GAME_EXE) + " --headless --seconds 1 --pref-dir " + prefs.string()).status,
        0);
    const std::string settings = Read(prefs / "settings.txt");
    Outcome game = RunIn(t.path, std::string(DOTPATH_GAME_EXE) + " --headless --seconds 1 --pref-dir " +
                                     prefs.string() + " --log-file " + (prefs / "settings.txt").string());
    EXPECT_EQ(game.status, 1) << game.out;
    EXPECT_EQ(Read(prefs / "settings.txt"), settings);
}

// Every path a program writes goes through one guard before any work: never an input, a level
// file or the settings, never a FIFO or a folder; refused with exit 2, naming the option.
TEST(Programs, OutputsNeverLandOnInputsFifosOrFolders) {
    Temp t;
    fs::copy_file(fs::path(DOTPATH_DATA_OUT) / "4x4.json", t.path / "k.json");
    fs::copy_file(fs::path(DOTPATH_DATA_OUT) / "4x4.json", t.path / "other.json");
    const std::string before = Read(t.path / "k.json");
    ASSERT_EQ(::mkfifo((t.path / "fifo").c_str(), 0644), 0);
    fs::create_directories(t.path / "folder");
    fs::create_symlink(t.path / "k.json", t.path / "link.png");
    const std::string k = (t.path / "k.json").string();
    const std::string curate = std::string(DOTPATH_CURATE_EXE) + " " + k + " ";
    const std::string game = std::string(DOTPATH_GAME_EXE) + " --headless --seconds 1 --data-dir " + t.path.string() +
                             " --pref-dir " + (t.path / "prefs").string();
    const struct {
        std::string command, option;
    } cases[] = {
        {curate + "--sheet " + k, "--sheet"},
        {curate + "--plot " + (t.path / "." / "k.json").string(), "--plot"},
        {curate + "--sheet " + (t.path / "link.png").string(), "--sheet"},
        {curate + "--plot " + (t.path / "fifo").string(), "--plot"},
        {curate + "--keep 1 --out " + (t.path / "folder").string(), "--out"},
        {curate + "--keep 1 --out " + (t.path / "fifo").string(), "--out"},
        {curate + "--append " + (t.path / "other.json").string() + " --out " + (t.path / "other.json").string(),
         "--out"},
        {curate + "--keep 1 --out " + (t.path / "o.json").string() + " --sheet " + (t.path / "o.json").string(),
         "--sheet"},
        {game + " --screenshot " + k, "--screenshot"},
        {game + " --screenshot " + (t.path / "fifo").string(), "--screenshot"},
        {std::string(DOTPATH_GENERATE_EXE) + " --width 3 --height 3 --walls 1 --force --data-dir " + t.path.string(),
         "--data-dir"},
    };
    ASSERT_EQ(::mkfifo((t.path / "3x3-1.json").c_str(), 0644), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Outcome r = RunIn(t.path, c.command);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.option), std::string::npos) << r.out;
        EXPECT_EQ(Read(t.path / "k.json"), before);
        EXPECT_EQ(Read(t.path / "other.json"), before);
        EXPECT_TRUE(fs::is_directory(t.path / "folder"));
        EXPECT_EQ(fs::status(t.path / "fifo").type(), fs::file_type::fifo);
    }
}

// The browser build's server takes the loopback names a user types, and refuses others with a
// line, never a traceback.
TEST(Programs, WebServerTakesLoopbackNamesAndRefusesOthersWithAMessage) {
    Temp t;
    const struct {
        const char* host;
        const char* says;  // one of these, '|' apart
    } cases[] = {{"127.0.0.1", "serving"},
                 {"localhost", "serving"},
                 {"::1", "serving|cannot serve on ::1"},  // a machine without IPv6 says so
                 {"10.0.0.1", "loopback address only"},
                 {"example.org", "loopback address only"}};
    // All at once, each for three seconds at most: the ones that serve never end by themselves.
    std::string all;
    for (size_t i = 0; i < std::size(cases); ++i)
        all += std::string("timeout 3 python3 ") + DOTPATH_SERVE_PY + " " + t.path.string() + " " + cases[i].host +
               " 0 >" + (t.path / ("serve" + std::to_string(i))).string() + " 2>&1 & ";
    RunIn(t.path, "sh -c \"" + all + "wait\"");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.host);
        const std::string out = Read(t.path / ("serve" + std::to_string(i)));
        EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
        bool said = false;
        std::string says = c.says;
        for (size_t at = 0; at <= says.size();) {
            const size_t bar = std::min(says.find('|', at), says.size());
            said = said || out.find(says.substr(at, bar - at)) != std::string::npos;
            at = bar + 1;
        }
        EXPECT_TRUE(said) << out;
    }
}

// Laid out as a package installs it: the game in games/, its data in share/dotpath.
TEST(Programs, GameRunsFromAnInstalledLayout) {
    Temp t;
    fs::create_directories(t.path / "usr" / "games");
    fs::copy_file(DOTPATH_GAME_EXE, t.path / "usr" / "games" / "dotpath");
    fs::create_directories(t.path / "usr" / "share");
    fs::copy(DOTPATH_DATA_OUT, t.path / "usr" / "share" / "dotpath", fs::copy_options::recursive);
    Outcome r = RunIn(t.path, (t.path / "usr" / "games" / "dotpath").string() + " --headless --seconds 1 --verbose");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Data folder (installed): " + (t.path / "usr" / "share" / "dotpath").string()),
              std::string::npos)
        << r.out;
    // Only warnings and errors reach the terminal unless asked.
    Outcome quiet = RunIn(t.path, (t.path / "usr" / "games" / "dotpath").string() + " --headless --seconds 1");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("[INFO]"), std::string::npos) << quiet.out;
}

// Every option that --help lists is in the program's manual page, and so is every column that
// dotpath-solve prints: a new option cannot ship with a page that lags behind it.
TEST(Programs, ManualPagesNameEveryOptionAndColumnOfTheirHelp) {
    Temp t;
    const struct {
        const char* exe;
        const char* page;
    } pages[] = {{DOTPATH_GAME_EXE, "dotpath.6"},
                 {DOTPATH_GENERATE_EXE, "dotpath-generate.1"},
                 {DOTPATH_CURATE_EXE, "dotpath-curate.1"},
                 {DOTPATH_SOLVE_EXE, "dotpath-solve.1"}};
    // The page as a reader sees it: roff's escaped hyphens and font changes undone.
    auto plain = [](std::string text) {
        text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
        return std::regex_replace(text, std::regex(R"(\\-)"), "-");
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const std::string page = plain(Read(fs::path(DOTPATH_MAN_DIR) / p.page));
        ASSERT_FALSE(page.empty());
        const std::string help = RunIn(t.path, std::string(p.exe) + " --help").out;
        std::set<std::string> options;
        const std::regex option(R"((^|[\s,])(--?[a-zA-Z][a-zA-Z0-9-]*))");
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) {
            // The option column: the lines that start with an option, up to its description.
            const size_t start = line.find_first_not_of(' ');
            if (start == std::string::npos || line[start] != '-') continue;
            const std::string names = line.substr(start, line.find("  ", start) - start);
            for (auto it = std::sregex_iterator(names.begin(), names.end(), option); it != std::sregex_iterator(); ++it)
                options.insert((*it)[2]);
        }
        EXPECT_GT(options.size(), 2u) << help;
        for (const std::string& o : options) {
            const std::regex named("(^|[^a-zA-Z0-9-])" + o + "([^a-zA-Z0-9-]|$)");
            EXPECT_TRUE(std::regex_search(page, named)) << o << " is not in " << p.page;
        }
    }
    const std::string header = RunIn(t.path, std::string(DOTPATH_SOLVE_EXE) + " --open 2x2").out;
    const std::string columns = header.substr(0, header.find('\n'));
    const std::string page = plain(Read(fs::path(DOTPATH_MAN_DIR) / "dotpath-solve.1"));
    std::istringstream names(columns);
    int n = 0;
    for (std::string name; names >> name; ++n) EXPECT_NE(page.find(name), std::string::npos) << name;
    EXPECT_EQ(n, 8) << columns;
}

}  // namespace
