#include "app/menu_action_button.h"

#include <cstdio>

#include "platform/core/log.h"

namespace app {

void MenuActionButton::OnEnable() {
    if (auto* touch = platform::Engine::Current().Service<platform::TouchInput>())
        swipeToken_ =
            touch->Subscribe(platform::TouchInput::Event::Swipe, [this](const platform::Finger& f) { OnSwipe(f); });
}

void MenuActionButton::OnDisable() {
    if (swipeToken_ == 0) return;
    if (auto* engine = platform::Engine::CurrentOrNull())
        if (auto* touch = engine->Service<platform::TouchInput>()) touch->Unsubscribe(swipeToken_);
    swipeToken_ = 0;
}

void MenuActionButton::OnSwipe(const platform::Finger& finger) {
    platform::Vec2 d = finger.SwipeScreenDelta();
    float length = d.Length();
    if (length > 0) d = {d.x / length, d.y / length};
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", double(d.x), double(d.y));
    platform::log::Info(std::string("Swipe: ") + text);
    if (d.y > 0.5f || d.y < -0.5f) OnClick();
}

void MenuActionButton::Start() {
    if (handle) handle->SetActive(!isShowing);
}

void MenuActionButton::HoldHidden(bool hold) {
    held_ = hold;
    if (hold && isShowing) OnClick();
    if (handle) handle->SetActive(!hold && !isShowing);
}

void MenuActionButton::OnClick() {
    if (held_ && !isShowing) return;
    isShowing = !isShowing;
    const char* trigger = isShowing ? "Show" : "Hide";
    if (topBar) topBar->SetTrigger(trigger);
    if (bottomBar) bottomBar->SetTrigger(trigger);
    if (handle) handle->SetActive(!isShowing && !held_);
}

void MenuActionButton::Show() {
    platform::log::Info(std::string("Show request: isShowing = ") + (isShowing ? "True" : "False"));
    if (!isShowing) OnClick();
}

void MenuActionButton::Hide() {
    platform::log::Info(std::string("Hide request: isShowing = ") + (isShowing ? "True" : "False"));
    if (isShowing) OnClick();
}

}  // namespace app
