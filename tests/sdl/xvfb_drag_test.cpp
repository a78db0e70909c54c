// A mouse drag on a real X display (Xvfb) reaches the game as one finger. It needs a display and
// xdotool, so it runs only when asked for:
//   Xvfb :99 -screen 0 800x1400x24 &  DISPLAY=:99 DOTPATH_XVFB_DRAG=1 test_sdl --gtest_filter='Xvfb*'
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <functional>
#include <memory>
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
                platform::log::Info(name + std::to_string(f.id) + " at " +
                                    std::to_string(std::lround(f.screenPosition.x)) + "," +
                                    std::to_string(std::lround(f.screenPosition.y)));
            });
    }
};

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

class XvfbWindow {
public:
    explicit XvfbWindow(std::function<void(sdl::SdlPlatform&)> setUp = {}) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        host_ = std::make_unique<sdl_test::SdlHost>(platform::Options{}, sdl::WindowConfig{}, true, setUp);
        ok = host_->Ok() && host_->Show([](platform::Scene& s) {
            s.CreateObject("Camera")->AddComponent<platform::Camera>();
            s.CreateObject("Log")->AddComponent<FingerLog>();
        });
        Frames(0.5);  // the window maps
        SDL_GetWindowPosition(host_->Platform().Window(), &x_, &y_);
    }
    void Frames(double seconds) {
        Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
        while (SDL_GetTicks64() < end) host_->Platform().RunFrame();
    }
    // A drag along a row of the window with the left button, in the background; then frames.
    void Drag(int fromX, int toX, int row) {
        std::string cmd = "xdotool mousemove " + std::to_string(x_ + fromX) + " " + std::to_string(y_ + row) +
                          " sleep 0.1 mousedown 1";
        for (int i = 1; i <= 8; ++i)
            cmd += " sleep 0.05 mousemove " + std::to_string(x_ + fromX + (toX - fromX) * i / 8) + " " +
                   std::to_string(y_ + row);
        cmd += " sleep 0.05 mouseup 1 &";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Frames(1.5);
    }
    std::vector<std::string> FingerLines() const {
        std::vector<std::string> out;
        for (auto& l : sink_.Lines(platform::log::Level::Info))
            if (l.rfind("Finger ", 0) == 0) out.push_back(l);
        return out;
    }
    bool ok = false;

private:
    platform::log::CaptureSink sink_;
    std::unique_ptr<sdl_test::SdlHost> host_;
    int x_ = 0, y_ = 0;
};

bool Wanted() {
    return std::getenv("DOTPATH_XVFB_DRAG") && std::getenv("DISPLAY") &&
           std::system("command -v xdotool >/dev/null") == 0;
}

TEST(Xvfb, MouseDragArrivesAsOneFinger) {
    if (!Wanted()) GTEST_SKIP() << "needs DOTPATH_XVFB_DRAG=1, an X display and xdotool";
    XvfbWindow w;
    ASSERT_TRUE(w.ok);
    w.Drag(200, 440, 600);
    auto fingers = w.FingerLines();
    for (auto& l : fingers) std::printf("%s\n", l.c_str());
    EXPECT_EQ(Count(fingers, "Finger down: 0 at 200,600"), 1);
    EXPECT_EQ(Count(fingers, "Finger up: 0 at 440,600"), 1);
    EXPECT_GE(Count(fingers, "Finger update: 0 "), 8);
    EXPECT_EQ(Count(fingers, "Finger down: "), 1);  // one finger, id 0, nothing else
    EXPECT_EQ(Count(fingers, "Finger up: "), 1);
    EXPECT_EQ(int(fingers.size()), Count(fingers, "Finger down: 0") + Count(fingers, "Finger update: 0") +
                                       Count(fingers, "Finger up: 0") + Count(fingers, "Finger swipe: 0"));
}

TEST(Xvfb, DragThatStartsOnAnImGuiPanelStaysWithThePanel) {
    if (!Wanted()) GTEST_SKIP() << "needs DOTPATH_XVFB_DRAG=1, an X display and xdotool";
    XvfbWindow w([](sdl::SdlPlatform& p) {
        p.imguiFrame = [] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({300, 300});
            ImGui::Begin("Panel");
            ImGui::End();
        };
    });
    ASSERT_TRUE(w.ok);
    w.Drag(100, 400, 100);  // begins on the panel
    EXPECT_TRUE(w.FingerLines().empty());
    w.Drag(100, 400, 600);  // begins on the scene
    EXPECT_EQ(Count(w.FingerLines(), "Finger down: 0 at 100,600"), 1);
    EXPECT_EQ(Count(w.FingerLines(), "Finger up: 0 at 400,600"), 1);
}

}  // namespace
