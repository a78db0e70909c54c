// The shell end to end on the headless platform: first run through the tutorial to the home
// screen, world choice and progress, the continue button, and the analytics events of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "app/world_selection.h"
#include "flow_fixture.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/graphics.h"
#include "platform/localisation.h"
#include "play/maze_manager.h"
#include "scenes/scenes.h"

using namespace shell_test;
using app::Costanti;
using app::MyApplication;

namespace {

TEST_F(Flow, FirstRunPlaysTheTutorialWithItsTextsThenTheHomeScreenMarksItDone) {
    Start();
    ASSERT_EQ(SceneName(), Costanti::TUTORIAL_SCENE);
    const auto& texts = platform::Localisation::Current();
    size_t levels = App().World().Levels().size();
    ASSERT_GE(levels, 5u);
    for (size_t i = 0; i < levels; ++i) {
        ASSERT_TRUE(WaitForBoard());
        ASSERT_EQ(App().LevelIndex(), int(i));
        EXPECT_EQ(LabelText("TutorialText"), texts.Get("tutorial.level" + std::to_string(i + 1))) << "level " << i;
        EXPECT_FALSE(Store().HasKey(Costanti::FIRST_TIME_PLAY));
        DrawSolution();
    }
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));

    EXPECT_EQ(Store().GetInt(Costanti::FIRST_TIME_PLAY), 1);
    for (const char* key : {"3x4", "4x4", "5x5"}) {
        EXPECT_TRUE(Store().HasKey(key)) << key;
        EXPECT_EQ(Store().GetInt(key, -1), 0) << key;
    }
    EXPECT_FALSE(Store().HasKey("5x5-3"));
    EXPECT_EQ(Progress("3x4"), "1 / 3");
    EXPECT_EQ(Progress("4x4"), "1 / 2");
    EXPECT_EQ(Progress("5x5"), "1 / 4");
    // The tutorial is not a chosen world: nothing to continue.
    EXPECT_EQ(Find("PlayButton"), nullptr);
    // Smallest board first.
    std::vector<std::string> order;
    for (auto* w : host->Engine().FindObjectsOfType<app::WorldController>()) order.push_back(w->gameObject()->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"World_3x4", "World_4x4", "World_5x5"}));

    auto events = Events();
    EXPECT_EQ(EventsNamed(events, "game_start").size(), 1u);
    EXPECT_EQ(EventsNamed(events, "level_start").size(), levels);
    EXPECT_EQ(EventsNamed(events, "level_complete").size(), levels);
    EXPECT_EQ(EventsNamed(events, "level_start").front()["params"]["world"], "2x2");

    Quit();
    Start();
    EXPECT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
    EXPECT_EQ(Progress("5x5"), "1 / 4");
    EXPECT_EQ(EventsNamed(Events(), "game_start").size(), 2u);
    EXPECT_EQ(log.Count("Game Start Sent - Result: Ok"), 2);
}

TEST_F(Flow, LeavingTheTutorialWithTheBackKeyStillMarksItDone) {
    Start();
    ASSERT_EQ(SceneName(), Costanti::TUTORIAL_SCENE);
    ASSERT_TRUE(WaitForBoard());
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_TRUE(Store().HasKey(Costanti::FIRST_TIME_PLAY));
    // On the home screen the back key has nowhere to go: the exit panel, then closing it again.
    platform::GameObject* panel = Find("ExitPanel");
    ASSERT_NE(panel, nullptr);
    for (bool shown : {true, false, true}) {
        host->Platform().TapKey(platform::Key::Back);
        host->Step();
        EXPECT_EQ(panel->ActiveSelf(), shown);
    }
    EXPECT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
    Tap("StayButton");
    EXPECT_FALSE(panel->ActiveSelf());
    Quit();
    Start();
    EXPECT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
}

TEST_F(Flow, AWorldOpensAtItsStoredLevelAndStaysOnItsLastLevelOnceWon) {
    Start();
    host->Platform().TapKey(platform::Key::Back);  // skip the tutorial
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));

    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().LevelIndex(), 0);
    EXPECT_EQ(App().SaveKey(), "5x5");
    // Help twice on the first level, then win three levels.
    ASSERT_TRUE(WaitForBoard());
    Tap("HelpButton");
    Tap("HelpButton");
    for (int i = 0; i < 3; ++i) DrawSolution();
    EXPECT_EQ(Store().GetInt("5x5"), 3);

    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Progress("5x5"), "4 / 4");
    EXPECT_EQ(LabelText("Detail"), "5 \xc3\x97 5  \xc2\xb7  Level 4");  // the continue button
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().LevelIndex(), 3);

    DrawSolution();  // the last level: back home
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Store().GetInt("5x5"), 3);
    EXPECT_EQ(Progress("5x5"), "4 / 4");

    // The continue button reopens it too, behind the fade, without the scene loader's log line.
    int loads = log.Count("Loading scene async: 02_Game");
    Tap("PlayButton");
    auto* play = Find("PlayButton")->GetComponent<app::PlayButton>();
    EXPECT_FALSE(play->Enabled());
    EXPECT_EQ(play->image->sprite, play->tapped);
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(log.Count("Loading scene async: 02_Game"), loads);
    EXPECT_EQ(App().LevelIndex(), 3);
    EXPECT_EQ(App().SaveKey(), "5x5");

    // A board three wide and four high.
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_3x4");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();

    auto events = Events();
    auto worldsOf = [&](const char* name) {
        std::vector<std::string> out;
        for (auto& e : EventsNamed(events, name)) out.push_back(e["params"]["world"]);
        return out;
    };
    EXPECT_EQ(EventsNamed(events, "game_start").size(), 1u);
    EXPECT_EQ(EventsNamed(events, "game_start")[0]["params"], nlohmann::json::object());
    // The tutorial's first level, then 5x5 levels 1, 2, 3, 4; level 4 again (twice); 3x4 levels 1, 2.
    auto starts = worldsOf("level_start");
    ASSERT_GE(starts.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(starts.begin() + 1, starts.begin() + 5),
              (std::vector<std::string>{"5x5", "5x5", "5x5", "5x5"}));
    EXPECT_EQ(starts.back(), "3x4");
    EXPECT_EQ(worldsOf("level_complete"), (std::vector<std::string>{"5x5", "5x5", "5x5", "5x5", "3x4"}));
    EXPECT_EQ(worldsOf("asked"), (std::vector<std::string>{"5x5", "5x5"}));
    EXPECT_EQ(log.Count("Help Asked Sent - Result: Ok"), 2);
    EXPECT_EQ(log.Count("Level Complete Sent - Result: Ok"), 5);
    EXPECT_GE(log.Count("Level Start Sent - Result: Ok"), 8);
}

}  // namespace

namespace {

using platform::UIRect;

bool Overlap(const UIRect::Rect& a, const UIRect::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The home screen with ten worlds and the continue button, on a small and on a tall phone:
// nothing leaves the screen, no two controls or texts overlap, every button is finger-sized.
TEST_F(Flow, WorldsThatCannotBePlayedSayWhyAndATapKeepsThePlayerHome) {
    WriteText(data.Path() / "6x6.json", "not json");
    WriteText(data.Path() / "7x7.json", "{}");
    WriteText(data.Path() / "3x3.json", R"({"levels":[{"width":3,"height":3,"cells":[]}]})");  // no cells
    WriteWorld(data.Path(), "17x17.json", 17, 17, 1);
    WriteWorld(data.Path(), "2x100.json", 2, 100, 1);  // long and thin is as hard to touch
    Start();
    host->Platform().TapKey(platform::Key::Back);  // skip the tutorial
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    struct Case {
        const char* world;
        const char* card;
    };
    for (const Case& c : {Case{"6x6", "Unavailable: damaged file"}, Case{"7x7", "Unavailable: no levels"},
                          Case{"3x3", "Unavailable: broken board"}, Case{"17x17", "Unavailable: board too large"},
                          Case{"2x100", "Unavailable: board too large"}, Case{"4x4", "1 / 2"}}) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(Progress(c.world), c.card);
        if (std::string(c.card).starts_with("Unavailable")) {
            log.Clear();
            Tap(std::string("World_") + c.world);
            host->Step(90);
            EXPECT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
            EXPECT_EQ(log.Count("World not available: " + std::string(c.world) + ".json: " + (c.card + 13)), 1);
        }
    }
    // The game itself refuses the board, whoever asks for it.
    log.Clear();
    EXPECT_FALSE(App().LoadData("17x17.json"));
    EXPECT_TRUE(App().World().Levels().empty());
    ASSERT_EQ(log.Lines(platform::log::Level::Error).size(), 1u);
    EXPECT_EQ(log.Lines(platform::log::Level::Error)[0],
              "Level file not read: 17x17.json: level 1 is 17 x 17, larger than the game can show (at most 16 x 16)");
}

// A player started from a menu never sees the terminal: when progress cannot be kept, the home
// screen says so and why, in place of its subtitle.
TEST_F(Flow, HomeSaysWhenProgressCannotBeSaved) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* subtitle;
    };
    const Case cases[] = {
        {"a settings file that is a FIFO",
         [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo((p / "settings.txt").c_str(), 0644), 0); },
         "Progress not saved: file unreadable"},
        {"a settings file that is kept", [](const std::filesystem::path&) {}, "One line through every dot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        TempDir folder;
        c.make(folder.Path());
        host = std::make_unique<Host>(data.Str(), folder.Str());
        auto& s = host->Services();
        s.localisation->Load(*s.data, {"en"});
        scenes::RegisterGameScenes(host->Engine());
        ASSERT_TRUE(host->Engine().LoadSceneNow(Costanti::SPLASH_SCREEN_SCENE));
        host->Step(2);
        host->Platform().TapKey(platform::Key::Back);  // skip the tutorial
        ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
        ASSERT_NE(Find("Subtitle"), nullptr);
        EXPECT_EQ(Find("Subtitle")->GetComponent<platform::TextLabel>()->text, c.subtitle);
        host.reset();
    }
}

TEST_F(Flow, HomeCountsAChangedWorldFileAgainAndShowsAnyStoredProgress) {
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Progress("4x4"), "1 / 2");
    WriteWorld(data.Path(), "4x4.json", 4, 4, 5);
    Store().SetInt("5x5", 2147483647);  // whatever a damaged store holds
    Store().SetInt("3x4", -1);
    host->Engine().LoadScene(Costanti::MAIN_MENU_SCENE);
    host->Step(3);
    EXPECT_EQ(Progress("4x4"), "1 / 5");
    EXPECT_EQ(Progress("5x5"), "2147483648 / 4");
    EXPECT_EQ(Progress("3x4"), "0 / 3");
}

TEST_F(Flow, AFailedSceneChangeClearsTheLightAndTouchesWorkAgain) {
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    host->Step(90);  // the opening fade
    auto* loader = app::SceneLoader::Find();
    ASSERT_NE(loader, nullptr);
    loader->LoadSceneAsync("99_Missing");
    host->StepSeconds(2.5);  // fade in, the failed load, fade off
    EXPECT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
    EXPECT_EQ(log.Count("Scene not in the scene list: 99_Missing"), 1);
    EXPECT_FALSE(loader->lightImage->blocksTouches);
    EXPECT_FALSE(loader->ChangeUnderWay());
    Tap("World_4x4");
    EXPECT_TRUE(WaitForScene(Costanti::GAME_SCENE));
}

TEST_F(Flow, HomeScreenFitsSmallAndTallScreens) {
    for (const char* name : {"3x4.json", "4x4.json"}) std::filesystem::remove(data.Path() / name);
    for (int i = 0; i < 10; ++i) WriteWorld(data.Path(), std::to_string(i + 3) + "x5.json", i + 3, 5, 1);
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_10x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    ASSERT_NE(Find("PlayButton"), nullptr);

    for (auto [w, h] : {std::pair{720, 1280}, {1080, 2400}, {1080, 1920}}) {
        host->Services().screen.SetSize(w, h);
        float scale = host->Services().screen.UIScale();
        std::vector<std::pair<std::string, UIRect::Rect>> items;
        for (auto* b : host->Engine().FindObjectsOfType<platform::Button>()) {
            auto r = b->gameObject()->GetComponent<UIRect>()->ScreenRect();
            EXPECT_GE(std::min(r.w, r.h), 100 * scale) << b->gameObject()->Name();
            items.push_back({b->gameObject()->Name(), r});
        }
        for (const char* name : {"Title", "Subtitle", "Caption"})
            items.push_back({name, Find(name)->GetComponent<UIRect>()->ScreenRect()});
        // Worlds (each card plays on and opens its levels), continue and settings, endless and daily, texts.
        EXPECT_EQ(items.size(), 2 * 10u + 2 + 2 + 3);
        for (size_t i = 0; i < items.size(); ++i) {
            auto& [name, r] = items[i];
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f)
                << name << " leaves the " << w << "x" << h << " screen";
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(Overlap(r, items[j].second))
                    << name << " overlaps " << items[j].first << " on " << w << "x" << h;
        }
    }
}

// Landscape: the title and the modes stand beside a grid of cards that a finger hits (44 pt, 66
// pixels on the smallest screen, where the portrait layout's cards were 41 pixels high); portrait
// keeps its one column.
TEST_F(Flow, HomeScreenInLandscapeKeepsCardsFingerSized) {
    for (int i = 0; i < 5; ++i) WriteWorld(data.Path(), std::to_string(i + 6) + "x6.json", i + 6, 6, 1);
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_4x4");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));

    for (auto [w, h] : {std::pair{800, 480}, {1280, 720}, {720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        host->Services().screen.SetSize(w, h);
        host->Engine().LoadScene(Costanti::MAIN_MENU_SCENE);  // laid out for the screen it opens on
        host->Step(3);
        ASSERT_NE(Find("PlayButton"), nullptr);
        std::vector<std::pair<std::string, UIRect::Rect>> items;
        for (auto* b : host->Engine().FindObjectsOfType<platform::Button>()) {
            auto r = b->gameObject()->GetComponent<UIRect>()->ScreenRect();
            EXPECT_GE(std::min(r.w, r.h), 66.0f) << b->gameObject()->Name();
            items.push_back({b->gameObject()->Name(), r});
        }
        for (const char* name : {"Title", "Subtitle", "Caption"})
            items.push_back({name, Find(name)->GetComponent<UIRect>()->ScreenRect()});
        for (size_t i = 0; i < items.size(); ++i) {
            auto& [name, r] = items[i];
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f)
                << name << " leaves the screen";
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(Overlap(r, items[j].second)) << name << " overlaps " << items[j].first;
        }
        const UIRect::Rect title = Find("Title")->GetComponent<UIRect>()->ScreenRect();
        const UIRect::Rect card = Find("Card_4x4")->GetComponent<UIRect>()->ScreenRect();
        if (w > h)
            EXPECT_LT(title.x + title.w, card.x);  // beside the grid
        else
            EXPECT_LT(title.y + title.h, card.y);  // above it
    }
    // Turning the open screen lays it out again, without the white fade.
    ASSERT_EQ(Find("Side"), nullptr);
    host->Services().screen.SetSize(800, 480);
    host->Step(3);
    ASSERT_NE(Find("Side"), nullptr);
    EXPECT_EQ(app::SceneLoader::Find()->lightImage->color.a, 0.0f);
}

}  // namespace
