// Progress a player can see and the settings screen, end to end on the headless platform: a
// world's levels, replays, complete worlds, and settings that outlive the run.
#include <gtest/gtest.h>

#include <cmath>

#include "../settings/temp_folder.h"
#include "app/game_settings.h"
#include "app/world_progress.h"
#include "flow_fixture.h"
#include "platform/audio.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/sprites.h"
#include "play/dot.h"
#include "play/player_input_manager.h"
#include "scenes/endless_scenes.h"
#include "scenes/ui_kit.h"

using namespace shell_test;
using app::Costanti;
using app::WorldProgress;
using State = WorldProgress::State;
namespace ui = scenes::ui;

namespace {

// Each text goes through Parse and the result through Format, so one row covers both directions.
// In the third row 1, 2 and 3 touch and become one range, and 8 already lies inside 7-9, which
// leaves {1, 3} and {7, 9}. Both ends of a range are included.
TEST(WorldProgressText, RangesReadBackAndDamagedTextReadsAsNothing) {
    struct Case {
        std::string text;
        // Empty text is a valid empty set and reads as true. Damaged text leaves the same empty
        // ranges but returns false, so only this flag tells the two apart.
        bool reads;
        WorldProgress::Ranges ranges;
        std::string written;  // the normal form
    };
    // The upper limit is the largest signed 32-bit value, where adding one to look for a touching
    // neighbour would overflow. A number beyond it, as in the last row, makes the whole text
    // unreadable instead of wrapping round.
    const std::vector<Case> cases = {
        {"", true, {}, ""},
        {"0-11,14", true, {{0, 11}, {14, 14}}, "0-11,14"},
        {"3,1,2,7-9,8", true, {{1, 3}, {7, 9}}, "1-3,7-9"},  // unsorted, touching and overlapping
        {"0-2147483647", true, {{0, 2147483647}}, "0-2147483647"},
        {"5-2", false, {}, ""},
        {"1,", false, {}, ""},
        {"-1", false, {}, ""},
        {"1 2", false, {}, ""},
        {"99999999999", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The result starts with a range that no case expects, so a Parse that left old content in
        // place, or added to it, would fail the comparison.
        WorldProgress::Ranges r{{42, 42}};
        EXPECT_EQ(WorldProgress::Parse(c.text, r), c.reads);
        EXPECT_EQ(r, c.ranges);
        EXPECT_EQ(WorldProgress::Format(r), c.written);
    }
}

// Two copies of the game on one settings file: each saves what it changed, over what the other
// saved, and progress only goes up.
TEST(TwoCopies, SavesMergeAndProgressOnlyGoesUp) {
    struct Case {
        const char* key;
        const char* first;   // what the first copy stores (and saves first)
        const char* second;  // what the second copy, started before that save, stores
        const char* kept;
    };
    const Case cases[] = {
        {"5x5", "7", "3", "7"},
        {"5x5", "2", "9", "9"},
        {"5x5_SOLVED", "0-6,9", "0-2,4,12", "0-6,9,12"},
        {"DAILY_BEST", "12", "4", "12"},
        {"DAILY_LAST_DAY", "20450", "20449", "20450"},
        {"ENDLESS_SOLVED_6x6_Hard", "30", "28", "30"},
        {"ENDLESS_HELPED_5x5_easy", "2", "9", "9"},
        {"THEME", "1", "2", "2"},  // a setting: the later save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        settings_test::TempFolder folder;
        const auto file = folder.Path() / "settings.txt";
        platform::SettingsStore plainA(file), plainB(file);
        platform::EncryptedSettings a(plainA), b(plainB);
        for (platform::EncryptedSettings* s : {&a, &b}) {
            s->Open("ABCDEFGHIJ0123456789", "saltsaltsalt12345678");
            s->SetMergeRule(&WorldProgress::MergeStored);
        }
        a.SetString(c.key, c.first);
        a.SetString("6x6", "4");  // another world, played only in the first copy
        ASSERT_TRUE(a.Save());
        b.SetString(c.key, c.second);
        ASSERT_TRUE(b.Save());
        EXPECT_EQ(b.GetString(c.key), c.kept);
        EXPECT_EQ(b.GetString("6x6"), "4");
        // An idle copy quitting puts nothing back.
        ASSERT_TRUE(a.Save());
        platform::SettingsStore again(file);
        platform::EncryptedSettings read(again);
        read.Open("ABCDEFGHIJ0123456789", "saltsaltsalt12345678");
        EXPECT_EQ(read.GetString(c.key), c.kept);
        EXPECT_EQ(read.GetString("6x6"), "4");
    }
}

TEST(WorldProgressText, ALongListOfRangesReadsInOnePassAndAnOversizedOneIsSetAside) {
    std::string text;
    for (int i = 0; i < 90000; ++i) text += (i ? "," : "") + std::to_string(2 * (90000 - i));
    WorldProgress::Ranges r;
    ASSERT_TRUE(WorldProgress::Parse(text, r));  // a sort per range took minutes here
    EXPECT_EQ(r.size(), 90000u);
    EXPECT_EQ(r.front(), (std::pair<int, int>{2, 2}));

    settings_test::TempFolder folder;
    platform::SettingsStore plain(folder.Path() / "settings.txt");
    platform::EncryptedSettings store(plain);
    store.Open("ABCDEFGHIJ0123456789", "saltsaltsalt12345678");
    store.SetInt("5x5", 3);
    store.SetString("5x5_SOLVED", text + "," + text + "," + text);
    platform::log::CaptureSink log;
    const WorldProgress p = WorldProgress::Read(store, "5x5", 10);
    EXPECT_EQ(p.SolvedCount(), 3);
    ASSERT_EQ(log.Lines(platform::log::Level::Warning).size(), 1u);
    EXPECT_TRUE(log.Lines(platform::log::Level::Warning)[0].starts_with("Solved levels set aside, too large"));
}

// Every theme keeps text and the board's pieces readable; the colour-blind-safe one also tells
// path, dots and walls apart by lightness and shape, not by hue alone.
double Luminance(platform::Color c) {
    // Undoes the sRGB curve of one channel in 0 to 1: a straight line near black, a power of 2.4
    // above it. The weighted sum of the linear channels then gives 0 for black and 1 for white.
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(platform::Color a, platform::Color b) {
    double la = Luminance(a), lb = Luminance(b);
    // The larger luminance goes on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Themes, TextAndBoardStayReadableAndTheColourBlindSafeOneDiffersBeyondHue) {
    namespace c = ui::colors;
    // ApplyTheme changes the values behind ui::colors, so every Contrast call reads the theme
    // applied last. The order of applying first and measuring afterwards has to stay.
    for (int theme = 0; theme < ui::kThemeCount; ++theme) {
        SCOPED_TRACE(theme);
        ui::ApplyTheme(theme);
        EXPECT_GE(Contrast(c::kText, c::kBackground), 7.0);
        EXPECT_GE(Contrast(c::kText, c::kPanel), 4.5);
        EXPECT_GE(Contrast(c::kAccentText, c::kAccent), 4.5);
        // Board pieces are shapes and not letters, so they need only 3 to 1 against the tile,
        // where text needs at least 4.5.
        for (platform::Color piece : {c::kWall, c::kPath, c::kDotSelected}) EXPECT_GE(Contrast(piece, c::kTile), 3.0);
        EXPECT_FALSE(ui::BackgroundPictures().empty());
    }
    ui::ApplyTheme(int(ui::Theme::ColourBlindSafe));
    // Contrast is built from luminance alone, so a ratio of 1.8 cannot be reached by a change of
    // hue at equal lightness.
    EXPECT_GE(Contrast(c::kWall, c::kPath), 1.8);
    EXPECT_GE(Contrast(c::kPath, c::kDot), 1.8);
    EXPECT_NE(ui::BoardLook().dot, ui::BoardLook().selected);
    EXPECT_GT(ui::BoardLook().wallScale, 1.0f);
    ui::ApplyTheme(99);  // out of range: the dark theme
    EXPECT_EQ(ui::CurrentTheme(), ui::Theme::Dark);
    EXPECT_EQ(c::kBackground, platform::Color::Rgb(0x141a2e));
}

// The helpers look their objects up again on each call and keep no pointer, so they can be used on
// both sides of a scene load and describe the scene open at that moment.
class Worlds : public Flow {
protected:
    // The theme is shared by the whole process and outlives a run of the app. Without this reset,
    // a test that picked another theme would pass its colours on to the next one.
    void TearDown() override {
        ui::ApplyTheme(0);
        Flow::TearDown();
    }
    // Starts the app and leaves its opening scene with the back key. It returns void because the
    // ASSERT macros leave the enclosing function with a plain return.
    void SkipTutorial() {
        Start();
        host->Platform().TapKey(platform::Key::Back);
        ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    }
    // Gives null when no level select is in the scene. States turns that into an empty list, so a
    // comparison fails with a readable message.
    app::LevelSelect* Levels() {
        auto all = host->Engine().FindObjectsOfType<app::LevelSelect>();
        return all.empty() ? nullptr : all.front();
    }
    // The list is in order of the zero-based level index, while the buttons are named from one:
    // entry 3 belongs to "Level_4".
    std::vector<State> States() {
        std::vector<State> out;
        if (app::LevelSelect* l = Levels())
            for (int i = 0; i < l->TotalLevels(); ++i) out.push_back(State(l->StateOf(i)));
        return out;
    }
    // An object that is absent and one that is hidden, by itself or through a parent, both give
    // false.
    bool Active(const std::string& name) {
        platform::GameObject* g = Find(name);
        return g && g->ActiveInHierarchy();
    }
    // The mark exists on the card in either state and only its own active flag changes. The card
    // of the named world must therefore be in the open scene.
    bool CompleteMark(const std::string& world) {
        return ui::FindChild(Find("Card_" + world), "CompleteMark")->ActiveSelf();
    }
    // The little board's dots of a world's card that are lit.
    int LitDots(const std::string& world) {
        int lit = 0;
        platform::GameObject* preview = ui::FindChild(Find("Card_" + world), "Preview");
        // A card without a preview counts as zero lit dots. Each comparison adds 0 or 1, and it
        // uses the selected colour of the theme in force at that moment.
        for (int i = 0; preview && i < preview->ChildCount(); ++i)
            lit += preview->Child(i)->GetComponent<platform::UIImage>()->color == ui::colors::kDotSelected;
        return lit;
    }
};

TEST_F(Worlds, LevelSelectOpensTheChosenLevelAndAReplayKeepsTheProgress) {
    SkipTutorial();
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    DrawSolution();
    // Two records are kept for a world: under its name the zero-based index of the level to play
    // next, and under "_SOLVED" the set of solved indices. After two solutions they hold 2 and
    // "0-1".
    EXPECT_EQ(Store().GetInt("5x5"), 2);
    EXPECT_EQ(Store().GetString("5x5_SOLVED"), "0-1");
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));

    Tap("Levels_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    // Indices 0 and 1 are solved, the stored index 2 is the current level, and index 3 lies beyond
    // it and is locked.
    EXPECT_EQ(States(), (std::vector<State>{State::Solved, State::Solved, State::Current, State::Locked}));
    EXPECT_NE(ui::FindChild(Find("Level_4"), "Lock"), nullptr);
    EXPECT_NE(ui::FindChild(Find("Level_1"), "Tick"), nullptr);
    EXPECT_EQ(LabelText("Solved"), "2 / 4 solved");
    // A locked level stays shut.
    Tap("Level_4");
    // Sixty steps give a scene change time to happen. Without them the check below could pass
    // merely because the tap had not been acted on yet.
    host->Step(60);
    EXPECT_EQ(SceneName(), Costanti::LEVEL_SELECT_SCENE);
    EXPECT_EQ(log.Count("Level locked: 4"), 1);

    // The first level again, then the second: the stored level stays the third.
    Tap("Level_1");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().LevelIndex(), 0);
    DrawSolution();
    // A replay moves on to the following level just as a first play does. Only the stored index is
    // held back, because 1 lies behind the 2 already reached.
    EXPECT_EQ(App().LevelIndex(), 1);
    EXPECT_EQ(Store().GetInt("5x5"), 2);
    DrawSolution();
    EXPECT_EQ(Store().GetInt("5x5"), 2);
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    // The card shows the current level counted from one, so index 2 reads as 3 of 4. The level
    // select counted solved levels instead and read 2 of 4 in the same state.
    EXPECT_EQ(Progress("5x5"), "3 / 4");
    // The back key leads from the levels back home.
    Tap("Levels_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    host->Platform().TapKey(platform::Key::Back);
    EXPECT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
}

TEST_F(Worlds, AStoreFromBeforeSolvedLevelsCountsTheLevelsBeforeItsIndex) {
    SkipTutorial();
    Store().SetInt("3x4", 2);  // as an earlier version left it: no solved levels of its own
    Store().DeleteKey("3x4_SOLVED");
    // The menu already open built its cards before the store was altered, so it has to be loaded
    // again to show the new values.
    host->Engine().LoadScene(Costanti::MAIN_MENU_SCENE);
    host->Step(3);
    EXPECT_EQ(LitDots("3x4"), 8);  // two thirds of twelve
    EXPECT_FALSE(CompleteMark("3x4"));
    Tap("Levels_3x4");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    EXPECT_EQ(States(), (std::vector<State>{State::Solved, State::Solved, State::Current}));
    // A damaged entry leaves what the index tells.
    Store().SetString("3x4_SOLVED", "garbage");
    // The damaged text yields no ranges, so the two levels come from the stored index 2 alone, as
    // indices 0 and 1.
    EXPECT_EQ(WorldProgress::Read(Store(), "3x4", 3).SolvedCount(), 2);
}

// A world rebuilt shorter than it was leaves a stored index past its end: nothing locks, the
// world counts as solved, and playing it opens its last level.
TEST_F(Worlds, AStoredIndexPastAShorterWorldsEndLocksNothing) {
    SkipTutorial();
    Store().SetInt("3x4", 38);
    Store().SetString("3x4_SOLVED", "0-37");
    host->Engine().LoadScene(Costanti::MAIN_MENU_SCENE);
    host->Step(3);
    EXPECT_EQ(LitDots("3x4"), 12);
    Tap("Levels_3x4");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    EXPECT_EQ(States(), (std::vector<State>{State::Solved, State::Solved, State::Solved}));
    EXPECT_EQ(LabelText("Solved"), "3 / 3 solved");
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_3x4");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().LevelIndex(), 2);
    DrawSolution();  // the last level: home again, the stored index kept
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Store().GetInt("3x4"), 38);
}

TEST_F(Worlds, ACompletedWorldCelebratesOnceAndShowsCompleteAfterARestart) {
    SkipTutorial();
    Tap("World_4x4");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    DrawSolution();  // the last level: home
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    // The index stops at the last level: it is 1 both before and after that level is solved. Only
    // the solved set, "0-1" for two levels, can tell that the world is complete.
    EXPECT_EQ(Store().GetString("4x4_SOLVED"), "0-1");
    EXPECT_EQ(Progress("4x4"), "2 / 2");
    // The card starts as it was and lights up as the celebration goes.
    EXPECT_FALSE(CompleteMark("4x4"));
    // A full 4x4 card has 16 lit dots. Fewer must be lit here, as the celebration still has to
    // raise the card to its final state.
    EXPECT_LT(LitDots("4x4"), 16);
    host->StepSeconds(1.5);  // behind the opening fade nothing shows
    EXPECT_TRUE(Active("CompleteToast"));
    // The escaped bytes are the UTF-8 form of the multiplication sign, so the expected text does
    // not depend on the encoding of the source file.
    EXPECT_EQ(LabelText("Text"), "4 \xc3\x97 4 complete!");
    host->StepSeconds(2.0);
    EXPECT_EQ(LitDots("4x4"), 16);
    EXPECT_TRUE(CompleteMark("4x4"));
    EXPECT_FALSE(CompleteMark("5x5"));

    // Ending the app and starting it again leaves only what was written to the store, so the marks
    // checked next cannot come from objects of the first run.
    Quit();
    Start();
    ASSERT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
    EXPECT_TRUE(CompleteMark("4x4"));
    EXPECT_EQ(LitDots("4x4"), 16);
    EXPECT_EQ(Find("CompleteToast"), nullptr);  // the celebration was that moment's
    EXPECT_EQ(Progress("4x4"), "2 / 2");
    // Replaying a complete world's level keeps it complete.
    Tap("Levels_4x4");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    EXPECT_EQ(States(), (std::vector<State>{State::Solved, State::Solved}));
    Tap("Level_1");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    EXPECT_EQ(Store().GetInt("4x4"), 1);
}

// The switches of the settings screen: each row's track shows the accent colour while on.
class Settings : public Worlds {
protected:
    // The accent is that of the current theme, so this also holds after a theme change. A row that
    // is not found reads as off.
    bool On(const std::string& row) {
        platform::GameObject* track = ui::FindChild(Find(row), "Track");
        return track && track->GetComponent<platform::UIImage>()->color == ui::colors::kAccent;
    }
    void OpenSettings() {
        Tap("SettingsButton");
        ASSERT_TRUE(WaitForScene(Costanti::SETTINGS_SCENE));
    }
    // No real volume is negative, so -1 makes a missing music object fail every check instead of
    // passing for muted music at 0.
    float MusicVolume() {
        platform::GameObject* music = Find("Music");
        return music ? music->GetComponent<platform::AudioSource>()->Volume() : -1;
    }
};

TEST_F(Settings, SurviveARestartAndTakeEffect) {
    SkipTutorial();
    OpenSettings();
    EXPECT_TRUE(On("SoundEffectsToggle"));
    EXPECT_TRUE(On("MusicToggle"));
    EXPECT_FALSE(On("UndoToggle"));
    EXPECT_EQ(ui::CurrentTheme(), ui::Theme::Dark);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.6f);

    Tap("MusicToggle");
    EXPECT_FALSE(On("MusicToggle"));
    EXPECT_FLOAT_EQ(MusicVolume(), 0.0f);  // at once
    Tap("UndoToggle");
    Tap("Theme_Light");
    host->Step(3);  // the screen is built again in its new colours
    EXPECT_EQ(ui::CurrentTheme(), ui::Theme::Light);
    EXPECT_TRUE(On("UndoToggle"));

    Quit();
    // Puts the shared theme back between the two runs. The light theme seen after Start can then
    // come only from the stored setting and not from colours left in memory.
    ui::ApplyTheme(0);
    Start();
    ASSERT_EQ(SceneName(), Costanti::MAIN_MENU_SCENE);
    EXPECT_EQ(ui::CurrentTheme(), ui::Theme::Light);
    EXPECT_EQ(ui::colors::kBackground, platform::Camera::Main()->background);
    EXPECT_EQ(Find("Background")->GetComponent<platform::UIImage>()->sprite, platform::sprites::kBgLight1);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.0f);
    OpenSettings();
    EXPECT_TRUE(On("SoundEffectsToggle"));
    EXPECT_FALSE(On("MusicToggle"));
    EXPECT_TRUE(On("UndoToggle"));
    platform::GameObject* light = Find("Theme_Light");
    EXPECT_EQ(light->GetComponent<platform::UIImage>()->color, ui::colors::kAccent);

    // On the board, moving back onto the previous dot now takes the last step off.
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_5x5");
    ASSERT_TRUE(WaitForBoard());
    platform::Vec3 origin = Board()->gameObject()->WorldPosition();
    // Dots lie one unit apart and rows run downwards, so y falls as the row grows: at(0, 2) is the
    // origin moved by two units to the right.
    auto at = [&](int r, int c) { return platform::Vec2{origin.x + float(c), origin.y - float(r)}; };
    host->Platform().FingerDown(0, at(0, 0));
    host->Step();
    // The finger goes from column 0 to 1, 2 and back to 1. The last move takes off the step to 2,
    // which leaves columns 0 and 1. A step after each move lets the game meet every position in
    // turn.
    for (int c : {1, 2, 1}) {
        host->Platform().FingerMove(0, at(0, c));
        host->Step();
    }
    const auto& input = *play::PlayerInputManager::Instance();
    // The path, its positions, the drawn line and the dots' own flags each hold a part of the same
    // state. Undo has to shorten all four together, so each is expected to report two.
    EXPECT_EQ(input.DrawnPath().Length(), 2);
    EXPECT_EQ(input.Positions().size(), 2u);
    EXPECT_EQ(Board()->line->PositionCount(), 2);
    int set = 0;
    for (auto* dot : Board()->Dots()) set += dot->IsSet();
    EXPECT_EQ(set, 2);
    host->Platform().FingerUp(0, at(0, 1));
    host->Step();
}

TEST_F(Settings, TheLastSoundSwitchedOffTurnsTheSoundToggleOffAndOneSwitchedOnComesBackAlone) {
    SkipTutorial();
    OpenSettings();
    using TYPE = app::AudioController::TYPE;
    struct Step {
        const char* row;
        bool effects, music;  // as shown afterwards
        int toggle;           // the sound toggle's stored value
    };
    // Each step builds on the one before, so the order matters. Effects go off and music keeps the
    // toggle at 1; music goes off and the toggle drops to 0; music returns alone and lifts it to
    // 1, with effects still off; then effects return too.
    for (const Step& s : {Step{"SoundEffectsToggle", false, true, 1}, Step{"MusicToggle", false, false, 0},
                          Step{"MusicToggle", false, true, 1}, Step{"SoundEffectsToggle", true, true, 1}}) {
        SCOPED_TRACE(s.row);
        Tap(s.row);
        EXPECT_EQ(On("SoundEffectsToggle"), s.effects);
        EXPECT_EQ(On("MusicToggle"), s.music);
        EXPECT_EQ(app::GameSettings::SoundOn(TYPE::SOUNDS), s.effects);
        EXPECT_EQ(Store().GetInt(Costanti::AUDIO_VOLUME_KEY, 1), s.toggle);  // absent until the toggle first comes up
    }
}

TEST_F(Settings, ResettingTheProgressAsksFirst) {
    SkipTutorial();
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    OpenSettings();
    // The pointer is taken once and used throughout, which holds because the settings scene stays
    // open until the back key near the end.
    platform::GameObject* panel = Find("ResetPanel");
    Tap("ResetProgressButton");
    EXPECT_TRUE(panel->ActiveSelf());
    host->Platform().TapKey(platform::Key::Back);  // closes the question, nothing else
    host->Step();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(SceneName(), Costanti::SETTINGS_SCENE);
    Tap("ResetProgressButton");
    Tap("CancelResetButton");
    EXPECT_EQ(Store().GetInt("5x5"), 1);

    Tap("ResetProgressButton");
    Tap("ConfirmResetButton");
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(Find("ResetNotice")->ActiveSelf());
    // HasKey is asked because GetInt could not tell a removed entry from a stored zero.
    EXPECT_FALSE(Store().HasKey("5x5"));
    EXPECT_FALSE(Store().HasKey("5x5_SOLVED"));
    // The reset is limited to the progress of the worlds, and this key must outlive it.
    EXPECT_TRUE(Store().HasKey(Costanti::FIRST_TIME_PLAY));
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Progress("5x5"), "1 / 4");
    EXPECT_EQ(Find("PlayButton"), nullptr);  // nothing to continue
}

TEST_F(Settings, TheTutorialReplaysFromItsFirstLevelAndKeepsNoProgress) {
    SkipTutorial();
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    OpenSettings();
    Tap("ReplayTutorialButton");
    ASSERT_TRUE(WaitForScene(Costanti::TUTORIAL_SCENE));
    EXPECT_EQ(App().LevelIndex(), 0);
    EXPECT_EQ(App().SaveKey(), "");
    EXPECT_EQ(LabelText("TutorialText"), platform::Localisation::Current().Get("tutorial.level1"));
    DrawSolution();
    EXPECT_EQ(App().LevelIndex(), 1);
    // The tutorial level just solved moved its own index to 1, but the 5x5 entries stay as its
    // single solution left them: next index 1, solved set "0".
    EXPECT_EQ(Store().GetInt("5x5"), 1);
    EXPECT_EQ(Store().GetString("5x5_SOLVED"), "0");
}

// The comparisons are strict, so buttons that only share an edge do not count as overlapping: with
// a from 0 to 10 and b from 10 to 20, b.x < a.x + a.w is 10 < 10 and fails.
bool Overlap(const platform::UIRect::Rect& a, const platform::UIRect::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The level select of a 100-level world, the settings screen and the endless chooser on a portrait phone, a landscape
// window and the smallest screen both ways: every button on screen, finger-sized, none over another.
TEST_F(Settings, LevelsAndSettingsFitPortraitLandscapeAndSmallScreens) {
    // The world file has to be in place before SkipTutorial starts the app. A hundred levels make
    // the level select crowded.
    WriteWorld(data.Path(), "6x6.json", 6, 6, 100);
    SkipTutorial();
    // Opening the level select through the card chooses the world. The loop below loads scenes by
    // name only and says nothing about which world to show.
    Tap("Levels_6x6");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    for (const char* scene : {Costanti::LEVEL_SELECT_SCENE, Costanti::SETTINGS_SCENE, scenes::kEndlessMenuScene})
        for (auto [w, h] : {std::pair{720, 1280}, {1280, 720}, {480, 800}, {800, 480}}) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(w) + "x" + std::to_string(h));
            host->Services().screen.SetSize(w, h);
            host->Engine().LoadScene(scene);  // laid out for the screen it opens on
            host->Step(3);
            const float scale = host->Services().screen.UIScale();
            std::vector<std::pair<std::string, platform::UIRect::Rect>> buttons;
            for (auto* b : host->Engine().FindObjectsOfType<platform::Button>()) {
                // Hidden buttons, such as those of the closed reset question, would otherwise be
                // reported as lying over the ones beneath them.
                if (!b->gameObject()->ActiveInHierarchy()) continue;
                auto r = b->gameObject()->GetComponent<platform::UIRect>()->ScreenRect();
                // This limit grows and shrinks with the UI scale, while the next one is in plain
                // pixels: at a scale of 0.5 the first asks for 50 and the second still for 60, so
                // both are needed.
                EXPECT_GE(std::min(r.w, r.h), 100 * scale) << b->gameObject()->Name();
                // Landscape enlarges what a finger hits, so that the smallest screens keep it too.
                EXPECT_GE(std::min(r.w, r.h), 60.0f) << b->gameObject()->Name();
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= float(w) + 0.5f && r.y + r.h <= float(h) + 0.5f)
                    << b->gameObject()->Name() << " leaves the screen";
                buttons.push_back({b->gameObject()->Name(), r});
            }
            // With no buttons the loops around this line would have nothing to check and would
            // pass, so a lower bound shows that the scene was really built.
            EXPECT_GE(buttons.size(), 8u);
            // Starting j after i compares each pair once and never a button with itself: 8 buttons
            // make 28 pairs.
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE(Overlap(buttons[i].second, buttons[j].second))
                        << buttons[i].first << " over " << buttons[j].first;
        }
}

}  // namespace

namespace {

// Continue, the world's card and a tap on the world name one level: the level the player is on,
// however the last one was left, and after a restart.
TEST_F(Worlds, ContinueNamesTheLevelThePlayerIsOnHoweverTheWinWasLeftAndAfterARestart) {
    SkipTutorial();
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    DrawSolution();
    // The second level won, and the back key at once, in the pause after the win.
    ASSERT_TRUE(WaitForBoard());
    const model::Level& level = App().World().Levels().at(size_t(App().LevelIndex()));
    platform::Vec3 origin = Board()->gameObject()->WorldPosition();
    const auto& path = *level.Solution();
    host->Platform().FingerDown(0, {origin.x + path.front().Column(), origin.y - path.front().Row()});
    host->Step();
    for (const model::Coordinates& c : path) {
        host->Platform().FingerMove(0, {origin.x + c.Column(), origin.y - c.Row()});
        host->Step();
    }
    ASSERT_FALSE(Board()->IsPlaying());
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    EXPECT_EQ(Progress("5x5"), "3 / 4");
    EXPECT_EQ(LabelText("Detail"), "5 \xc3\x97 5  \xc2\xb7  Level 3");
    Tap("PlayButton");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().LevelIndex(), 2);

    // A restart: the world is not read yet, and Continue is there all the same.
    Quit();
    Start();
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    ASSERT_NE(Find("PlayButton"), nullptr);
    EXPECT_EQ(LabelText("Detail"), "5 \xc3\x97 5  \xc2\xb7  Level 3");
    Tap("PlayButton");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    EXPECT_EQ(App().SaveKey(), "5x5");
    EXPECT_EQ(App().LevelIndex(), 2);
    EXPECT_EQ(Store().GetString(Costanti::LAST_WORLD_KEY), "5x5");
}

TEST_F(Worlds, ALockedLevelSaysWhichLevelOpensItWithTheRefusalSound) {
    SkipTutorial();
    Tap("Levels_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::LEVEL_SELECT_SCENE));
    const auto& played = host->Platform().Audio().played;
    const auto tones = std::count(played.begin(), played.end(), "refusal_tone");
    Tap("Level_3");
    EXPECT_EQ(SceneName(), Costanti::LEVEL_SELECT_SCENE);
    EXPECT_TRUE(Active("LockedNotice"));
    EXPECT_EQ(LabelText("Text"), "Solve level 1 first");
    EXPECT_EQ(std::count(played.begin(), played.end(), "refusal_tone"), tones + 1);
    host->StepSeconds(app::LevelSelect::kNoticeSeconds + 0.1);
    EXPECT_FALSE(Active("LockedNotice"));
}

}  // namespace
