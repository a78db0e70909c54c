#pragma once
// Sound through SDL2_mixer: one mixer channel per playing voice; clips are converted to the
// device's format once and kept.
#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace sdl {

class MixerAudio : public platform::AudioBackend {
public:
    // Opens the sound device, falling back to SDL's "dummy" audio driver when there is none
    // (which still plays in real time), and to platform::SilentAudio when that fails too.
    static std::unique_ptr<platform::AudioBackend> Open();

    ~MixerAudio() override;
    int Play(const platform::ClipPtr& clip, float volume) override;
    bool IsPlaying(int voice) const override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    // Stops everything and closes the device; afterwards every call does nothing.
    void Close();
    // From WaitToMakeClips to MakeWaitingClips, clips still to be made (AudioClip::make) start
    // at once, as silence, and are made in MakeWaitingClips; otherwise they are made when
    // played. In a browser the mixer waits from the start and makes them just before it first
    // mixes (when the page's sound starts, at the first touch).
    void WaitToMakeClips() { later_ = true; }
    void MakeWaitingClips();

private:
    MixerAudio() = default;
    struct Converted {
        platform::ClipPtr clip;  // held, so that its address is not reused while cached
        std::vector<uint8_t> pcm;
        Mix_Chunk* chunk = nullptr;
        bool waiting = false;  // pcm is silence until MakeWaitingClips
    };
    Mix_Chunk* ChunkFor(const platform::ClipPtr& clip);
    static void SDLCALL BeforeMixing(void* self, Uint8* stream, int len);
    int ChannelOf(int voice) const;

    bool open_ = false;
    bool later_ = false;  // clips to be made wait for MakeWaitingClips
    int freq_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::unordered_map<const platform::AudioClip*, Converted> chunks_;
    std::vector<int> voiceOn_;  // per mixer channel: the voice it plays (or last played)
    int serial_ = 0;
};

}  // namespace sdl
