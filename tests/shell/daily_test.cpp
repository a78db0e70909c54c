// The daily board's streak end to end: solved from the home screen's button, shown there, and
// still there after a restart; a day missed ends it.
#include <gtest/gtest.h>

#include "app/costanti.h"
#include "app/endless.h"
#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/graphics.h"
#include "platform/localisation.h"
#include "play/maze_manager.h"
#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"
#include "shell_fixture.h"

using namespace shell_test;

namespace {

class Daily : public ::testing::Test {
protected:
    TempDir data, prefs;
    std::unique_ptr<Host> host;
    platform::log::CaptureSink log;

    void SetUp() override {
        platform::log::SetQuiet(true);
        CopyStrings(data.Path());
        WriteWorld(data.Path(), "4x4.json", 4, 4, 2);
    }
    void TearDown() override {
        app::SetTodayForTesting(std::nullopt);
        platform::log::SetQuiet(false);
    }

    // A later run of the game (the tutorial played) on that day, up to its home screen.
    void Start(app::CivilDate today) {
        app::SetTodayForTesting(today);
        host = std::make_unique<Host>(data.Str(), prefs.Str());
        auto& s = host->Services();
        s.localisation->Load(*s.data, {"en"});
        s.secure->Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        s.secure->SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        scenes::RegisterGameScenes(host->Engine());
        ASSERT_TRUE(host->Engine().LoadSceneNow(app::Costanti::SPLASH_SCREEN_SCENE));
        ASSERT_TRUE(WaitForScene(app::Costanti::MAIN_MENU_SCENE));
    }
    void Quit() {
        host->Services().Shutdown();
        host.reset();
    }
    std::string SceneName() { return host->Engine().ActiveScene()->Name(); }
    bool WaitForScene(const std::string& name) {
        for (int i = 0; i < 300 && SceneName() != name; ++i) host->Step();
        host->Step(2);
        return SceneName() == name;
    }
    std::string DailyButtonText() {
        platform::GameObject* button = host->Engine().ActiveScene()->Find("DailyButton");
        if (!button) return "<no daily button>";
        for (int i = 0; i < button->ChildCount(); ++i)
            if (button->Child(i)->Name() == "Note") return button->Child(i)->GetComponent<platform::TextLabel>()->text;
        return "<no detail>";
    }
    // Taps the daily button, waits for the board and draws its solution, one dot per frame.
    void SolveToday() {
        ASSERT_TRUE(host->Platform().TapButton("DailyButton"));
        ASSERT_TRUE(WaitForScene(scenes::kDailyScene));
        play::MazeManager* board = nullptr;
        for (int i = 0; i < 5000 && !board; ++i) {
            host->Step();
            if (play::MazeManager::HasLiveInstance() && play::MazeManager::Instance()->IsPlaying())
                board = play::MazeManager::Instance();
        }
        ASSERT_TRUE(board) << "no daily board";
        host->Step(30);
        const platform::Vec3 origin = board->gameObject()->WorldPosition();
        const auto& path = *board->CurrentLevel()->Solution();
        for (size_t i = 0; i < path.size(); ++i) {
            platform::Vec2 p{origin.x + float(path[i].Column()), origin.y - float(path[i].Row())};
            if (i == 0)
                host->Platform().FingerDown(0, p);
            else
                host->Platform().FingerMove(0, p);
            host->Step();
        }
        ASSERT_FALSE(board->IsPlaying()) << "not won";
        ASSERT_TRUE(WaitForScene(app::Costanti::MAIN_MENU_SCENE));
    }
};

TEST_F(Daily, TheStreakIsShownOnTheHomeScreenAndSurvivesARestart) {
    Start({2026, 12, 21});  // a Monday: the week's smallest board
    EXPECT_EQ(DailyButtonText(), "a new board each day");
    SolveToday();
    EXPECT_EQ(DailyButtonText(), "solved today \xc2\xb7 streak 1");
    Quit();

    Start({2026, 12, 21});
    EXPECT_EQ(DailyButtonText(), "solved today \xc2\xb7 streak 1");
    SolveToday();  // again the same day: counted once
    EXPECT_EQ(DailyButtonText(), "solved today \xc2\xb7 streak 1");
    Quit();

    // The next day the streak is still alive, and solving it makes two.
    Start({2026, 12, 22});
    EXPECT_EQ(DailyButtonText(), "streak 1");
    SolveToday();
    EXPECT_EQ(DailyButtonText(), "solved today \xc2\xb7 streak 2");
    Quit();

    // A day missed: the streak is over, the best one kept.
    Start({2026, 12, 24});
    EXPECT_EQ(DailyButtonText(), "a new board each day");
    const app::DailyStreak s = app::ReadDailyStreak(*host->Services().secure, {2026, 12, 24});
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.best, 2);
}

}  // namespace
