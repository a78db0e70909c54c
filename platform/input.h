#pragma once
// Keys and fingers. The platform feeds raw input before each frame; the engine's before-update
// hook turns it into this frame's key edges and finger events.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace platform {

enum class Key { Back, Left, Right, Up, Down, Delete, Return, Space, Count };

class Keyboard {
public:
    // Raw input, from the platform.
    void Press(Key k);
    void Release(Key k);
    // Called once per frame before the updates: the edges of the previous frame are cleared
    // and the input that arrived since becomes this frame's.
    void BeginFrame();

    bool GetKey(Key k) const { return held_[size_t(k)]; }
    bool GetKeyDown(Key k) const { return down_[size_t(k)]; }
    bool GetKeyUp(Key k) const { return up_[size_t(k)]; }

private:
    std::array<bool, size_t(Key::Count)> held_{}, down_{}, up_{}, pendingDown_{}, pendingUp_{};
};

class Camera;

// One finger on the screen (the mouse is finger 0).
struct Finger {
    int id = 0;
    bool startedOverGui = false;
    Vec2 startScreenPosition;
    Vec2 screenPosition;
    double startTime = 0;
    bool down = false;  // touched this frame
    bool up = false;    // lifted this frame
    // From where it touched to where it lifted, in reference pixels (screen pixels / UI scale).
    Vec2 SwipeScreenDelta() const { return swipeDelta; }
    Vec2 swipeDelta;
    // The screen position through the given camera (the main camera when null) at depth 0.
    Vec3 GetWorldPosition(const Camera* camera = nullptr) const;
};

// Finger events, each frame and for each finger in turn: swipe, down, update, up. Update comes
// every frame a finger is on the screen, including the frames it touches and lifts.
//
// A swipe is a finger lifted within kSwipeSeconds of touching after moving at least
// kSwipeDistance reference pixels from where it touched.
class TouchInput {
public:
    static constexpr double kSwipeSeconds = 0.5;
    static constexpr float kSwipeDistance = 100;

    using Handler = std::function<void(const Finger&)>;
    enum class Event { Swipe, Down, Update, Up };
    int Subscribe(Event e, Handler h);  // returns a token
    void Unsubscribe(int token);

    // Raw input, from the platform (screen pixels).
    void TouchBegan(int id, Vec2 screen);
    void TouchMoved(int id, Vec2 screen);
    void TouchEnded(int id, Vec2 screen);
    // Runs this frame's events; installed as the engine's before-update hook.
    void Dispatch();

    const std::vector<Finger>& Fingers() const { return fingers_; }

private:
    struct Raw {
        enum { Began, Moved, Ended } kind;
        int id;
        Vec2 pos;
    };
    struct Sub {
        int token;
        Event event;
        Handler handler;
    };
    void Fire(Event e, const Finger& f);
    std::vector<Raw> raw_;
    std::vector<Finger> fingers_;
    std::vector<Sub> subs_;
    int nextToken_ = 1;
};

}  // namespace platform
