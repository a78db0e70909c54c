#include "app/game_settings.h"

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/world_progress.h"
#include "platform/encrypted_settings.h"

namespace app {

namespace {

// The store once the application has opened it: read before that, it only writes warnings.
platform::EncryptedSettings* OpenStore() {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    platform::EncryptedSettings* store = engine ? engine->Service<platform::EncryptedSettings>() : nullptr;
    return store && store->IsOpen() ? store : nullptr;
}

const char* KindKey(AudioController::TYPE kind) {
    return kind == AudioController::TYPE::MUSIC ? Costanti::MUSIC_KEY : Costanti::SOUND_EFFECTS_KEY;
}

bool KindOn(const platform::EncryptedSettings* store, AudioController::TYPE kind) {
    return !store || !store->HasKey(KindKey(kind)) || store->GetInt(KindKey(kind), 1) != 0;
}

bool MasterOn(const platform::EncryptedSettings* store) {
    return !store || !store->HasKey(Costanti::AUDIO_VOLUME_KEY) || store->GetInt(Costanti::AUDIO_VOLUME_KEY) == 1;
}

void ApplyVolumes() {
    for (AudioController* c : platform::Engine::Current().FindObjectsOfType<AudioController>())
        if (c->IsActiveAndEnabled()) c->SetFromPrefsValues();
    for (AudioManager* toggle : platform::Engine::Current().FindObjectsOfType<AudioManager>())
        if (toggle->IsActiveAndEnabled()) toggle->UpdateGUI();
}

}  // namespace

float GameSettings::VolumeFactor(TYPE kind) { return KindOn(OpenStore(), kind) ? 1.0f : 0.0f; }

bool GameSettings::SoundOn(TYPE kind) {
    const platform::EncryptedSettings* store = OpenStore();
    return MasterOn(store) && KindOn(store, kind);
}

void GameSettings::SetSoundOn(TYPE kind, bool on) {
    platform::EncryptedSettings* store = OpenStore();
    if (!store) return;
    const TYPE other = kind == TYPE::MUSIC ? TYPE::SOUNDS : TYPE::MUSIC;
    if (on) {
        if (!MasterOn(store)) {
            // Everything was off: this kind alone comes back.
            store->SetInt(Costanti::AUDIO_VOLUME_KEY, 1);
            store->SetInt(KindKey(other), 0);
        }
        store->SetInt(KindKey(kind), 1);
    } else if (MasterOn(store) && KindOn(store, other)) {
        store->SetInt(KindKey(kind), 0);
    } else {
        store->SetInt(Costanti::AUDIO_VOLUME_KEY, 0);
        store->SetInt(KindKey(kind), 1);
        store->SetInt(KindKey(other), 1);
    }
    store->Save();
    ApplyVolumes();
}

int GameSettings::Theme() {
    const platform::EncryptedSettings* store = OpenStore();
    const int theme = store ? store->GetInt(Costanti::THEME_KEY) : 0;
    return theme >= 0 && theme <= 2 ? theme : 0;
}

void GameSettings::SetTheme(int theme) {
    if (platform::EncryptedSettings* store = OpenStore()) {
        store->SetInt(Costanti::THEME_KEY, theme >= 0 && theme <= 2 ? theme : 0);
        store->Save();
    }
}

bool GameSettings::DragBackUndoes() {
    const platform::EncryptedSettings* store = OpenStore();
    return store && store->GetInt(Costanti::DRAG_BACK_UNDO_KEY) == 1;
}

void GameSettings::SetDragBackUndoes(bool on) {
    if (platform::EncryptedSettings* store = OpenStore()) {
        store->SetInt(Costanti::DRAG_BACK_UNDO_KEY, on ? 1 : 0);
        store->Save();
    }
}

bool GameSettings::KeepsPathOnLift() {
    const platform::EncryptedSettings* store = OpenStore();
    return store && store->GetInt(Costanti::KEEP_PATH_KEY) == 1;
}

void GameSettings::SetKeepsPathOnLift(bool on) {
    if (platform::EncryptedSettings* store = OpenStore()) {
        store->SetInt(Costanti::KEEP_PATH_KEY, on ? 1 : 0);
        store->Save();
    }
}

void GameSettings::ResetProgress(const std::vector<std::string>& worldKeys) {
    if (platform::EncryptedSettings* store = OpenStore()) {
        for (const std::string& key : worldKeys) {
            store->DeleteKey(key);
            store->DeleteKey(WorldProgress::SolvedKey(key));
        }
        store->DeleteKey(Costanti::LAST_WORLD_KEY);
        store->Save();
    }
    if (MyApplication::HasLiveInstance()) {
        MyApplication* application = MyApplication::Instance();
        application->SetWorld(model::World());
        application->SetLevelIndex(0);
        application->SetSaveKey("");
        application->TakeCompletedWorld();
    }
}

bool GameSettings::PrepareTutorial() {
    if (!MyApplication::HasLiveInstance()) return false;
    MyApplication* application = MyApplication::Instance();
    if (!application->LoadData(Costanti::TUTORIAL_FILE_NAME)) return false;
    application->SetLevelIndex(0);
    // The tutorial keeps no progress.
    application->SetSaveKey("");
    return true;
}

}  // namespace app
