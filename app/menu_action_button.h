#pragma once
// The game scene's top and bottom bars, shown and hidden together: by a control of the scene, by
// a steep swipe, at each level start and when drawing starts.
#include "app/singleton_behaviour.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace app {

class MenuActionButton : public platform::Behaviour<MenuActionButton, SingletonBehaviour<MenuActionButton>> {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void Show();
    void Hide();
    void OnClick();
    void OnSwipe(const platform::Finger& finger);
    bool IsShowing() const { return isShowing; }
    // From a win until the next level starts the bars stay away from the "Solved" pill: shown
    // bars go, and neither the handle, a swipe nor a show request brings them back.
    void HoldHidden(bool hold);
    bool HeldHidden() const { return held_; }

    platform::Ref<platform::Animator> topBar;
    platform::Ref<platform::Animator> bottomBar;
    // The control that brings the bars back: shown only while they are hidden; may be null.
    platform::Ref<platform::GameObject> handle;
    bool isShowing = false;

private:
    int swipeToken_ = 0;
    bool held_ = false;
};

}  // namespace app
