#pragma once
// The parts every menu screen shares: the camera and the backdrop with its music, the scene's
// loader and back key, a top bar with a back button and a title, and the white fade that clears
// as the screen opens.
#include <string>
#include <vector>

#include "app/popup_panel.h"
#include "app/scene_loader.h"
#include "platform/audio.h"
#include "platform/core/scene.h"
#include "platform/graphics.h"

namespace scenes {

struct MenuScreen {
    platform::GameObject* canvas = nullptr;  // the UI root (layer 0)
    platform::GameObject* topBar = nullptr;
    app::SceneLoader* loader = nullptr;
    platform::Vec2 size;  // the screen in reference pixels: 720 wide or more, 1280 high or more
    // What a finger hits grows on a landscape screen, where the portrait reference screen fits
    // the height and reference pixels are small: 1 in portrait, more in landscape.
    float scale = 1;
    float barHeight = 0;  // the top bar's height, reference pixels
};

// The background music's loops, made once and shared by every screen that plays them.
const std::vector<platform::ClipPtr>& MusicLoops();
// The backdrop (one picture) and the background music under a menu screen.
void AddBackdropAndMusic(platform::Scene& scene, const std::string& picture);

// A menu screen whose back button and back key return to `previousScene`, titled `title`.
MenuScreen BuildMenuScreen(platform::Scene& scene, const std::string& previousScene, const std::string& title);
// The fade over everything; call last, so that it draws over what the screen adds.
void FinishMenuScreen(platform::Scene& scene, const MenuScreen& screen);

// A label's text from the string tables, with `english` where they have none.
platform::TextLabel* Localise(platform::TextLabel* label, const std::string& key, const std::string& english);

// The panel the back key shows where it has nowhere to go back to: quit, or stay. It grows by
// `landscapeScale` on a landscape screen, as the screen's other parts do; `stayName` is its stay
// button's object name.
app::PopupPanel* MakeExitPanel(platform::Scene& scene, platform::GameObject* canvas, app::SceneLoader* loader,
                               float landscapeScale, const std::string& stayName = "StayButton");

}  // namespace scenes
