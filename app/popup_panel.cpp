#include "app/popup_panel.h"

#include <algorithm>

#include "app/back_key_controller.h"
#include "platform/core/log.h"

namespace app {

BackAction PopupPanel::MakeHideAction() {
    std::string owner = (self ? self->Name() : gameObject()->Name()) + " (PopupPanel)";
    return BackAction{[this] { Hide(); }, this, owner, owner + ".Hide"};
}

void PopupPanel::Show() {
    if (self) self->SetActive(true);
    Listen(true);
    if (BackKeyController::HasLiveInstance())
        BackKeyController::Instance()->AddBackEvent(MakeHideAction());
    else
        platform::log::Warning("No back key controller: the panel cannot be closed with the back key");
}

void PopupPanel::Hide() {
    Listen(false);
    if (BackKeyController::HasLiveInstance()) BackKeyController::Instance()->RemoveEventIfExist(MakeHideAction());
    if (self) self->SetActive(false);
}

void PopupPanel::OnDisable() { Listen(false); }

bool PopupPanel::Outside(const platform::Finger& f) const {
    return content && !content->ScreenRect().Contains(f.screenPosition);
}

void PopupPanel::Listen(bool on) {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    auto* touch = engine ? engine->Service<platform::TouchInput>() : nullptr;
    if (!on || !content) {
        for (int& token : tokens_) {
            if (touch && token) touch->Unsubscribe(token);
            token = 0;
        }
        outsideFingers_.clear();
        return;
    }
    if (!touch || tokens_[0]) return;
    using Event = platform::TouchInput::Event;
    tokens_[0] = touch->Subscribe(Event::Down, [this](const platform::Finger& f) {
        if (Outside(f)) outsideFingers_.push_back(f.id);
    });
    tokens_[1] = touch->Subscribe(Event::Up, [this](const platform::Finger& f) {
        auto it = std::find(outsideFingers_.begin(), outsideFingers_.end(), f.id);
        if (it == outsideFingers_.end()) return;
        outsideFingers_.erase(it);
        if (Outside(f)) Hide();
    });
}

}  // namespace app
