#pragma once
// The fixed names of scenes, level files and settings keys.

namespace app {

struct Costanti {
    static constexpr const char SPLASH_SCREEN_SCENE[] = "00_Splash";
    static constexpr const char MAIN_MENU_SCENE[] = "01_Home";
    static constexpr const char GAME_SCENE[] = "02_Game";
    static constexpr const char TUTORIAL_SCENE[] = "02a_Tutorial";
    static constexpr const char ENDLESS_MENU_SCENE[] = "03_Endless";
    static constexpr const char ENDLESS_GAME_SCENE[] = "03a_EndlessGame";
    static constexpr const char DAILY_SCENE[] = "04_Daily";
    static constexpr const char TUTORIAL_FILE_NAME[] = "Tutorial.json";
    static constexpr const char FIRST_TIME_PLAY[] = "FIRST_TIME_PLAY";
    static constexpr const char AUDIO_VOLUME_KEY[] = "AUDIO_VOLUME_KEY";
    static constexpr const char LEVEL_SELECT_SCENE[] = "05_Levels";
    static constexpr const char SETTINGS_SCENE[] = "06_Settings";
    // The authoring tools' scenes.
    static constexpr const char GENERATOR_SCENE[] = "10_Generator";
    static constexpr const char LEVEL_BUILDER_SCENE[] = "11_LevelBuilder";
    // Settings of the settings screen; absent means the default.
    static constexpr const char SOUND_EFFECTS_KEY[] = "SOUND_EFFECTS";    // 0 off, otherwise on
    static constexpr const char MUSIC_KEY[] = "MUSIC";                    // 0 off, otherwise on
    static constexpr const char THEME_KEY[] = "THEME";                    // 0 dark, 1 light, 2 colour-blind safe
    static constexpr const char DRAG_BACK_UNDO_KEY[] = "DRAG_BACK_UNDO";  // 1 on, otherwise off
    static constexpr const char KEEP_PATH_KEY[] = "KEEP_PATH";            // 1 on, otherwise off
    // The save key of the world last chosen for play ("5x5"): what the home screen continues.
    static constexpr const char LAST_WORLD_KEY[] = "LAST_WORLD";
};

}  // namespace app
