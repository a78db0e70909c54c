#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

#include "platform/core/log.h"

namespace sdl {
namespace {

constexpr int kMaxChannels = 256;  // voice ids keep the channel in their low 8 bits

// Mono samples as 16-bit stereo: each one twice.
void Doubled(const std::vector<int16_t>& samples, uint8_t* out) {
    for (size_t i = 0; i < samples.size(); ++i) {
        const int16_t both[2] = {samples[i], samples[i]};
        std::memcpy(out + 4 * i, both, sizeof both);
    }
}

bool OpenDevice() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 512, nullptr,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) == 0;
}

}  // namespace

std::unique_ptr<platform::AudioBackend> MixerAudio::Open() {
#ifdef __linux__
    if (!SDL_GetHint(SDL_HINT_AUDIODRIVER) && access("/dev/snd", F_OK) != 0) {
        // No sound card here: ALSA would take a tenth of a second of start-up to find that out.
        // A sound server (which may play elsewhere) is still tried, then the dummy driver.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,dummy");
    }
#endif
    if (!OpenDevice()) {
        // A machine without a sound device: the default driver starts but cannot open one.
        platform::log::Warning(std::string("No sound device, using the dummy audio driver: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenDevice()) {
            platform::log::Warning(std::string("Sound is off, the audio driver failed: ") + SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return std::make_unique<platform::SilentAudio>();
        }
    }
    if (const char* driver = SDL_GetCurrentAudioDriver();
        driver && std::string(driver) == "dummy" && !SDL_getenv("SDL_AUDIODRIVER"))
        platform::log::Warning("No sound device, sound goes to the audio driver: dummy");
    std::unique_ptr<MixerAudio> audio(new MixerAudio);
    audio->open_ = true;
    Mix_QuerySpec(&audio->freq_, &audio->format_, &audio->channels_);
    audio->voiceOn_.assign(size_t(Mix_AllocateChannels(16)), -1);
#ifdef __EMSCRIPTEN__
    // The page's sound starts with the first touch, when the mixer first asks for sound: the
    // first scene's music is made then, not on the way to the first board.
    audio->WaitToMakeClips();
    Mix_HookMusic(&MixerAudio::BeforeMixing, audio.get());
#endif
    return audio;
}

MixerAudio::~MixerAudio() { Close(); }

void MixerAudio::Close() {
    if (!open_) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* MixerAudio::ChunkFor(const platform::ClipPtr& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    if (clip->Frames() == 0 || clip->sampleRate <= 0) return nullptr;
    Converted c;
    c.clip = clip;
    // The usual device takes each sample twice, as it is (SDL's conversion would go through
    // floats for this, a tenth of a second of a phone's start-up for a music loop).
    const bool doubled = format_ == AUDIO_S16SYS && channels_ == 2 && freq_ == clip->sampleRate;
    if (doubled && later_ && clip->make) {
        c.pcm.assign(clip->Frames() * 4, 0);
        c.waiting = true;
    } else if (doubled) {
        const std::vector<int16_t>& samples = clip->Samples();
        c.pcm.resize(samples.size() * 4);
        Doubled(samples, c.pcm.data());
    } else {
        const std::vector<int16_t>& samples = clip->Samples();
        const int bytes = int(samples.size() * sizeof(int16_t));
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate, format_, Uint8(channels_), freq_) < 0)
            return nullptr;
        c.pcm.resize(size_t(bytes) * size_t(std::max(1, cvt.len_mult)));
        std::memcpy(c.pcm.data(), samples.data(), size_t(bytes));
        if (cvt.needed) {
            cvt.buf = c.pcm.data();
            cvt.len = bytes;
            if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
            c.pcm.resize(size_t(cvt.len_cvt));
        } else {
            c.pcm.resize(size_t(bytes));
        }
    }
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), Uint32(c.pcm.size()));  // borrows pcm
    if (!c.chunk) return nullptr;
    return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

void SDLCALL MixerAudio::BeforeMixing(void* self, Uint8*, int) {
    // The stream is silence already; the channels are mixed after this.
    if (auto* audio = static_cast<MixerAudio*>(self); audio->later_) audio->MakeWaitingClips();
}

void MixerAudio::MakeWaitingClips() {
    later_ = false;
    for (auto& [key, c] : chunks_)
        if (c.waiting) {
            Doubled(c.clip->Samples(), c.pcm.data());  // in place: the chunk borrows pcm
            c.waiting = false;
        }
}

int MixerAudio::Play(const platform::ClipPtr& clip, float volume) {
    if (!open_ || !clip) return -1;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 && voiceOn_.size() < size_t(kMaxChannels)) {
        voiceOn_.assign(size_t(Mix_AllocateChannels(int(std::min(voiceOn_.size() * 2, size_t(kMaxChannels))))), -1);
        ch = Mix_GroupAvailable(-1);
    }
    if (ch < 0 || size_t(ch) >= voiceOn_.size()) return -1;
    // The volume is set before the channel starts, so that no buffer plays at the old one.
    Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, 0) < 0) return -1;
    serial_ = (serial_ + 1) & 0x7fffff;
    int voice = serial_ << 8 | ch;
    voiceOn_[size_t(ch)] = voice;
    return voice;
}

int MixerAudio::ChannelOf(int voice) const {
    if (!open_ || voice < 0) return -1;
    int ch = voice & 0xff;
    return size_t(ch) < voiceOn_.size() && voiceOn_[size_t(ch)] == voice ? ch : -1;
}

bool MixerAudio::IsPlaying(int voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudio::Stop(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

void MixerAudio::SetVolume(int voice, float volume) {
    if (int ch = ChannelOf(voice); ch >= 0)
        Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace sdl
