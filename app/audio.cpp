#include "app/audio.h"

#include <random>

#include "app/costanti.h"
#include "app/game_settings.h"
#include "app/my_application.h"
#include "platform/encrypted_settings.h"

namespace app {

namespace {

platform::EncryptedSettings* Store() { return MyApplication::Store(); }

BackgroundMusic::RandomRange& RandomHook() {
    static BackgroundMusic::RandomRange hook;
    return hook;
}

int RandomInt(int lo, int hi) {
    if (RandomHook()) return RandomHook()(lo, hi);
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi - 1)(engine);
}

// The stored sound setting as the toggle sees it: 1 on, anything else off.
int SoundSetting(const platform::EncryptedSettings* store) {
    return store && store->GetInt(Costanti::AUDIO_VOLUME_KEY) == 1 ? 1 : 0;
}

}  // namespace

// AudioController -------------------------------------------------------------------------------

void AudioController::OnEnable() {
    source = gameObject()->GetComponent<platform::AudioSource>();
    if (!recorded_) {
        // The scene's volume, before this controller ever scaled it.
        originalVolume = source ? source->Volume() : 1.0f;
        recorded_ = true;
    }
    if (started) SetFromPrefsValues();
}

void AudioController::Start() {
    started = true;
    SetFromPrefsValues();
}

void AudioController::SetFromPrefsValues() {
    float factor = 1.0f;
    const platform::EncryptedSettings* store = Store();
    // Absent: full volume. Present, it reads as the toggle reads it: 1 is on and anything else
    // ("2", "0.5", text) is off, so no player ever plays louder than its scene volume.
    if (store && store->HasKey(Costanti::AUDIO_VOLUME_KEY)) factor = float(SoundSetting(store));
    // And the switch of its own kind, from the settings screen (on while absent).
    UpdateState(factor * GameSettings::VolumeFactor(type));
}

void AudioController::UpdateState(float factor) {
    if (source) source->SetVolume(originalVolume * factor);
}

// AudioManager ----------------------------------------------------------------------------------

void AudioManager::Start() {
    if (platform::EncryptedSettings* store = Store(); store && !store->HasKey(Costanti::AUDIO_VOLUME_KEY))
        store->SetInt(Costanti::AUDIO_VOLUME_KEY, 1);
    UpdateGUI();
}

void AudioManager::UpdateGUI() {
    int v = SoundSetting(Store());
    if (image) image->sprite = icons[size_t(v)];
    for (AudioController* c : platform::Engine::Current().FindObjectsOfType<AudioController>())
        if (c->IsActiveAndEnabled()) c->UpdateState(float(v) * GameSettings::VolumeFactor(c->Type()));
}

void AudioManager::OnClick() {
    if (platform::EncryptedSettings* store = Store())
        store->SetInt(Costanti::AUDIO_VOLUME_KEY, SoundSetting(store) == 1 ? 0 : 1);
    UpdateGUI();
}

// BackgroundMusic -------------------------------------------------------------------------------

void BackgroundMusic::SetRandomForTesting(RandomRange random) { RandomHook() = std::move(random); }

void BackgroundMusic::Start() {
    if (clips.empty()) return;  // nothing to play; the playlist expects at least one clip
    soundIndex = RandomInt(0, int(clips.size()));
    PlaySong();
}

void BackgroundMusic::PlaySong() {
    if (clips.empty() || !source) return;
    if (soundIndex >= int(clips.size()) || soundIndex < 0) soundIndex = 0;
    source->clip = clips[size_t(soundIndex)];
    source->Play();
    StartTask(CheckNextSong());
}

platform::Task BackgroundMusic::CheckNextSong() {
    // The clip was started just now, so the first look is a frame later. This also keeps a clip
    // that cannot play (no audio device) from stepping through the whole playlist in one frame.
    do {
        co_await platform::NextFrame();
    } while (source && source->IsPlaying());
    ++soundIndex;
    PlaySong();
}

void BackgroundMusic::OnDisable() { StopAllTasks(); }

// BackgroundImage -------------------------------------------------------------------------------

void BackgroundImage::UpdateImage() {
    if (!image || pictures.empty()) return;
    MyApplication* application = MyApplication::Instance();
    int index = application ? application->LevelIndex() : 0;
    int n = int(pictures.size());
    image->sprite = pictures[size_t(((index % n) + n) % n)];
}

}  // namespace app
