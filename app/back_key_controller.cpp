/*
 * Keeps back actions as a stack and, when the back key is released, runs the newest one or falls
 * back to the scene loader.
 */
#include "app/back_key_controller.h"

#include "app/scene_loader.h"
#include "platform/core/log.h"
#include "platform/input.h"

namespace app {

// Actions registered before Start runs are dropped here.
void BackKeyController::Start() { actions.clear(); }

void BackKeyController::Update() {
    auto* keys = platform::Engine::Current().Service<platform::Keyboard>();
    if (keys && keys->GetKeyUp(platform::Key::Back)) OnBackPress();
}

void BackKeyController::OnBackPress() {
    if (actions.empty()) {
        SceneLoader* loader = sceneLoader ? sceneLoader : SceneLoader::Find();
        if (loader)
            loader->LoadPreviousScene();
        else
            platform::log::Warning("Back key: no scene loader in this scene");
        return;
    }
    // A copy: the action usually removes itself from the list.
    BackAction action = actions.back();
    // Running an action does not take it off the list; it stays the newest until
    // RemoveEventIfExist is called for its owner.
    if (action.run) action.run();
    platform::log::Info("Used action: " + action.text);
}

void BackKeyController::AddBackEvent(BackAction action) {
    platform::log::Info("Added action: " + action.ownerText);
    actions.push_back(std::move(action));
}

void BackKeyController::RemoveEventIfExist(const BackAction& action) {
    // The last match wins, so an owner registered twice loses its newer entry first and keeps the
    // older.
    int found = -1;
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].owner == action.owner) found = int(i);
    if (found < 0) return;
    platform::log::Info("Action contained, removing");
    actions.erase(actions.begin() + found);
}

}  // namespace app
