#include "app/scene_loader.h"

#include "app/popup_panel.h"
#include "platform/core/log.h"
#include "platform/screen.h"

namespace app {

using platform::Engine;

SceneLoader* SceneLoader::Find() { return Engine::Current().FindObjectOfType<SceneLoader>(); }

void SceneLoader::LoadScene(const std::string& sceneName) { Engine::Current().LoadScene(sceneName); }

void SceneLoader::LoadSceneAsync(const std::string& sceneName) {
    // Two changes in flight would race each other's fades and loads; the first one wins.
    if (changing_ || Engine::Current().SceneChangePending()) {
        platform::log::Warning("Scene change under way, ignoring: " + sceneName);
        return;
    }
    platform::log::Info("Loading scene async: " + sceneName);
    StartTask(ChangeScene(sceneName));
}

platform::Task SceneLoader::ChangeScene(std::string sceneName) {
    changing_ = true;
    co_await FadeInLight();
    auto op = Engine::Current().LoadSceneAsync(sceneName);
    if (!op) {
        // Not in the scene list (the engine wrote the error): stay, and clear the screen again.
        changing_ = false;
        co_await FadeOffLight();
        co_return;
    }
    co_await platform::AwaitLoad(op);
}

void SceneLoader::SetLight(float alpha) {
    if (lightImage) lightImage->color = platform::Color{1, 1, 1, alpha};
}

platform::Task SceneLoader::FadeInLight() {
    if (lightImage) lightImage->blocksTouches = true;
    float alpha = 0;
    do {
        alpha += 2 * platform::DeltaTime();
        SetLight(alpha);
        co_await platform::NextFrame();
    } while (alpha < 1);
    SetLight(1);
}

platform::Task SceneLoader::FadeOffLight() {
    float alpha = 1;
    do {
        alpha -= platform::UnscaledDeltaTime();
        SetLight(alpha);
        co_await platform::NextFrame();
    } while (alpha > 0);
    SetLight(0);
    // A light that is off must not keep the screen from its touches (a change that failed).
    if (lightImage) lightImage->blocksTouches = false;
}

void SceneLoader::QuitGame() { Engine::Current().RequestQuit(); }

void SceneLoader::LoadPreviousScene() {
    Engine& engine = Engine::Current();
    platform::Scene* open = engine.ActiveScene();
    int position = open ? engine.BuildIndexOf(open->Name()) : -1;
    if (!previousScene.empty() && position > 1) {
        LoadSceneAsync(previousScene);
        return;
    }
    if (exitPanel)
        exitPanel->Show();
    else
        platform::log::Warning("No exit panel in this scene");
}

void SceneLoader::OpenUrl(const std::string& url) {
    platform::System* system = Engine::Current().Service<platform::System>();
    if (!system || !system->OpenUrl(url)) platform::log::Warning("Could not open address: " + url);
}

}  // namespace app
