#pragma once
// A panel that, while shown, has its own hiding registered as a back action.
#include "platform/core/engine.h"

namespace app {

struct BackAction;

class PopupPanel : public platform::Behaviour<PopupPanel> {
public:
    platform::GameObject* Self() const { return self; }
    void SetSelf(platform::GameObject* g) { self = g; }

    void Show();
    void Hide();

    platform::Ref<platform::GameObject> self;


private:
    BackAction MakeHideAction();
};

}  // namespace app
