/*
 * Turns raw key and touch input into state and events that hold for one frame. Press, Release and
 * the Touch calls record what arrives between frames; BeginFrame and Dispatch then make that
 * record current, so each must run once per frame. Dispatch first works through the whole touch
 * queue to update the finger list, and after that calls subscribers and clicks buttons.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/screen.h"

namespace platform {

void Keyboard::Press(Key k) {
    // The edge is kept apart from held_, so a key pressed and released between two frames still
    // reports both down and up, though GetKey is already false.
    pendingDown_[size_t(k)] = true;
    held_[size_t(k)] = true;
}

void Keyboard::Release(Key k) {
    pendingUp_[size_t(k)] = true;
    held_[size_t(k)] = false;
}

void Keyboard::BeginFrame() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    pendingDown_ = {};
    pendingUp_ = {};
}

Vec3 Finger::GetWorldPosition(const Camera* camera) const {
    if (!camera) camera = Camera::Main();
    // With no camera at all, screen pixels are returned unchanged as world coordinates.
    if (!camera) return {screenPosition.x, screenPosition.y, 0};
    return camera->ScreenToWorld(screenPosition);
}

int TouchInput::Subscribe(Event e, Handler h) {
    int token = nextToken_++;
    subs_.push_back({token, e, std::move(h)});
    return token;
}

void TouchInput::Unsubscribe(int token) {
    subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [&](const Sub& s) { return s.token == token; }),
                subs_.end());
}

void TouchInput::TouchBegan(int id, Vec2 screen) { raw_.push_back({Raw::Began, id, screen}); }
void TouchInput::TouchMoved(int id, Vec2 screen) { raw_.push_back({Raw::Moved, id, screen}); }
void TouchInput::TouchEnded(int id, Vec2 screen) { raw_.push_back({Raw::Ended, id, screen}); }

void TouchInput::Fire(Event e, const Finger& f) {
    // Handlers may subscribe or unsubscribe while the event runs.
    std::vector<Handler> handlers;
    // The handlers are copied, so one unsubscribed during the event still gets this call, and one
    // added waits for the next event.
    for (auto& s : subs_)
        if (s.event == e) handlers.push_back(s.handler);
    for (auto& h : handlers) h(f);
}

void TouchInput::Dispatch() {
    // Fingers lifted last frame are gone.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.up; }),
                   fingers_.end());
    for (auto& f : fingers_) f.down = false;

    double now = Engine::Current().GetTime().unscaledTime;
    Screen* screen = Engine::Current().Service<Screen>();
    float scale = screen ? screen->UIScale() : 1.0f;
    std::vector<Raw> raw;
    // The queue is emptied before any handler runs; touches that a handler reports wait for the
    // next Dispatch.
    raw.swap(raw_);
    for (const Raw& r : raw) {
        // A lifted finger does not match, so an id that lifts and touches again within one frame
        // gets a second record.
        auto it =
            std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == r.id && !f.up; });
        if (r.kind == Raw::Began) {
            // A second Began for a finger still down is ignored, which keeps its start position
            // and time.
            if (it != fingers_.end()) continue;
            Finger f;
            f.id = r.id;
            f.startScreenPosition = f.screenPosition = r.pos;
            f.startTime = now;
            f.down = true;
            f.startedOverGui = UiBlockerAt(r.pos) != nullptr;
            if (Button* b = ButtonAt(r.pos)) b->pressed = true;
            fingers_.push_back(f);
        } else if (it != fingers_.end()) {
            it->screenPosition = r.pos;
            if (r.kind == Raw::Ended) {
                it->up = true;
                // At a UI scale of 2, a move of 240 screen pixels becomes 120 reference pixels,
                // enough for a swipe on any screen size.
                it->swipeDelta = (r.pos - it->startScreenPosition) * (1.0f / scale);
            }
        }
    }

    // A copy per event, so that handlers see a stable record.
    std::vector<Finger> snapshot = fingers_;
    for (const Finger& f : snapshot) {
        if (f.up && now - f.startTime <= kSwipeSeconds && f.swipeDelta.Length() >= kSwipeDistance)
            Fire(Event::Swipe, f);
        if (f.down) Fire(Event::Down, f);
        Fire(Event::Update, f);
        if (f.up) {
            Fire(Event::Up, f);
            // A button is clicked by a touch that began and ended on it.
            if (Button* b = ButtonAt(f.screenPosition); b && b->pressed && f.startedOverGui) {
                // Another finger may have set the pressed mark, so this finger's own start
                // position must lead to the same button.
                if (Button* start = ButtonAt(f.startScreenPosition); start == b) b->Click();
            }
            for (Button* b : Engine::Current().FindObjectsOfType<Button>(true)) b->pressed = false;
        }
    }
}

}  // namespace platform
