#include "app/costanti.h"
#include "app/game_settings.h"
#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace {

using app::Costanti;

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
    engine.RegisterScene(Costanti::SPLASH_SCREEN_SCENE, Themed(BuildSplash));
    engine.RegisterScene(Costanti::MAIN_MENU_SCENE, Themed(BuildHome));
    engine.RegisterScene(Costanti::GAME_SCENE, Themed(BuildGame));
    engine.RegisterScene(Costanti::TUTORIAL_SCENE, Themed(BuildTutorial));
    engine.RegisterScene(Costanti::ENDLESS_MENU_SCENE, Themed(BuildEndlessMenu));
    engine.RegisterScene(Costanti::ENDLESS_GAME_SCENE, Themed(BuildEndlessGame));
    engine.RegisterScene(Costanti::DAILY_SCENE, Themed(BuildDaily));
    engine.RegisterScene(Costanti::LEVEL_SELECT_SCENE, Themed(BuildLevelSelect));
    engine.RegisterScene(Costanti::SETTINGS_SCENE, Themed(BuildSettings));
}

void RegisterToolScenes(platform::Engine& engine) {
    engine.RegisterScene(Costanti::GENERATOR_SCENE, Themed(BuildGenerator, false));
    engine.RegisterScene(Costanti::LEVEL_BUILDER_SCENE, Themed(BuildLevelBuilder, false));
}

}  // namespace scenes
