#include "app/game_shell.h"

#include "app/audio.h"
#include "app/costanti.h"
#include "app/game_settings.h"
#include "app/grade_words.h"
#include "app/menu_action_button.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "play/maze_manager.h"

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
    if (IsTutorial()) return caption;
    model::LevelBoard board = model::LevelBoard::Of(level);
    if (const std::optional<int> grade = KnownGrade(board)) return WithGrade(caption, *grade);
    waiting_ = std::move(board);
    waitingCaption_ = caption;
    return caption;
}

void GameShell::LevelStarting() {
    StopAllTasks();  // the grading of the board before, if it was still going on
    waiting_.reset();
    if (auto* bars = Bars()) bars->HoldHidden(false);
    if (auto* analytics = Analytics()) analytics->LevelStart();
}

platform::Task GameShell::GradeInSlices(model::LevelBoard board, std::optional<model::LevelBoard> next) {
    for (;;) {
        co_await platform::NextFrame();  // the level is laid out and its number on show first
        if (!KnownGrade(board)) {
            GradeSlices slices(board);
            while (!slices.Work(gradeBudgetMs)) co_await platform::NextFrame();
        }
        ShowGrade(board);
        if (!next) co_return;
        board = *std::exchange(next, std::nullopt);
    }
}

void GameShell::ShowGrade(const model::LevelBoard& board) {
    if (waiting_ != board) return;
    const std::optional<int> grade = KnownGrade(board);
    if (!grade) return;
    if (play::MazeManager* maze = play::MazeManager::HasLiveInstance() ? play::MazeManager::Instance() : nullptr;
        maze && maze->caption)
        maze->caption->text = WithGrade(waitingCaption_, *grade);
    waiting_.reset();
}

void GameShell::LevelLaidOut() {
    if (BackgroundImage::HasLiveInstance()) BackgroundImage::Instance()->UpdateImage();
}

void GameShell::LevelNumberShown() {
    if (auto* bars = Bars()) bars->Show();
    const model::World* world = World();
    if (IsTutorial() || !world) return;
    const auto& levels = world->Levels();
    const size_t index = size_t(LevelIndex());
    if (index >= levels.size()) return;
    std::optional<model::LevelBoard> next;
    if (index + 1 < levels.size()) next = model::LevelBoard::Of(levels[index + 1]);
    StartTask(GradeInSlices(model::LevelBoard::Of(levels[index]), std::move(next)));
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
