#pragma once
// Scene changes: at once, or behind a white fade; back to a scene's previous scene; quitting;
// opening a web address. Every scene has one SceneLoader; others find it with Find().
#include <string>

#include "platform/core/engine.h"
#include "platform/graphics.h"

namespace app {

class PopupPanel;

class SceneLoader : public platform::Behaviour<SceneLoader> {
public:
    // The scene's loader, or null.
    static SceneLoader* Find();

    void LoadScene(const std::string& sceneName);
    // Writes "Loading scene async: <name>" and starts the scene change. While a change is under
    // way a second request is ignored with a warning line.
    void LoadSceneAsync(const std::string& sceneName);
    // The scene change: fade-in, then the asynchronous load.
    platform::Task ChangeScene(std::string sceneName);
    platform::Task FadeInLight();
    platform::Task FadeOffLight();
    void QuitGame();
    void LoadPreviousScene();
    void OpenUrl(const std::string& url);

    bool ChangeUnderWay() const { return changing_; }

    std::string previousScene;  // name or path; empty: none
    platform::Ref<PopupPanel> exitPanel;
    platform::Ref<platform::UIImage> lightImage;

private:
    void SetLight(float alpha);
    bool changing_ = false;
};

}  // namespace app
