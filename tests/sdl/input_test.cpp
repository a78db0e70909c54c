// Fingers and keys reach the game the same way on the headless and the real platform.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/test_host.h"
#include "platform/input.h"
#include "sdl_host.h"

namespace {

using platform::Key;
using platform::TouchInput;
using platform::Vec2;

// Writes every finger event and key edge it sees as a line.
class Recorder : public platform::Behaviour<Recorder> {
public:
    // Points at the driver's line list. The handlers and Update use it unchecked, so BuildScene
    // sets it right after adding the component, before a frame can deliver input.
    std::vector<std::string>* out = nullptr;
    void OnEnable() override {
        auto* touch = platform::Engine::Current().Service<TouchInput>();
        // Indexed by the numeric value of TouchInput::Event, so the order here must follow that
        // enum.
        const char* names[] = {"swipe", "down", "update", "up"};
        for (int e = 0; e < 4; ++e)
            tokens_.push_back(
                touch->Subscribe(TouchInput::Event(e), [this, name = names[e]](const platform::Finger& f) {
                    // Rounded because the SDL driver sends positions as fractions of the window,
                    // which may not come back as whole pixels. Finger 1 on the bar gives "down 1
                    // 360,50 gui".
                    out->push_back(std::string(name) + " " + std::to_string(f.id) + " " +
                                   std::to_string(std::lround(f.screenPosition.x)) + "," +
                                   std::to_string(std::lround(f.screenPosition.y)) + (f.startedOverGui ? " gui" : ""));
                }));
    }
    void OnDisable() override {
        // The service is looked up again and may be null by now; then there is nothing to
        // unsubscribe from.
        if (auto* touch = platform::Engine::Current().Service<TouchInput>())
            for (int t : tokens_) touch->Unsubscribe(t);
        // Cleared in either case, so enabling the component again starts with an empty list and no
        // token is released twice.
        tokens_.clear();
    }
    void Update() override {
        auto* keys = platform::Engine::Current().Service<platform::Keyboard>();
        // Indexed by Key value: adding a key to the enum needs a name here at the same place, or
        // the loop up to Key::Count reads past the array.
        const char* names[] = {"Back", "Left", "Right", "Up", "Down", "Delete", "Return", "Space"};
        for (int k = 0; k < int(Key::Count); ++k)
            if (keys->GetKeyDown(Key(k))) out->push_back(std::string("key ") + names[k]);
    }

private:
    std::vector<int> tokens_;
};

// Both drivers build this same scene, so a difference between their lines comes from the platform
// and not from the scene.
void BuildScene(platform::Scene& s, std::vector<std::string>* out) {
    s.CreateObject("Camera")->AddComponent<platform::Camera>();
    s.CreateObject("Recorder")->AddComponent<Recorder>()->out = out;
    // A bar along the top that blocks touches.
    auto* bar = s.CreateObject("Bar");
    auto* r = bar->AddComponent<platform::UIRect>();
    // Hung from the middle of the top edge, so at 720 by 1280 it covers y 0 to 100 over the full
    // width. A finger at (360, 50) starts on it, one at (100, 1000) does not.
    r->anchor = r->pivot = {0.5f, 0};
    r->size = {720, 100};
    bar->AddComponent<platform::UIImage>()->blocksTouches = true;
}

// One platform, driven frame by frame with screen pixels.
class Driver {
public:
    virtual ~Driver() = default;
    virtual void Down(int finger, Vec2 p) = 0;
    virtual void Move(int finger, Vec2 p) = 0;
    virtual void Up(int finger, Vec2 p) = 0;
    virtual void Tap(Key k) = 0;
    virtual void Frame() = 0;
    // Filled by both Script and the Recorder. As a base class member it is destroyed after the
    // derived driver's host, so the Recorder's pointer stays valid while the scene is torn down.
    std::vector<std::string> lines;
};

class HeadlessDriver : public Driver {
public:
    HeadlessDriver() {
        host_.Engine().RegisterScene("Input", [this](platform::Scene& s) { BuildScene(s, &lines); });
        host_.Load("Input");
    }
    void Down(int f, Vec2 p) override { host_.Platform().FingerDownScreen(f, p); }
    void Move(int f, Vec2 p) override { host_.Platform().FingerMoveScreen(f, p); }
    void Up(int f, Vec2 p) override { host_.Platform().FingerUpScreen(f, p); }
    void Tap(Key k) override { host_.Platform().TapKey(k); }
    void Frame() override { host_.Step(); }

private:
    headless::TestHost host_;
};

class SdlDriver : public Driver {
public:
    SdlDriver() {
        ok = host_.Ok() && host_.Show([this](platform::Scene& s) { BuildScene(s, &lines); });
    }
    void Down(int f, Vec2 p) override { Finger(SDL_FINGERDOWN, f, p); }
    void Move(int f, Vec2 p) override { Finger(SDL_FINGERMOTION, f, p); }
    void Up(int f, Vec2 p) override { Finger(SDL_FINGERUP, f, p); }
    void Tap(Key k) override {
        // Return is sent as the keypad's Enter, so the expected "key Return" also covers that
        // mapping. A key other than Back or Return becomes Space.
        SDL_Keycode code = k == Key::Back ? SDLK_AC_BACK : k == Key::Return ? SDLK_KP_ENTER : SDLK_SPACE;
        // Press and release are queued together and so reach the same frame; the key edge must be
        // reported even though the key is already up again.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = code;
            SDL_PushEvent(&e);
        }
    }
    void Frame() override { host_.Platform().RunFrame(); }
    sdl_test::SdlHost& Host() { return host_; }
    bool ok = false;

private:
    void Finger(Uint32 type, int f, Vec2 p) {
        // A touch screen's own finger ids: anything; the platform numbers them from 0.
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 1000 + f;
        // SDL finger positions are fractions of the window, not pixels: (360, 50) is sent as 0.5
        // and about 0.039.
        e.tfinger.x = p.x / 720.0f;
        e.tfinger.y = p.y / 1280.0f;
        SDL_PushEvent(&e);
    }
    sdl_test::SdlHost host_;
};

// Two fingers: 0 on the board, swiped; 1 on the bar (over the user interface); then two keys.
std::vector<std::string> Script(Driver& d) {
    auto frame = [&](int n) {
        // Written before the frame runs, so the events of frame n are listed below its marker.
        d.lines.push_back("frame " + std::to_string(n));
        d.Frame();
    };
    d.Down(0, {100, 1000});
    d.Down(1, {360, 50});
    frame(1);
    d.Move(0, {150, 1000});
    frame(2);
    d.Move(0, {400, 1000});
    d.Up(1, {360, 60});
    frame(3);
    d.Up(0, {400, 1000});
    frame(4);
    // The Recorder scans keys by enum value, so the two lines come out in that order whatever the
    // order of the taps.
    d.Tap(Key::Back);
    d.Tap(Key::Return);
    frame(5);
    // No new input: a key edge that lasted longer than one frame would show up here as an extra
    // line.
    frame(6);
    return d.lines;
}

// Within a frame, events are grouped by finger: finger 0's down and update come before finger 1's
// down. A finger gets an update in the frames where it goes down or lifts as well. Finger 0
// travels from x 100 to 400 and reports a swipe before its last update and up; finger 1 moves 10
// px and reports none.
const std::vector<std::string> kExpected{
    "frame 1",
    "down 0 100,1000",
    "update 0 100,1000",
    "down 1 360,50 gui",
    "update 1 360,50 gui",
    "frame 2",
    "update 0 150,1000",
    "update 1 360,50 gui",
    "frame 3",
    "update 0 400,1000",
    "update 1 360,60 gui",
    "up 1 360,60 gui",
    "frame 4",
    "swipe 0 400,1000",
    "update 0 400,1000",
    "up 0 400,1000",
    "frame 5",
    "key Back",
    "key Return",
    "frame 6",
};

TEST(Input, FingerEventOrderAndBeganOverUiOnHeadless) {
    HeadlessDriver d;
    EXPECT_EQ(Script(d), kExpected);
}

TEST(Input, RealPlatformDeliversTheSameEvents) {
    SdlDriver d;
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Script(d), kExpected);
}

TEST(Input, QuitEventEndsTheLoopNormally) {
    SdlDriver d;
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.Host().Platform().RunFrame());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(d.Host().Platform().RunFrame());
    EXPECT_TRUE(d.Host().Engine().QuitRequested());
}

TEST(Input, SecondsOptionEndsTheLoopAfterThatMuchGameTime) {
    platform::Options o;
    o.seconds = 0.2;
    sdl_test::SdlHost host(o);
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](platform::Scene&) {}));
    // The cap of 1000 frames makes a loop that ignores the option fail the upper bound or stop,
    // instead of hanging the test run.
    int frames = 0;
    while (host.Platform().RunFrame() && frames < 1000) ++frames;
    EXPECT_GE(host.Engine().GetTime().unscaledTime, 0.2);
    EXPECT_LT(host.Engine().GetTime().unscaledTime, 0.5);
}

}  // namespace
