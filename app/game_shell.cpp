#include "app/game_shell.h"

#include "app/audio.h"
#include "app/costanti.h"
#include "app/game_settings.h"
#include "app/grade_words.h"
#include "app/menu_action_button.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "app/scene_loader.h"

namespace app {

namespace {

MyApplication* App() { return MyApplication::HasLiveInstance() ? MyApplication::Instance() : nullptr; }
MyAnalyticsEventManager* Analytics() {
    return MyAnalyticsEventManager::HasLiveInstance() ? MyAnalyticsEventManager::Instance() : nullptr;
}
MenuActionButton* Bars() { return MenuActionButton::HasLiveInstance() ? MenuActionButton::Instance() : nullptr; }

}  // namespace

const model::World* GameShell::World() const {
    MyApplication* a = App();
    return a ? &a->World() : nullptr;
}

int GameShell::LevelIndex() const {
    MyApplication* a = App();
    return a ? a->LevelIndex() : 0;
}

void GameShell::SetLevelIndex(int index) {
    if (MyApplication* a = App()) a->SetLevelIndex(index);
}

bool GameShell::IsTutorial() const {
    MyApplication* a = App();
    return !a || a->IsTutorial();
}

void GameShell::NextLevel() {
    if (MyApplication* a = App()) a->NextLevel();
}

model::PathOptions GameShell::PathRules() const {
    return {.dragBackUndoes = GameSettings::DragBackUndoes(), .keepOnLift = GameSettings::KeepsPathOnLift()};
}

std::string GameShell::CaptionOf(const model::Level& level, const play::LevelNumber& number) const {
    const std::string caption = BoardShell::CaptionOf(level, number);
    return IsTutorial() ? caption : WithGrade(caption, GradeOfLevel(level));
}

void GameShell::LevelStarting() {
    if (auto* bars = Bars()) bars->HoldHidden(false);
    if (auto* analytics = Analytics()) analytics->LevelStart();
}

void GameShell::LevelLaidOut() {
    if (BackgroundImage::HasLiveInstance()) BackgroundImage::Instance()->UpdateImage();
}

void GameShell::LevelNumberShown() {
    if (auto* bars = Bars()) bars->Show();
}

void GameShell::DrawingStarted() {
    if (auto* bars = Bars()) bars->Hide();
}

void GameShell::LevelWon() {
    if (auto* bars = Bars()) bars->HoldHidden(true);
    if (auto* analytics = Analytics()) analytics->LevelComplete();
    if (MyApplication* a = App()) a->RecordWin();
}

void GameShell::HelpAsked() {
    if (auto* analytics = Analytics()) analytics->HelpAsked();
}

void GameShell::LeaveRequested() {
    if (SceneLoader* loader = SceneLoader::Find())
        loader->LoadSceneAsync(Costanti::MAIN_MENU_SCENE);
    else
        platform::Engine::Current().LoadScene(Costanti::MAIN_MENU_SCENE);
}

}  // namespace app
