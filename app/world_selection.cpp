#include "app/world_selection.h"

// Placeholder bodies; the real ones come with the home screen work.
namespace app {
void WorldController::Start() {}
void WorldController::SetupGUI() {}
std::string WorldController::GetFileName() const { return std::to_string(width) + "x" + std::to_string(height) + ".json"; }
void WorldController::OnClick() {}
void PlayButton::OnClick() {}
platform::Task PlayButton::OnPostClick() { co_return; }
void TutorialManager::Start() {}
void TutorialManager::LateUpdate() {}
void TutorialManager::UpdateGUI() {}
}  // namespace app
