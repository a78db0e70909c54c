#pragma once
// Audio players. Clips are sample buffers the project makes itself; the platform's backend
// plays them (SDL_mixer, or silence that still takes the clip's length, without making them).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono; empty in a clip made when first played (see `make`)

    // A clip that takes long to make (a music loop) can be made when a player first asks for its
    // samples instead of up front: `make` returns them, `frames` of them. Nothing else changes.
    std::function<std::vector<int16_t>()> make;
    size_t frames = 0;

    // The samples, made on the first call for a clip with `make`.
    const std::vector<int16_t>& Samples() const;
    size_t Frames() const { return make ? frames : samples.size(); }
    double Length() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }

private:
    mutable std::once_flag made_;
    mutable std::vector<int16_t> lazy_;
};
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns a voice id (< 0 when it could not play).
    virtual int Play(const ClipPtr& clip, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
};

// Plays nothing, but a voice is playing for the clip's length of unscaled engine time.
class SilentAudio : public AudioBackend {
public:
    int Play(const ClipPtr& clip, float volume) override;
    bool IsPlaying(int voice) const override;
    void Stop(int voice) override;
    void SetVolume(int, float) override {}
    int PlayCount() const { return plays_; }
    std::vector<std::string> played;  // clip names, in order

private:
    struct Voice {
        double end;
        bool stopped;
    };
    std::vector<Voice> voices_;
    int plays_ = 0;
};

class AudioSource : public Behaviour<AudioSource> {
public:
    ClipPtr clip;
    float volume = 1;
    void Play();  // from the start
    void Stop();
    bool IsPlaying() const;
    float Volume() const { return volume; }
    void SetVolume(float v);
    void OnDisable() override { Stop(); }
    int PlayCount() const { return plays_; }

private:
    int voice_ = -1;
    int plays_ = 0;
};

}  // namespace platform
