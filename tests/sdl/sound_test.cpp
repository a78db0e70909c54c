// The synthesised clips and the mixer back end (dummy audio driver: plays in real time).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/headless/test_host.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/synth.h"

namespace {

using platform::ClipPtr;

float Peak(const ClipPtr& c) {
    int m = 0;
    for (int16_t s : c->Samples()) m = std::max(m, std::abs(int(s)));
    return float(m) / 32767.0f;
}

// Upward zero crossings per second of the clip's loudest part: its pitch.
double Pitch(const ClipPtr& c) {
    const auto& s = c->Samples();
    size_t from = s.size() / 10, to = s.size() / 2;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return crossings / (double(to - from) / c->sampleRate);
}

TEST(Synth, DotTonesAreShortSoftAndRiseWithTheStep) {
    double last = 0;
    for (int step = 0; step < 12; ++step) {
        ClipPtr c = platform::MakeDotTone(step);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->sampleRate, 44100);
        EXPECT_NEAR(c->Length(), 0.12, 0.01) << step;
        EXPECT_GT(Peak(c), 0.2f);
        EXPECT_LT(Peak(c), 0.6f);
        EXPECT_LT(std::abs(c->Samples().back()), 100) << "ends in silence";
        double pitch = Pitch(c);
        EXPECT_GT(pitch, last * 1.05) << step;
        last = pitch;
    }
    EXPECT_EQ(platform::MakeDotTone(12), platform::MakeDotTone(0));  // the scale starts again
    EXPECT_EQ(platform::MakeDotTone(-3), platform::MakeDotTone(0));
}

TEST(Synth, ChimeAndMusicLoopsHaveTheirLengthsAndStayQuiet) {
    ClipPtr chime = platform::MakeWinChime();
    EXPECT_NEAR(chime->Length(), 1.1, 0.15);
    EXPECT_GT(Peak(chime), 0.3f);
    EXPECT_LT(Peak(chime), 0.6f);

    auto loops = platform::MakeMusicLoops();
    ASSERT_EQ(loops.size(), 3u);
    for (const ClipPtr& clip : {chime, loops[0], loops[1], loops[2]}) {
        // Made when first played: the length said before is the length made.
        ASSERT_TRUE(clip->make) << clip->name;
        EXPECT_EQ(clip->make().size(), clip->Frames()) << clip->name;
    }
    for (auto& loop : loops) {
        EXPECT_GE(loop->Length(), 8.0) << loop->name;
        EXPECT_LE(loop->Length(), 20.0) << loop->name;
        EXPECT_LE(Peak(loop), 0.26f) << loop->name;
        const auto& samples = loop->Samples();
        double sum = 0;
        for (int16_t s : samples) sum += double(s) * s;
        EXPECT_GT(std::sqrt(sum / double(samples.size())) / 32767.0, 0.02) << "audible: " << loop->name;
        EXPECT_LT(std::abs(samples.front()) + std::abs(samples.back()), 200) << "no click: " << loop->name;
    }
    EXPECT_NE(loops[0]->Samples(), loops[1]->Samples());
}

// An audio back end needs a current engine (the silent one keeps time with it).
class MixerTest : public ::testing::Test {
protected:
    headless::TestHost host;
};

TEST_F(MixerTest, PlaysUntilTheClipEndsAndStops) {
    auto audio = sdl::MixerAudio::Open();
    ASSERT_NE(dynamic_cast<sdl::MixerAudio*>(audio.get()), nullptr);
    ClipPtr tone = platform::MakeDotTone(3);
    int voice = audio->Play(tone, 0.5f);
    ASSERT_GE(voice, 0);
    EXPECT_TRUE(audio->IsPlaying(voice));
    Uint64 start = SDL_GetTicks64();
    while (audio->IsPlaying(voice) && SDL_GetTicks64() - start < 2000) SDL_Delay(5);
    EXPECT_FALSE(audio->IsPlaying(voice));
    EXPECT_GE(SDL_GetTicks64() - start, 80u);  // about the clip's 120 ms

    int a = audio->Play(platform::MakeWinChime(), 1.0f), b = audio->Play(platform::MakeWinChime(), 1.0f);
    EXPECT_NE(a, b);  // one channel each
    audio->Stop(a);
    EXPECT_FALSE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));
    EXPECT_FALSE(audio->IsPlaying(-1));
    static_cast<sdl::MixerAudio*>(audio.get())->Close();
    EXPECT_FALSE(audio->IsPlaying(b));
    EXPECT_LT(audio->Play(tone, 1), 0);
}

// A clip made when first played: once, by the mixer; the silent back end keeps its time
// without making it.
TEST_F(MixerTest, AClipMadeWhenFirstPlayedIsMadeOnce) {
    int makes = 0;
    auto clip = std::make_shared<platform::AudioClip>();
    clip->name = "later";
    clip->frames = 4410;
    clip->make = [&makes] {
        ++makes;
        return std::vector<int16_t>(4410, 1000);
    };
    platform::SilentAudio silent;
    EXPECT_TRUE(silent.IsPlaying(silent.Play(clip, 1)));
    EXPECT_EQ(makes, 0);
    EXPECT_NEAR(clip->Length(), 0.1, 1e-9);

    auto audio = sdl::MixerAudio::Open();
    ASSERT_NE(dynamic_cast<sdl::MixerAudio*>(audio.get()), nullptr);
    EXPECT_GE(audio->Play(clip, 1), 0);
    EXPECT_GE(audio->Play(clip, 1), 0);
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(clip->Samples().size(), 4410u);
    EXPECT_EQ(makes, 1);
    static_cast<sdl::MixerAudio*>(audio.get())->Close();
}

// Waiting (the browser's first frame): a clip to be made plays at once and is made afterwards;
// once the waiting clips are made, the next is made when played.
TEST_F(MixerTest, ClipsPlayedWhileWaitingAreMadeAfterwards) {
    auto audio = sdl::MixerAudio::Open();
    auto* mixer = dynamic_cast<sdl::MixerAudio*>(audio.get());
    ASSERT_NE(mixer, nullptr);
    int makes = 0;
    auto later = [&makes](const char* name) {
        auto clip = std::make_shared<platform::AudioClip>();
        clip->name = name;
        clip->frames = 44100;
        clip->make = [&makes] {
            ++makes;
            return std::vector<int16_t>(44100, 1000);
        };
        return clip;
    };
    mixer->WaitToMakeClips();
    ClipPtr first = later("first");
    int voice = audio->Play(first, 1);
    ASSERT_GE(voice, 0);
    EXPECT_TRUE(audio->IsPlaying(voice));
    EXPECT_EQ(makes, 0);
    mixer->MakeWaitingClips();
    EXPECT_EQ(makes, 1);
    EXPECT_TRUE(audio->IsPlaying(voice));
    EXPECT_GE(audio->Play(later("second"), 1), 0);
    EXPECT_EQ(makes, 2);
    mixer->Close();
}

TEST_F(MixerTest, FallsBackToTheDummyDriverWhenTheDeviceFails) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = sdl::MixerAudio::Open();
    if (was)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    auto* mixer = dynamic_cast<sdl::MixerAudio*>(audio.get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_GE(audio->Play(platform::MakeDotTone(0), 1), 0);
    mixer->Close();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

}  // namespace
