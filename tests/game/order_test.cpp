// What one world's play writes and reports, line by line and event by event, in order: the
// board's notices reach the log, the analytics service and the bars in the order of play.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_fixture.h"

namespace gametest {
namespace {

std::vector<std::string> Events(const std::string& prefDir) {
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(prefDir) / platform::kAnalyticsFileName);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        auto e = nlohmann::json::parse(line);
        out.push_back(e["event"].get<std::string>() + " " + e["params"].value("world", ""));
    }
    return out;
}

TEST_F(GameTest, APlayedWorldLogsAndReportsInTheOrderOfPlay) {
    Play(WorldOf({OpenLevel(2, 1), OpenLevel(3, 1)}), 0, "2x1");
    host.StepSeconds(2.2);  // the level number has gone
    Drag({{0, 0}, {0, 1}});
    Maze().ShowHelp();
    host.StepSeconds(2.05);
    Lift();
    Drag({{0, 2}, {0, 1}, {0, 0}});  // a finger-down is also the first frame on its dot
    host.StepSeconds(2.05);
    host.StepSeconds(0.6);

    const std::vector<std::string> expected = {
        "Level Start Sent - Result: Ok",
        "Show request: isShowing = False",
        "Hide request: isShowing = True",
        "Started on: 0-0",
        "0-0",
        "0-1",
        "Level Complete Sent - Result: Ok",
        "You Win!",
        "Help Asked Sent - Result: Ok",
        "Level Start Sent - Result: Ok",
        "Show request: isShowing = False",
        "Hide request: isShowing = True",
        "Started on: 0-2",
        "0-2",
        "0-1",
        "0-0",
        "Level Complete Sent - Result: Ok",
        "You Win!",
        "Loading scene async: 01_Home",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(Events(Platform().PrefDir()),
              (std::vector<std::string>{"level_start 2x1", "level_complete 2x1", "asked 2x1", "level_start 3x1",
                                        "level_complete 3x1"}));
    EXPECT_EQ(SceneName(), "01_Home");
}

}  // namespace
}  // namespace gametest
