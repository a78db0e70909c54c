#pragma once
// Scene data: which objects and components each scene holds, with their settings.
#include "platform/core/engine.h"

namespace scenes {

// The game's scene list, in build order: "00_Splash", "01_Home", "02_Game", "02a_Tutorial",
// "05_Levels" (a world's levels), "06_Settings".
void RegisterGameScenes(platform::Engine& engine);
// The authoring tools' scenes: "10_Generator", "11_LevelBuilder".
void RegisterToolScenes(platform::Engine& engine);

void BuildSplash(platform::Scene& scene);
void BuildHome(platform::Scene& scene);
void BuildGame(platform::Scene& scene);
void BuildTutorial(platform::Scene& scene);
void BuildLevelSelect(platform::Scene& scene);
void BuildSettings(platform::Scene& scene);
void BuildGenerator(platform::Scene& scene);
void BuildLevelBuilder(platform::Scene& scene);

}  // namespace scenes
