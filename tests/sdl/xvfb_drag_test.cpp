// A mouse drag on a real X display (Xvfb) reaches the game as one finger. It needs a display and
// xdotool, so it runs only when asked for:
//   Xvfb :99 -screen 0 800x1400x24 &  DISPLAY=:99 DOTPATH_XVFB_DRAG=1 test_sdl --gtest_filter='Xvfb*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "sdl_host.h"

namespace {

using platform::TouchInput;

// Logs every finger event (test only).
class FingerLog : public platform::Behaviour<FingerLog> {
public:
    void OnEnable() override {
        auto* touch = platform::Engine::Current().Service<TouchInput>();
        const char* names[] = {"Finger swipe: ", "Finger down: ", "Finger update: ", "Finger up: "};
        for (int e = 0; e < 4; ++e)
            touch->Subscribe(TouchInput::Event(e), [name = names[e]](const platform::Finger& f) {
                platform::log::Info(name + std::to_string(f.id) + " at " + std::to_string(std::lround(f.screenPosition.x)) + "," +
                                    std::to_string(std::lround(f.screenPosition.y)));
            });
    }
};

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

TEST(Xvfb, MouseDragArrivesAsOneFinger) {
    if (!std::getenv("DOTPATH_XVFB_DRAG") || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs DOTPATH_XVFB_DRAG=1 and an X display";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::log::CaptureSink sink;
    sdl_test::SdlHost host({}, {}, true);
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](platform::Scene& s) {
        s.CreateObject("Camera")->AddComponent<platform::Camera>();
        s.CreateObject("Log")->AddComponent<FingerLog>();
    }));
    auto frames = [&](double seconds) {
        Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
        while (SDL_GetTicks64() < end) host.Platform().RunFrame();
    };
    frames(0.5);  // the window maps
    int x = 0, y = 0;
    SDL_GetWindowPosition(host.Platform().Window(), &x, &y);
    std::string cmd = "xdotool mousemove " + std::to_string(x + 200) + " " + std::to_string(y + 600) + " mousedown 1";
    for (int i = 1; i <= 8; ++i) cmd += " sleep 0.05 mousemove " + std::to_string(x + 200 + 30 * i) + " " + std::to_string(y + 600);
    cmd += " sleep 0.05 mouseup 1 &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    frames(1.5);

    auto lines = sink.Lines(platform::log::Level::Info);
    std::vector<std::string> fingers;
    for (auto& l : lines)
        if (l.rfind("Finger ", 0) == 0) fingers.push_back(l);
    for (auto& l : fingers) std::printf("%s\n", l.c_str());
    EXPECT_EQ(Count(fingers, "Finger down: 0 at 200,600"), 1);
    EXPECT_EQ(Count(fingers, "Finger up: 0 at 440,600"), 1);
    EXPECT_GE(Count(fingers, "Finger update: 0 "), 8);
    EXPECT_EQ(Count(fingers, "Finger down: "), 1);  // one finger, id 0, nothing else
    EXPECT_EQ(Count(fingers, "Finger up: "), 1);
    EXPECT_EQ(int(fingers.size()), Count(fingers, "Finger down: 0") + Count(fingers, "Finger update: 0") +
                                       Count(fingers, "Finger up: 0") + Count(fingers, "Finger swipe: 0"));
}

}  // namespace
