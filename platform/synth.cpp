#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr int kUp = 8;                 // pads and bass are made at an eighth of the rate:
constexpr int kLowRate = kRate / kUp;  // nothing in them above 2 kHz
constexpr double kPi = 3.14159265358979323846;

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// One period of a waveform made of harmonics, read with a 32-bit phase: the top bits index the
// table, the rest interpolate. Table lookups instead of std::sin keep start-up cheap.
class Wavetable {
public:
    static constexpr int kBits = 11;
    static constexpr int kSize = 1 << kBits;
    explicit Wavetable(std::initializer_list<float> harmonics) {
        for (int i = 0; i <= kSize; ++i) {
            double p = 2 * kPi * i / kSize, v = 0;
            int h = 1;
            for (float a : harmonics) v += a * std::sin(p * h++);
            table_[size_t(i)] = float(v);
        }
    }
    float At(uint32_t phase) const {
        uint32_t i = phase >> (32 - kBits);
        float f = float(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / float(1u << (32 - kBits)));
        float a = table_[i], b = table_[i + 1];
        return a + (b - a) * f;
    }

private:
    std::array<float, kSize + 1> table_;
};

uint32_t PhaseStep(double hz, int rate) { return uint32_t(std::llround(hz / rate * 4294967296.0) & 0xffffffffu); }

const Wavetable& Sine() {
    static const Wavetable t{1.0f};
    return t;
}
const Wavetable& PadWave() {  // round and warm: mostly the fundamental, a little of the next three
    static const Wavetable t{1.0f, 0.22f, 0.10f, 0.04f};
    return t;
}
const Wavetable& PluckWave() {  // the bright part of a pluck, which fades first
    static const Wavetable t{0.0f, 0.5f, 0.28f, 0.16f, 0.08f, 0.04f};
    return t;
}

// Scaled so that the loudest sample is at `peak` of full scale.
std::vector<int16_t> ToSamples(const std::vector<float>& buf, float peak) {
    float m = 0;
    for (float v : buf) m = std::max(m, std::fabs(v));
    float gain = m > 0 ? peak / m : 0;
    std::vector<int16_t> samples(buf.size());
    const float k = gain * 32767.0f;
    for (size_t i = 0; i < buf.size(); ++i) {
        float v = std::clamp(buf[i] * k, -32767.0f, 32767.0f);
        samples[i] = int16_t(v < 0 ? v - 0.5f : v + 0.5f);
    }
    return samples;
}

ClipPtr ToClip(std::string name, const std::vector<float>& buf, float peak) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->samples = ToSamples(buf, peak);
    return clip;
}

// A clip made when it is first played: `frames` samples from `make`.
ClipPtr LaterClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> make) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->frames = frames;
    clip->make = std::move(make);
    return clip;
}

// A plucked note: a body that fades slowly and a bright part that fades fast.
std::vector<float> Pluck(double hz, float seconds, float decay) {
    std::vector<float> out(size_t(seconds * kRate));
    uint32_t phase = 0, step = PhaseStep(hz, kRate);
    const float kAttack = 0.004f * kRate, kTail = 0.02f * kRate;  // the last 20 ms fade out
    const Wavetable &sine = Sine(), &bright_wave = PluckWave();
    float body = 1, bright = 1;
    const float bodyK = std::exp(-1.0f / (decay * kRate)), brightK = std::exp(-1.0f / (decay * 0.3f * kRate));
    for (size_t i = 0; i < out.size(); ++i, phase += step) {
        float a = std::min({1.0f, float(i) / kAttack, float(out.size() - i) / kTail});
        out[i] = a * (body * sine.At(phase) + bright * bright_wave.At(phase));
        body *= bodyK;
        bright *= brightK;
    }
    return out;
}

const std::array<int, 12>& DotScale() {
    // G major pentatonic from G4 up two octaves and two notes.
    static const std::array<int, 12> notes{67, 69, 71, 74, 76, 79, 81, 83, 86, 88, 91, 93};
    return notes;
}

ClipPtr RenderDotTone(int index) {
    const double hz = MidiHz(DotScale()[size_t(index)]);
    const size_t n = size_t(0.12 * kRate);
    std::vector<float> buf(n);
    uint32_t p1 = 0, p2 = 0, s1 = PhaseStep(hz, kRate), s2 = PhaseStep(hz * 2, kRate);
    for (size_t i = 0; i < n; ++i, p1 += s1, p2 += s2) {
        float t = float(i) / kRate;
        float env = std::min(1.0f, t / 0.006f) * std::exp(-t / 0.05f);
        float tail = float(n - i) / (0.015f * kRate);
        if (tail < 1) env *= tail;
        buf[i] = env * (Sine().At(p1) + 0.25f * std::exp(-t / 0.02f) * Sine().At(p2));
    }
    return ToClip("dot_tone_" + std::to_string(index), buf, 0.4f);
}

ClipPtr RenderRefusalTone() {
    const size_t n = size_t(0.16 * kRate);
    std::vector<float> buf(n);
    uint32_t p1 = 0, p2 = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        // D3 bending down towards C#3: low and round, so it reads as "no" without a buzz.
        double hz = MidiHz(50.0 - 1.0 * std::min(1.0f, t / 0.12f));
        p1 += PhaseStep(hz, kRate);
        p2 += PhaseStep(hz * 3, kRate);
        float env = std::min(1.0f, t / 0.008f) * std::exp(-t / 0.045f);
        float tail = float(n - i) / (0.02f * kRate);
        if (tail < 1) env *= tail;
        buf[i] = env * (Sine().At(p1) + 0.12f * std::exp(-t / 0.015f) * Sine().At(p2));
    }
    return ToClip("refusal_tone", buf, 0.3f);
}

struct Loop {
    double bpm;
    std::array<std::array<int, 4>, 4> chords;  // one pad chord per bar
    std::array<int, 4> bass;                   // one bass note per bar
    std::array<int, 8> arp;                    // chord tone per eighth note, -1 for a rest
    unsigned seed;
};

size_t LoopFrames(const Loop& loop) {
    const double bar = 60.0 / loop.bpm * 4;
    return size_t(std::llround(bar * 4 * kRate)) / kUp * kUp;  // four bars
}

std::vector<int16_t> RenderLoop(const Loop& loop) {
    const double beat = 60.0 / loop.bpm, bar = beat * 4;
    const size_t n = LoopFrames(loop);
    const size_t nLow = n / kUp;
    std::vector<float> low(nLow, 0.0f), out(n, 0.0f);

    // Pads and bass at a quarter of the rate, wrapping around so that the loop is seamless.
    // Every chord has the same envelope: worked out once (cosine swells in and out).
    const double attack = 1.2, release = 1.6;
    const size_t len = size_t((bar + release) * kLowRate), barLow = size_t(bar * kLowRate);
    std::vector<float> padEnv(len);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kLowRate;
        padEnv[i] = t < attack ? float(0.5 - 0.5 * std::cos(kPi * t / attack))
                    : t < bar  ? 1.0f
                               : float(0.5 + 0.5 * std::cos(kPi * (t - bar) / release));
    }
    std::vector<float> bassEnv(barLow);
    for (size_t i = 0; i < barLow; ++i) {
        float t = float(i) / kLowRate;
        float env = std::min(1.0f, t / 0.08f) * std::exp(-t / float(bar * 0.7));
        float tail = float(barLow - i) / (0.1f * kLowRate);
        bassEnv[i] = tail < 1 ? env * tail : env;
    }
    // Adds `wave` at `hz` with the envelope into `low` from `start`, wrapping at its end.
    auto addVoice = [&](const Wavetable& wave, double hz, uint32_t phase, float gain, const std::vector<float>& env,
                        size_t start) {
        const uint32_t step = PhaseStep(hz, kLowRate);
        size_t at = start % nLow;
        for (size_t i = 0; i < env.size(); ++i, phase += step) {
            low[at] += gain * env[i] * wave.At(phase);
            if (++at == nLow) at = 0;
        }
    };
    for (int b = 0; b < 4; ++b) {
        const size_t start = size_t(b * bar * kLowRate);
        // The chord's eight voices (four tones, each twice a few cents apart) share one envelope,
        // so they are summed together in one pass.
        uint32_t ph[8], st[8];
        for (int v = 0; v < 8; ++v) {
            double hz = MidiHz(loop.chords[size_t(b)][size_t(v / 2)]) * (1 + (v % 2 ? 0.0029 : -0.0029));
            // Voices start at scattered phases so that they do not all swell at once.
            ph[v] = uint32_t(v / 2 + 1) * 2654435761u ^ uint32_t(b) * 40503u ^ (v % 2 ? 0x9e3779b9u : 0u);
            st[v] = PhaseStep(hz, kLowRate);
        }
        const Wavetable& pad = PadWave();
        size_t at = start % nLow;
        for (size_t i = 0; i < len; ++i) {
            float sum = 0;
            for (int v = 0; v < 8; ++v) {
                sum += pad.At(ph[v]);
                ph[v] += st[v];
            }
            low[at] += 0.07f * padEnv[i] * sum;
            if (++at == nLow) at = 0;
        }
        // Bass: a soft low note on the bar's first beat, held most of the bar.
        addVoice(Sine(), MidiHz(loop.bass[size_t(b)]), 0, 0.16f, bassEnv, start);
    }
    // A slow swell over the pads, one period per two bars (so it too loops).
    {
        uint32_t ph = 0;
        const uint32_t step = uint32_t((uint64_t(2) << 32) / nLow);
        const Wavetable& sine = Sine();
        for (size_t i = 0; i < nLow; ++i, ph += step) low[i] *= 0.9f + 0.1f * sine.At(ph);
    }
    for (size_t j = 0; j < nLow; ++j) {
        const float a = low[j], d = (low[j + 1 == nLow ? 0 : j + 1] - a) * (1.0f / kUp);
        for (int k = 0; k < kUp; ++k) out[j * kUp + size_t(k)] = a + d * float(k);
    }

    // The arpeggio: chord tones an octave above the pad, with a little variation in loudness,
    // and an echo three eighths later.
    std::map<int, std::vector<float>> notes;  // each pitch is synthesised once
    const size_t echo = size_t(3 * (beat / 2) * kRate);
    unsigned rnd = loop.seed;
    const double eighth = beat / 2;
    for (int b = 0; b < 4; ++b)
        for (int e = 0; e < 8; ++e) {
            int tone = loop.arp[size_t(e)];
            rnd = rnd * 1103515245u + 12345u;
            if (tone < 0) continue;
            float gain = 0.11f * (0.75f + 0.25f * float((rnd >> 16) & 0xff) / 255.0f);
            int note = loop.chords[size_t(b)][size_t(tone)] + 12;
            auto it = notes.find(note);
            if (it == notes.end()) it = notes.emplace(note, Pluck(MidiHz(note), 0.6f, 0.16f)).first;
            // The note and its two echoes, each wrapping around the loop's end (in two plain
            // runs, which the compiler vectorises).
            const std::vector<float>& src = it->second;
            for (auto [delay, g] : {std::pair{size_t(0), gain}, {echo, gain * 0.32f}, {2 * echo, gain * 0.1f}}) {
                size_t at = (size_t((b * bar + e * eighth) * kRate) + delay) % n;
                size_t first = std::min(src.size(), n - at);
                float* dst = out.data() + at;
                for (size_t i = 0; i < first; ++i) dst[i] += g * src[i];
                for (size_t i = first; i < src.size(); ++i) out[i - first] += g * src[i];
            }
        }
    // Playlists leave a frame or so between clips: start and end softly so that no clip clicks.
    const size_t fade = size_t(0.015 * kRate);
    for (size_t i = 0; i < fade; ++i) {
        out[i] *= float(i) / float(fade);
        out[n - 1 - i] *= float(i) / float(fade);
    }
    return ToSamples(out, 0.25f);
}

}  // namespace

ClipPtr MakeDotTone(int step) {
    static std::mutex mutex;
    static std::array<ClipPtr, 12> cache;
    int index = std::max(0, step) % int(DotScale().size());
    std::lock_guard lock(mutex);
    ClipPtr& clip = cache[size_t(index)];
    if (!clip) clip = RenderDotTone(index);
    return clip;
}

namespace {
constexpr size_t kChimeFrames = size_t(1.1 * kRate);

std::vector<int16_t> RenderWinChime() {
    const size_t n = kChimeFrames;
    std::vector<float> buf(n, 0.0f);
    const int notes[] = {79, 83, 86, 91};  // G5 B5 D6 G6
    const float ratios[] = {1.0f, 2.0f, 3.0f, 4.16f}, gains[] = {1.0f, 0.42f, 0.2f, 0.1f},
                decays[] = {0.5f, 0.28f, 0.16f, 0.09f};
    for (int k = 0; k < 4; ++k) {
        size_t start = size_t(k * 0.1 * kRate);
        for (int p = 0; p < 4; ++p) {
            uint32_t ph = 0, st = PhaseStep(MidiHz(notes[k]) * ratios[p], kRate);
            float env = 1, decay = std::exp(-1.0f / (decays[p] * kRate));
            for (size_t i = 0; start + i < n; ++i, ph += st) {
                float a = std::min(1.0f, float(i) / (0.003f * kRate));
                buf[start + i] += gains[p] * a * env * Sine().At(ph) * (k == 3 ? 1.0f : 0.8f);
                env *= decay;
            }
        }
    }
    for (size_t i = n - size_t(0.1 * kRate); i < n; ++i) buf[i] *= float(n - i) / float(0.1 * kRate);
    return ToSamples(buf, 0.45f);
}

std::vector<ClipPtr> RenderMusicLoops() {
    const Loop loops[] = {
        // C major, unhurried: Cmaj7, Am7, Fmaj7, G6.
        {72,
         {{{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 64}}},
         {48, 45, 41, 43},
         {0, 1, 2, 3, 2, 1, 0, -1},
         7u},
        // D dorian, slower and sparser: Dm9, Em7, Bbmaj7, C6.
        {64,
         {{{50, 57, 60, 64}, {52, 55, 59, 62}, {46, 53, 57, 62}, {48, 55, 57, 64}}},
         {38, 40, 46, 48},
         {0, -1, 2, -1, 1, -1, 3, 2},
         11u},
        // A minor, a little livelier: Am(add9), Fmaj7, C, G.
        {80,
         {{{57, 60, 64, 71}, {53, 57, 60, 64}, {55, 60, 64, 67}, {55, 59, 62, 67}}},
         {45, 41, 48, 43},
         {0, 2, 1, 3, -1, 2, 1, -1},
         23u},
    };
    // Each loop is made when it is first played: a player hears one of them at a time, and
    // making all three was most of the first scene's start-up.
    std::vector<ClipPtr> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(LaterClip("music_" + std::to_string(i), LoopFrames(loops[i]),
                                [loop = loops[i]] { return RenderLoop(loop); }));
    return out;
}
}  // namespace

ClipPtr MakeRefusalTone() {
    static const ClipPtr tone = RenderRefusalTone();
    return tone;
}

ClipPtr MakeWinChime() {
    static const ClipPtr chime = LaterClip("win_chime", kChimeFrames, RenderWinChime);
    return chime;
}

std::vector<ClipPtr> MakeMusicLoops() {
    static const std::vector<ClipPtr> loops = RenderMusicLoops();
    return loops;
}

}  // namespace platform
