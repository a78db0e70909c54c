#include "app/popup_panel.h"

#include "app/back_key_controller.h"
#include "platform/core/log.h"

namespace app {

BackAction PopupPanel::MakeHideAction() {
    std::string owner = (self ? self->Name() : gameObject()->Name()) + " (PopupPanel)";
    return BackAction{[this] { Hide(); }, this, owner, owner + ".Hide"};
}

void PopupPanel::Show() {
    if (self) self->SetActive(true);
    if (BackKeyController::HasLiveInstance())
        BackKeyController::Instance()->AddBackEvent(MakeHideAction());
    else
        platform::log::Warning("No back key controller: the panel cannot be closed with the back key");
}

void PopupPanel::Hide() {
    if (BackKeyController::HasLiveInstance()) BackKeyController::Instance()->RemoveEventIfExist(MakeHideAction());
    if (self) self->SetActive(false);
}

}  // namespace app
