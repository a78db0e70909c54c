#pragma once
// What the menu screens that follow the screen's shape share: the light's fade as a screen opens
// (skipped when a turn reopens it) and the reopening itself.
#include <string>

#include "app/scene_loader.h"
#include "platform/core/engine.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace turn_detail {
// Set while a turn opens a screen again: it opens without the white fade.
inline bool turned = false;
}  // namespace turn_detail

// Fades the white light off when the screen opens, so that the fade of the scene change ends
// softly instead of cutting from white to the screen.
class LightFadeOff : public platform::Behaviour<LightFadeOff> {
public:
    platform::Ref<app::SceneLoader> loader;
    void Start() override {
        bool& turned = turn_detail::turned;
        if (turned && loader && loader->lightImage) loader->lightImage->color = ui::colors::kWhite.WithAlpha(0);
        if (!turned && loader) StartTask(loader->FadeOffLight());
        turned = false;
    }
};

// The screen is laid out for the screen's shape when it opens; a screen turned between portrait
// and landscape opens it again, laid out anew.
class RebuildOnTurn : public platform::Behaviour<RebuildOnTurn> {
public:
    std::string sceneName;
    bool landscape = false;
    void LateUpdate() override {
        if (ui::IsLandscape() == landscape || reloading_) return;
        reloading_ = platform::Engine::Current().LoadScene(sceneName);
        turn_detail::turned = reloading_;
    }

private:
    bool reloading_ = false;
};

}  // namespace scenes
