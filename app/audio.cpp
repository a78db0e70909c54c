#include "app/audio.h"

// Placeholder bodies; the real ones come with the sound and background work.
namespace app {
void AudioController::OnEnable() {}
void AudioController::Start() {}
void AudioController::SetFromPrefsValues() {}
void AudioController::UpdateState(float) {}
void AudioManager::Start() {}
void AudioManager::OnClick() {}
void AudioManager::UpdateGUI() {}
void BackgroundMusic::Start() {}
void BackgroundMusic::PlaySong() {}
platform::Task BackgroundMusic::CheckNextSong() { co_return; }
void BackgroundImage::UpdateImage() {}
}  // namespace app
