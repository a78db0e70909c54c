#pragma once
// The fixed names of scenes, level files and settings keys.

namespace app {

struct Costanti {
    static constexpr const char SPLASH_SCREEN_SCENE[] = "00_Splash";
    static constexpr const char MAIN_MENU_SCENE[] = "01_Home";
    static constexpr const char GAME_SCENE[] = "02_Game";
    static constexpr const char TUTORIAL_SCENE[] = "02a_Tutorial";
    static constexpr const char TUTORIAL_FILE_NAME[] = "Tutorial.json";
    static constexpr const char FIRST_TIME_PLAY[] = "FIRST_TIME_PLAY";
    static constexpr const char AUDIO_VOLUME_KEY[] = "AUDIO_VOLUME_KEY";
};

}  // namespace app
