#include "platform/audio.h"

namespace platform {

const std::vector<int16_t>& AudioClip::Samples() const {
    if (!make) return samples;
    std::call_once(made_, [this] {
        lazy_ = make();
        lazy_.resize(frames);
    });
    return lazy_;
}

int SilentAudio::Play(const ClipPtr& clip, float) {
    if (!clip) return -1;
    double now = Engine::Current().GetTime().unscaledTime;
    voices_.push_back({now + clip->Length(), false});
    played.push_back(clip->name);
    ++plays_;
    return int(voices_.size()) - 1;
}

bool SilentAudio::IsPlaying(int voice) const {
    if (voice < 0 || size_t(voice) >= voices_.size()) return false;
    const Voice& v = voices_[size_t(voice)];
    return !v.stopped && Engine::Current().GetTime().unscaledTime < v.end;
}

void SilentAudio::Stop(int voice) {
    if (voice >= 0 && size_t(voice) < voices_.size()) voices_[size_t(voice)].stopped = true;
}

namespace {
AudioBackend* Backend() { return Engine::Current().Service<AudioBackend>(); }
}  // namespace

void AudioSource::Play() {
    ++plays_;
    AudioBackend* b = Backend();
    if (!b || !clip) return;
    if (voice_ >= 0) b->Stop(voice_);
    voice_ = b->Play(clip, volume);
}

void AudioSource::Stop() {
    if (AudioBackend* b = Engine::CurrentOrNull() ? Backend() : nullptr; b && voice_ >= 0) b->Stop(voice_);
    voice_ = -1;
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = Backend();
    return b && voice_ >= 0 && b->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (AudioBackend* b = Backend(); b && voice_ >= 0) b->SetVolume(voice_, v);
}

}  // namespace platform
