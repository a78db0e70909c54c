// Start-up, scene changes and the back key.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/back_key_controller.h"
#include "app/popup_panel.h"
#include "app/world_selection.h"
#include "game_fixture.h"
#include "platform/data_folder.h"
#include "platform/sprites.h"
#include "scenes/ui_kit.h"

namespace gametest {
namespace {

namespace ui = scenes::ui;

// A data folder that counts the files read through it.
class CountingFolder : public platform::DataFolder {
public:
    using DataFolder::DataFolder;
    // Notes the name before reading, so a file that is missing or cannot be parsed counts as a
    // read too. The result is the base class's own.
    model::FileText ReadFile(const std::string& name) override {
        reads.push_back(name);
        return DataFolder::ReadFile(name);
    }
    std::vector<std::string> reads;
};

// Call UseData before Boot, since the start scene already reads from the data folder. The engine
// is given a plain pointer while `source` keeps ownership, so whoever replaces the folder must
// register the new one at once, as UseData does.
struct StartUpTest : GameTest {
    std::unique_ptr<CountingFolder> source;
    std::filesystem::path dataDir;

    // The data folder: the shipped one, or a temporary one holding Tutorial.json with `text`.
    void UseData(const std::string* tutorialText) {
        std::string folder = Platform().Services().data->Path();
        if (tutorialText) {
            dataDir = std::filesystem::path(Platform().PrefDir()) / "data";
            std::filesystem::create_directories(dataDir);
            // The unnamed stream is closed at the end of this statement, so the text is on disk
            // before anything reads it.
            std::ofstream(dataDir / "Tutorial.json") << *tutorialText;
            folder = dataDir.string();
        }
        source = std::make_unique<CountingFolder>(folder);
        host.Engine().SetService<platform::DataFolder>(source.get());
    }
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    void Boot() {
        ASSERT_TRUE(host.Load(app::Costanti::SPLASH_SCREEN_SCENE));
        host.Step(2);
    }
};

TEST_F(StartUpTest, FirstRunOpensTheTutorialWithItsWorld) {
    UseData(nullptr);
    Boot();
    EXPECT_EQ(SceneName(), "02a_Tutorial");
    // Comparing the whole list also proves that the tutorial file is read just once and no world
    // file is touched.
    EXPECT_EQ(source->reads, std::vector<std::string>{"Tutorial.json"});
    EXPECT_TRUE(App().IsTutorial());
    EXPECT_EQ(App().LevelIndex(), 0);
    EXPECT_EQ(App().World().Levels().size(), 8u);
    // The tutorial runs without a save key, unlike a world started with one such as \"2x2\".
    EXPECT_TRUE(App().SaveKey().empty());
    EXPECT_EQ(log.Count("Game Start Sent - Result: Ok"), 1);
    EXPECT_TRUE(Maze().IsPlaying());
    EXPECT_EQ(Maze().Dots().size(), 4u);
    // The application object outlives the start scene.
    EXPECT_EQ(App().gameObject()->GetScene(), Engine().PersistentScene());
}

TEST_F(StartUpTest, LaterRunsOpenTheHomeScreenReadingOnlyTheWorldFilesOnce) {
    UseData(nullptr);
    // Counts remembered from an earlier test in the same process would spare some reads and make
    // the list below too short.
    app::ForgetWorldCounts();
    Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    Store().SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
    Boot();
    EXPECT_EQ(SceneName(), "01_Home");
    // No tutorial: only the home screen's count of each world's levels.
    std::vector<std::string> worlds;
    for (const app::WorldFile& world : app::ListWorlds(*Platform().Services().data)) worlds.push_back(world.fileName);
    EXPECT_FALSE(worlds.empty());
    std::sort(worlds.begin(), worlds.end());
    std::vector<std::string> reads = source->reads;
    // Both lists are sorted because the order of reading does not matter here. They stay vectors
    // rather than sets, so a file read twice would still show up as a difference.
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ(reads, worlds);
    EXPECT_TRUE(App().World().Levels().empty());
    EXPECT_FALSE(App().IsTutorial());
    // Coming home again reads no file that has not changed.
    ASSERT_TRUE(host.Load(app::Costanti::MAIN_MENU_SCENE));
    host.Step(2);
    // The total is the same as after the first visit, so the second one added no read.
    EXPECT_EQ(source->reads.size(), worlds.size());
}

// Runs the start three times with a different bad file. Each round must end on the home screen
// with exactly one error in the log and an empty world.
TEST_F(StartUpTest, AnUnreadableTutorialFileSendsThePlayerHome) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* reason;
    };
    // Only the missing file has its full reason spelled out. For the other two the file name is
    // enough, which leaves the parser free in its wording.
    for (const Case& c : {Case{"missing", nullptr, "Tutorial.json: file not found"}, Case{"empty", "", "Tutorial.json"},
                          Case{"malformed", "{\"levels\":[{\"width\":", "Tutorial.json"}}) {
        SCOPED_TRACE(c.name);
        std::string text = c.text ? c.text : "";
        UseData(&text);
        // UseData takes a null text to mean the shipped folder, so the missing case passes an
        // empty text to get the temporary folder and then removes the file.
        if (!c.text) std::filesystem::remove(dataDir / "Tutorial.json");
        log.Clear();
        // The home screen of the round before marked the first run as done.
        if (Store().IsOpen()) Store().DeleteKey(app::Costanti::FIRST_TIME_PLAY);
        Boot();
        EXPECT_EQ(SceneName(), "01_Home");
        auto errors = log.Lines(platform::log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        // A search that may only match at position 0 is a test for a prefix, so further detail may
        // follow the reason.
        EXPECT_EQ(errors[0].rfind(std::string("Level file not read: ") + c.reason, 0), 0u) << errors[0];
        EXPECT_TRUE(App().World().Levels().empty());
        // Next round starts from a fresh application object.
        Engine().DestroyImmediate(App().gameObject());
    }
}

// Follows the list of back actions: each Show adds one and each Hide takes one away. Show, Show,
// Hide, Show gives 1, 2, 1, 2 actions, and the two presses of the back key bring that to 1 and
// then 0. Only a press that finds the list empty leaves the scene.
TEST_F(GameTest, BackKeyClosesPanelsFirstThenGoesBackBehindTheFade) {
    Play(WorldOf({OpenLevel(3, 3)}));
    auto* loader = app::SceneLoader::Find();
    app::PopupPanel* exit = loader->exitPanel;
    ASSERT_NE(exit, nullptr);

    // A panel shown twice and hidden once keeps one back action.
    exit->Show();
    exit->Show();
    exit->Hide();
    EXPECT_EQ(app::BackKeyController::Instance()->Actions().size(), 1u);
    exit->Show();
    EXPECT_TRUE(exit->Self()->ActiveSelf());
    Platform().TapKey(platform::Key::Back);
    host.Step();
    EXPECT_FALSE(exit->Self()->ActiveSelf());
    // One removal comes from the direct Hide above, the other from the Hide that the back key
    // called.
    EXPECT_EQ(log.Count("Action contained, removing"), 2);
    EXPECT_TRUE(log.Contains("Used action: ExitPanel (PopupPanel).Hide"));
    EXPECT_TRUE(log.Contains("Added action: ExitPanel (PopupPanel)"));
    Platform().TapKey(platform::Key::Back);
    host.Step();
    // The panel was already hidden, so this press only used up the action left over from the extra
    // Show. That is why no scene change has been asked for yet.
    EXPECT_FALSE(exit->Self()->ActiveSelf());
    EXPECT_TRUE(app::BackKeyController::Instance()->Actions().empty());
    EXPECT_FALSE(log.Contains("Loading scene async: 01_Home"));

    // No panel: the previous scene, behind the fade; touches during the fade count as over the UI.
    Platform().TapKey(platform::Key::Back);
    host.Step();
    EXPECT_TRUE(log.Contains("Loading scene async: 01_Home"));
    EXPECT_TRUE(loader->lightImage->blocksTouches);
    // A quarter of a second lands in the middle of the fade, where the image is neither clear nor
    // fully opaque.
    host.StepSeconds(0.25);
    float alpha = loader->lightImage->color.a;
    EXPECT_GT(alpha, 0.3f);
    EXPECT_LT(alpha, 1.0f);
    // A second request meanwhile is ignored.
    loader->LoadSceneAsync(app::Costanti::GAME_SCENE);
    EXPECT_TRUE(log.Contains("Scene change under way, ignoring: 02_Game"));
    // Together with the wait above this makes 0.6 seconds, enough for the change to finish, and it
    // ends in the first scene asked for.
    host.StepSeconds(0.35);
    EXPECT_EQ(SceneName(), "01_Home");
}

TEST_F(GameTest, WithoutAPreviousSceneTheBackKeyTogglesTheExitPanel) {
    Play(WorldOf({OpenLevel(3, 3)}));
    auto* loader = app::SceneLoader::Find();
    // With no scene to go back to, the key falls through to the exit panel. The first press shows
    // it, the second uses its back action to hide it, and the third shows it again.
    loader->previousScene.clear();
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i) {
        Platform().TapKey(platform::Key::Back);
        host.Step();
        shown.push_back(loader->exitPanel->Self()->ActiveSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(SceneName(), "02_Game");
}

// Starts at level index 1 with 1 stored under the world's key, so the win must raise the stored
// value to 2.
TEST_F(GameTest, AWinIsStoredAtOnceSoLeavingDuringThePauseKeepsIt) {
    Play(WorldOf({OpenLevel(2, 2), OpenLevel(2, 2), OpenLevel(2, 2)}), 1, "2x2");
    Store().SetInt("2x2", 1);
    Drag(Serpentine(2, 2));
    EXPECT_TRUE(log.Contains("You Win!"));
    // Flushed to the file before the pause.
    EXPECT_EQ(StoredInt(Platform().PrefDir(), "2x2"), 2);
    Platform().TapKey(platform::Key::Back);
    // Longer than the two seconds of the win pause. The level index still being 1 shows that the
    // pause did not go on to the next level after the scene was left.
    host.StepSeconds(2.5);
    EXPECT_EQ(SceneName(), "01_Home");
    EXPECT_EQ(Store().GetInt("2x2"), 2);
    EXPECT_EQ(App().LevelIndex(), 1);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameTest, TheExitPanelClosesOnATapOutsideItOnly) {
    Play(WorldOf({OpenLevel(3, 3)}));
    app::PopupPanel* exit = app::SceneLoader::Find()->exitPanel;
    // Down and up get a frame each, so the panel sees where the touch began as well as where it
    // ended.
    auto tap = [&](platform::Vec2 screen) {
        Platform().FingerDownScreen(4, screen);
        host.Step();
        Platform().FingerUpScreen(4, screen);
        host.Step();
    };
    const auto card = exit->content->ScreenRect();
    exit->Show();
    host.Step();
    tap({card.x + card.w / 2, card.y + 10});  // on the card, off its buttons
    EXPECT_TRUE(exit->Self()->ActiveSelf());
    tap({card.x + card.w / 2, card.y + card.h + 40});  // below it, over the board
    EXPECT_FALSE(exit->Self()->ActiveSelf());
    EXPECT_TRUE(app::BackKeyController::Instance()->Actions().empty());
    // The closing tap lies over the board, yet it must not start a path there.
    EXPECT_TRUE(Path().empty());
    // A touch that began on the card and slid off it is no tap outside.
    exit->Show();
    host.Step();
    Platform().FingerDownScreen(4, {card.x + card.w / 2, card.y + 10});
    host.Step();
    Platform().FingerUpScreen(4, {card.x + card.w / 2, card.y + card.h + 40});
    host.Step();
    // Both ends of the touch count: this one ended at the same point as the tap that closed the
    // panel, but began on the card.
    EXPECT_TRUE(exit->Self()->ActiveSelf());
}

TEST_F(GameTest, TheHandleIsThereOnlyWhileTheBarsAreHiddenAndBringsThemBack) {
    Play(WorldOf({OpenLevel(3, 3)}));
    host.StepSeconds(0.3);
    auto* bars = app::MenuActionButton::Instance();
    ASSERT_TRUE(bars->IsShowing());
    // A tap on a button that is not there reports false, which is how the handle's absence is
    // checked.
    EXPECT_FALSE(Platform().TapButton("MenuHandle"));
    bars->Hide();
    // Gives the bars time to slide out before the handle is looked for.
    host.StepSeconds(0.3);
    EXPECT_EQ(ui::ButtonIcon(Find("MenuHandle")->GetComponent<platform::Button>())->sprite,
              platform::sprites::kIconShowControls);
    ASSERT_TRUE(Platform().TapButton("MenuHandle"));
    host.Step();
    EXPECT_TRUE(bars->IsShowing());
    EXPECT_FALSE(Find("MenuHandle")->ActiveSelf());
}

TEST_F(GameTest, TheBoardScenesControlsAreWired) {
    Play(WorldOf({OpenLevel(3, 3)}));
    host.StepSeconds(0.3);  // the bars have slid in
    ASSERT_TRUE(Platform().TapButton("SoundButton"));
    host.Step();
    // The tap has to reach the stored setting, not just the button.
    EXPECT_EQ(Store().GetInt(app::Costanti::AUDIO_VOLUME_KEY), 0);

    auto* loader = app::SceneLoader::Find();
    loader->exitPanel->Show();
    host.Step();
    ASSERT_TRUE(Platform().TapButton("CancelButton"));
    host.Step();
    EXPECT_FALSE(loader->exitPanel->Self()->ActiveSelf());
    loader->exitPanel->Show();
    host.Step();
    ASSERT_TRUE(Platform().TapButton("QuitButton"));
    host.Step();
    EXPECT_TRUE(Engine().QuitRequested());

    loader->OpenUrl("https://example.org/dotpath");
    loader->OpenUrl("file:///etc/passwd");
    // The list holds the web address alone: the file address is turned down and only leaves a line
    // in the log.
    EXPECT_EQ(Platform().System().opened, std::vector<std::string>{"https://example.org/dotpath"});
    EXPECT_TRUE(log.Contains("Could not open address: file:///etc/passwd"));

    // The panel is put away first so that it does not lie over the button tapped next.
    loader->exitPanel->Hide();
    ASSERT_TRUE(Platform().TapButton("BackButton"));
    host.Step();
    EXPECT_TRUE(log.Contains("Loading scene async: 01_Home"));
}

}  // namespace
}  // namespace gametest
