#pragma once
// Endless and daily play's scenes, and their two buttons on the home screen.
#include "app/costanti.h"
#include "platform/core/scene.h"

namespace scenes {

inline constexpr const auto& kEndlessMenuScene = app::Costanti::ENDLESS_MENU_SCENE;
inline constexpr const auto& kEndlessGameScene = app::Costanti::ENDLESS_GAME_SCENE;
inline constexpr const auto& kDailyScene = app::Costanti::DAILY_SCENE;

void BuildEndlessMenu(platform::Scene& scene);
void BuildEndlessGame(platform::Scene& scene);
void BuildDaily(platform::Scene& scene);

// Reference pixels the row of the two buttons takes, its gap above included.
inline constexpr float kModeButtonsHeight = 140;
// "Endless" and "Daily" side by side, `top` reference pixels below the top of `column`, the two
// `width` wide.
void MakeModeButtons(platform::Scene& scene, platform::GameObject* column, float top, float width = 656);

}  // namespace scenes
