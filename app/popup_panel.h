#pragma once
// A panel that, while shown, has its own hiding registered as a back action. With `content` set, a
// tap that begins and ends outside it (on the dimmed screen around it) hides the panel too.
#include <vector>

#include "platform/core/engine.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace app {

struct BackAction;

class PopupPanel : public platform::Behaviour<PopupPanel> {
public:
    platform::GameObject* Self() const { return self; }
    void SetSelf(platform::GameObject* g) { self = g; }

    void Show();
    void Hide();

    platform::Ref<platform::GameObject> self;
    platform::Ref<platform::UIRect> content;

    void OnDisable() override;  // also at destruction

private:
    BackAction MakeHideAction();
    void Listen(bool on);
    bool Outside(const platform::Finger& f) const;
    int tokens_[2] = {0, 0};
    std::vector<int> outsideFingers_;  // went down outside the content while shown
};

}  // namespace app
