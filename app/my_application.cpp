#include "app/my_application.h"

#include <utility>

#include "app/board_limits.h"
#include "app/costanti.h"
#include "app/my_analytics_event_manager.h"
#include "app/scene_loader.h"
#include "app/world_progress.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/encrypted_settings.h"

namespace app {

platform::EncryptedSettings* MyApplication::Store() {
    return platform::Engine::Current().Service<platform::EncryptedSettings>();
}

bool MyApplication::LoadData(const std::string& fileName) {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    platform::DataFolder* data = engine ? engine->Service<platform::DataFolder>() : nullptr;
    model::LoadResult result =
        data ? model::DataLoader::LoadData(*data, fileName)
             : model::LoadResult{std::nullopt, fileName + ": no data folder installed, no world", {}};
    for (const std::string& warning : result.warnings) platform::log::Warning("Level file: " + warning);
    if (!result.world) {
        // The error names the file and the reason. An empty world makes the board send the player
        // home instead of showing levels of the world read before.
        platform::log::Error("Level file not read: " + result.error);
        world = model::World();
        return false;
    }
    if (std::string reason = UnplayableReason(*result.world); !reason.empty()) {
        platform::log::Error("Level file not read: " + fileName + ": " + reason);
        world = model::World();
        return false;
    }
    world = std::move(*result.world);
    return true;
}

bool MyApplication::IsTutorial() const {
    platform::EncryptedSettings* store = Store();
    return !store || !store->HasKey(Costanti::FIRST_TIME_PLAY);
}

void MyApplication::RecordWin() {
    platform::EncryptedSettings* store = Store();
    if (!store) return;
    const int total = int(world.Levels().size());
    bool changed = false;
    // The level joins its world's solved levels; the world whose last level this completes is
    // remembered for the home screen.
    if (!saveKey.empty() && levelIndex >= 0 && levelIndex < total) {
        const bool wasComplete = WorldProgress::Read(*store, saveKey, total).Complete();
        if (WorldProgress::MarkSolved(*store, saveKey, levelIndex)) {
            changed = true;
            if (!wasComplete && WorldProgress::Read(*store, saveKey, total).Complete()) completedWorld_ = saveKey;
        }
    }
    // From the moment of the win the next level is the one to come back to, so that leaving
    // during the pause that follows keeps it. A replayed level never takes the progress back.
    if (levelIndex + 1 < total) {
        // The tutorial has no save key: nothing reads its progress back, so nothing is stored.
        if (!saveKey.empty() && (!store->HasKey(saveKey) || store->GetInt(saveKey) < levelIndex + 1))
            store->SetInt(saveKey, levelIndex + 1);
        changed = true;
    }
    if (changed) store->Save();
}

void MyApplication::NextLevel() {
    ++levelIndex;
    // Its progress was stored at the win.
    if (levelIndex < int(world.Levels().size())) return;
    if (SceneLoader* loader = SceneLoader::Find()) {
        loader->LoadSceneAsync(Costanti::MAIN_MENU_SCENE);
    } else {
        platform::log::Warning(std::string("No scene loader in this scene, changing at once to: ") +
                               Costanti::MAIN_MENU_SCENE);
        platform::Engine::Current().LoadScene(Costanti::MAIN_MENU_SCENE);
    }
    --levelIndex;
}

std::string MyApplication::TakeCompletedWorld() { return std::exchange(completedWorld_, std::string()); }

void MyApplication::Start() {
    platform::Engine& engine = platform::Engine::Current();
    platform::EncryptedSettings* store = Store();
    if (store) {
        store->Open(password, salt);
        store->SetMergeRule(&WorldProgress::MergeStored);
    } else
        platform::log::Error("No encrypted settings store: progress will not be kept");

    if (MyAnalyticsEventManager::HasLiveInstance()) MyAnalyticsEventManager::Instance()->GameStart();

    if (!firstScene.empty()) {
        engine.LoadScene(firstScene);
        return;
    }
    if (store && store->HasKey(Costanti::FIRST_TIME_PLAY)) {
        engine.LoadScene(Costanti::MAIN_MENU_SCENE);
        return;
    }
    // First run: the tutorial world, from its first level. Without it the player still gets the
    // home screen.
    if (LoadData(Costanti::TUTORIAL_FILE_NAME))
        engine.LoadScene(Costanti::TUTORIAL_SCENE);
    else
        engine.LoadScene(Costanti::MAIN_MENU_SCENE);
}

}  // namespace app
