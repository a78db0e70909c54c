#include "app/world_selection.h"

#include <algorithm>
#include <cstdio>

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/encrypted_settings.h"
#include "platform/localisation.h"

namespace app {

std::vector<WorldFile> ListWorlds(platform::DataFolder& data) {
    std::vector<WorldFile> out;
    for (const std::string& name : data.List(".json")) {
        // Only "<W>x<H>.json": the tutorial and the generator's "<W>x<H>-<walls>.json" are not worlds.
        unsigned w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%3ux%3u", &w, &h) != 2 || w == 0 || h == 0) continue;
        if (name != std::to_string(w) + "x" + std::to_string(h) + ".json") continue;
        out.push_back({name, int(w), int(h), 0});
    }
    std::sort(out.begin(), out.end(), [](const WorldFile& a, const WorldFile& b) {
        if (a.width * a.height != b.width * b.height) return a.width * a.height < b.width * b.height;
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    for (WorldFile& world : out) {
        model::LoadResult read = model::DataLoader::LoadData(data, world.fileName);
        if (read.world)
            world.totalLevels = int(read.world->Levels().size());
        else
            platform::log::Warning("World file not read: " + read.error);
    }
    return out;
}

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
