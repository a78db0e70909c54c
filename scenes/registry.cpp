#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"

namespace scenes {

void RegisterGameScenes(platform::Engine& engine) {
    engine.RegisterScene("00_Splash", BuildSplash);
    engine.RegisterScene("01_Home", BuildHome);
    engine.RegisterScene("02_Game", BuildGame);
    engine.RegisterScene("02a_Tutorial", BuildTutorial);
    engine.RegisterScene(kEndlessMenuScene, BuildEndlessMenu);
    engine.RegisterScene(kEndlessGameScene, BuildEndlessGame);
    engine.RegisterScene(kDailyScene, BuildDaily);
}

void RegisterToolScenes(platform::Engine& engine) {
    engine.RegisterScene("10_Generator", BuildGenerator);
    engine.RegisterScene("11_LevelBuilder", BuildLevelBuilder);
}

}  // namespace scenes
