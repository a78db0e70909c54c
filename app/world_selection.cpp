#include "app/world_selection.h"

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/localisation.h"

namespace app {

// WorldController -------------------------------------------------------------------------------

void WorldController::Start() {
    key = std::to_string(width) + "x" + std::to_string(height);
    // Written without a save: the next flush (a won level, the quit) takes them along.
    if (platform::EncryptedSettings* store = MyApplication::Store()) {
        if (!store->HasKey(Costanti::FIRST_TIME_PLAY)) store->SetInt(Costanti::FIRST_TIME_PLAY, 1);
        if (!store->HasKey(key)) store->SetInt(key, 0);
        levelIndex = store->GetInt(key);
    }
    SetupGUI();
}

void WorldController::SetupGUI() {
    if (levelText) levelText->text = std::to_string(levelIndex + 1) + " / " + std::to_string(totalLevels);
}

std::string WorldController::GetFileName() const {
    return std::to_string(width) + "x" + std::to_string(height) + ".json";
}

void WorldController::OnClick() {
    MyApplication* application = MyApplication::Instance();
    if (!application) return;
    application->SetLevelIndex(levelIndex);
    application->LoadData(GetFileName());
    application->SetSaveKey(key);
    if (SceneLoader* loader = SceneLoader::Find())
        loader->LoadSceneAsync(Costanti::GAME_SCENE);
    else
        platform::log::Error(std::string("No scene loader in this scene: cannot open ") + Costanti::GAME_SCENE);
}

// PlayButton ------------------------------------------------------------------------------------

void PlayButton::OnClick() {
    if (!Enabled()) return;  // already on its way
    StartTask(OnPostClick());
}

platform::Task PlayButton::OnPostClick() {
    SetEnabled(false);
    if (image) image->sprite = tapped;
    if (SceneLoader* loader = SceneLoader::Find()) co_await loader->ChangeScene(Costanti::GAME_SCENE);
}

// TutorialManager -------------------------------------------------------------------------------

void TutorialManager::Start() { UpdateGUI(); }

void TutorialManager::LateUpdate() {
    MyApplication* application = MyApplication::Instance();
    if (application && application->LevelIndex() != level) {
        level = application->LevelIndex();
        UpdateGUI();
    }
}

void TutorialManager::UpdateGUI() {
    if (!text) return;
    static const std::string kNoKey;
    const std::string& k = level >= 0 && level < int(keys.size()) ? keys[size_t(level)] : kNoKey;
    platform::Localisation::Current().SetTranslationKey(*text, k);
}

}  // namespace app
