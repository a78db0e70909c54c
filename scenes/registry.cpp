#include "app/game_settings.h"
#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace {

// Each screen is built in the theme stored now: a change on the settings screen shows on the
// next screen built. The tools keep the dark theme.
platform::SceneBuilder Themed(void (*build)(platform::Scene&), bool stored = true) {
    return [build, stored](platform::Scene& scene) {
        ui::ApplyTheme(stored ? app::GameSettings::Theme() : 0);
        build(scene);
    };
}

}  // namespace

void RegisterGameScenes(platform::Engine& engine) {
    engine.RegisterScene("00_Splash", Themed(BuildSplash));
    engine.RegisterScene("01_Home", Themed(BuildHome));
    engine.RegisterScene("02_Game", Themed(BuildGame));
    engine.RegisterScene("02a_Tutorial", Themed(BuildTutorial));
    engine.RegisterScene(kEndlessMenuScene, Themed(BuildEndlessMenu));
    engine.RegisterScene(kEndlessGameScene, Themed(BuildEndlessGame));
    engine.RegisterScene(kDailyScene, Themed(BuildDaily));
    engine.RegisterScene("05_Levels", Themed(BuildLevelSelect));
    engine.RegisterScene("06_Settings", Themed(BuildSettings));
}

void RegisterToolScenes(platform::Engine& engine) {
    engine.RegisterScene("10_Generator", Themed(BuildGenerator, false));
    engine.RegisterScene("11_LevelBuilder", Themed(BuildLevelBuilder, false));
}

}  // namespace scenes
