#pragma once
// The device's back key: runs the most recently registered back action (an open panel hides
// itself), or, when there is none, asks the scene loader for the previous scene.
#include <functional>
#include <string>
#include <vector>

#include "app/singleton_behaviour.h"

namespace app {

class SceneLoader;

struct BackAction {
    std::function<void()> run;
    const void* owner = nullptr;  // actions are matched by owner only
    std::string ownerText;        // the owner's text form, for the log
    std::string text;             // the action's text form, for the log
};

class BackKeyController : public platform::Behaviour<BackKeyController, SingletonBehaviour<BackKeyController>> {
public:
    void Start() override;
    void Update() override;

    void OnBackPress();
    void AddBackEvent(BackAction action);
    void RemoveEventIfExist(const BackAction& action);
    const std::vector<BackAction>& Actions() const { return actions; }

    platform::Ref<SceneLoader> sceneLoader;
    std::vector<BackAction> actions;
};

}  // namespace app
