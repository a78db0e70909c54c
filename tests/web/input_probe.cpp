// The finger and key script of the desktop input test, on the browser build of the SDL
// platform: the page calls probe_frame() between the touches it sends, and reads the lines
// the scene recorded with probe_lines(). probe_numbers() checks the settings file's numbers,
// which this build reads and writes with its own floating-point conversions.
#include <emscripten.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/settings_store.h"

namespace {

using platform::Key;
using platform::TouchInput;

std::vector<std::string> g_lines;

// Writes every finger event and key edge it sees as a line.
class Recorder : public platform::Behaviour<Recorder> {
public:
    void OnEnable() override {
        auto* touch = platform::Engine::Current().Service<TouchInput>();
        const char* names[] = {"swipe", "down", "update", "up"};
        for (int e = 0; e < 4; ++e)
            tokens_.push_back(touch->Subscribe(TouchInput::Event(e), [name = names[e]](const platform::Finger& f) {
                g_lines.push_back(std::string(name) + " " + std::to_string(f.id) + " " +
                                  std::to_string(std::lround(f.screenPosition.x)) + "," +
                                  std::to_string(std::lround(f.screenPosition.y)) + (f.startedOverGui ? " gui" : ""));
            }));
    }
    void OnDisable() override {
        if (auto* touch = platform::Engine::Current().Service<TouchInput>())
            for (int t : tokens_) touch->Unsubscribe(t);
        tokens_.clear();
    }
    void Update() override {
        auto* keys = platform::Engine::Current().Service<platform::Keyboard>();
        const char* names[] = {"Back", "Left", "Right", "Up", "Down", "Delete", "Return", "Space"};
        for (int k = 0; k < int(Key::Count); ++k)
            if (keys->GetKeyDown(Key(k))) g_lines.push_back(std::string("key ") + names[k]);
    }

private:
    std::vector<int> tokens_;
};

// Kept for the page's calls after main() has returned.
platform::Engine* g_engine = nullptr;
sdl::SdlPlatform* g_platform = nullptr;

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void probe_frame(int n) {
    g_lines.push_back("frame " + std::to_string(n));
    g_platform->RunFrame();
}
// Each float through the file's text and back; the lines of those that changed, and of
// texts that must be refused but were read.
EMSCRIPTEN_KEEPALIVE const char* probe_numbers() {
    static std::string out;
    out.clear();
    const float values[] = {0.0f,     -0.0f,         0.1f,     1.0f / 3.0f,  0.75f,
                            -2.5e-8f, 3.4028235e38f, 1.4e-45f, 123456792.0f, 1e-5f};
    platform::SettingsStore store;
    for (size_t i = 0; i < sizeof values / sizeof *values; ++i) store.SetFloat("k" + std::to_string(i), values[i]);
    const std::string text = store.ToText();
    platform::SettingsStore back;
    if (!back.LoadFromText(text)) return (out = "not read back:\n" + text).c_str();
    for (size_t i = 0; i < sizeof values / sizeof *values; ++i) {
        const float got = back.GetFloat("k" + std::to_string(i), 99.0f);
        if (std::signbit(got) != std::signbit(values[i]) || got != values[i])
            out += "changed: " + std::to_string(i) + "\n";
    }
    for (const char* bad : {"f\tx\t\n", "f\tx\t1.5x\n", "f\tx\t 1\n", "f\tx\t+1\n", "f\tx\tabc\n"}) {
        platform::SettingsStore s;
        if (s.LoadFromText(std::string("dotpath-settings 1\n") + bad)) out += std::string("read: ") + bad;
    }
    platform::SettingsStore good;
    if (!good.LoadFromText("dotpath-settings 1\nf\tx\t0.1\nf\ty\t-1e-05\n") || good.GetFloat("x") != 0.1f ||
        good.GetFloat("y") != -1e-5f)
        out += "a desktop file's numbers were not read\n";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* probe_lines() {
    static std::string text;
    text.clear();
    for (auto& l : g_lines) text += l + "\n";
    return text.c_str();
}
}

int main() {
    g_engine = new platform::Engine();
    g_platform = new sdl::SdlPlatform(*g_engine);
    platform::Options options;
    options.dataDir = "/";
    if (!g_platform->Init(options)) return 1;
    g_engine->RegisterScene("Input", [](platform::Scene& s) {
        s.CreateObject("Camera")->AddComponent<platform::Camera>();
        s.CreateObject("Recorder")->AddComponent<Recorder>();
        // A bar along the top that blocks touches.
        auto* bar = s.CreateObject("Bar");
        auto* r = bar->AddComponent<platform::UIRect>();
        r->anchor = r->pivot = {0.5f, 0};
        r->size = {720, 100};
        bar->AddComponent<platform::UIImage>()->blocksTouches = true;
    });
    if (!g_engine->LoadSceneNow("Input")) return 1;
    EM_ASM({ Module.probeReady = true; });
    return 0;
}
