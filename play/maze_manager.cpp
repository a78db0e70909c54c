#include "play/maze_manager.h"

#include <algorithm>

#include "model/path.h"
#include "platform/core/log.h"
#include "play/dot.h"
#include "play/player_input_manager.h"

namespace play {

using platform::GameObject;

namespace {
// The labels' fade-out at the end of their time on screen.
constexpr double kLevelTextSeconds = 2.1;
constexpr double kLevelTextFadeOut = 0.35;
}  // namespace

void MazeManager::OnEnable() {
    CleanLevel();
    GenerateLevel();
}

const model::Level* MazeManager::CurrentLevel() const {
    const model::World* world = shell ? shell->World() : nullptr;
    if (!world) return nullptr;
    const auto& levels = world->Levels();
    int i = shell->LevelIndex();
    if (i < 0 || i >= int(levels.size())) return nullptr;
    return &levels[size_t(i)];
}

void MazeManager::CleanLevel() {
    dots.clear();
    View().ClearSolution();
    if (solutionStart) solutionStart->SetActive(false);
    if (winBanner) winBanner->SetActive(false);
    CleanContainer();
    ResetMoves();
}

void MazeManager::CleanContainer() { View().Clear(); }

void MazeManager::ResetDots() {
    for (Dot* dot : dots)
        if (!dot->IsDestroyed() && !dot->gameObject()->IsDestroyed()) dot->Reset();
}

void MazeManager::ResetMoves() {
    CleanMoves();
    CleanPlayerLine();
    ResetDots();
}

void MazeManager::CleanMoves() { moves.clear(); }

void MazeManager::CleanPlayerLine() { View().ClearPath(); }

void MazeManager::SendHome(const std::string& reason) {
    platform::log::Error("The board cannot be laid out, going home: " + reason);
    if (shell) shell->LeaveRequested();
}

void MazeManager::GenerateLevel() {
    const model::World* world = shell ? shell->World() : nullptr;
    if (!world) {
        SendHome("no application object");
        return;
    }
    const auto& levels = world->Levels();
    if (levels.empty()) {
        SendHome("no world loaded");
        return;
    }
    // A stored index can outlive the levels of its file (a file that lost levels): play the last.
    if (shell->LevelIndex() >= int(levels.size()) || shell->LevelIndex() < 0) {
        int fixed = shell->LevelIndex() < 0 ? 0 : int(levels.size()) - 1;
        platform::log::Warning("Level index " + std::to_string(shell->LevelIndex()) +
                               " outside the world, playing level " + std::to_string(fixed + 1));
        shell->SetLevelIndex(fixed);
    }
    const model::Level& level = levels[size_t(shell->LevelIndex())];
    shell->LevelStarting();

    const BoardView view = View();
    view.Place(level.Width(), level.Height());
    if (backdrop) backdrop->size = {float(level.Width()) + 0.3f, float(level.Height()) + 0.3f};

    // A path left over from the previous board names dots that are going away.
    if (PlayerInputManager::HasLiveInstance()) PlayerInputManager::Instance()->ForgetPath();

    dots = view.AddDots(level.Cells());
    shell->LevelLaidOut();

    if (!shell->IsTutorial()) {
        ShowLabel(levelText, std::to_string(shell->LevelIndex() + 1));
        ShowLabel(totalLevelText, std::to_string(levels.size()));
        shell->LevelNumberShown();
        StartTask(WaitLevelTextAnimation());
    }
    isPlaying = true;
}

void MazeManager::ShowLabel(platform::TextLabel* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    ShowAnimated(label->gameObject());
}

void MazeManager::ShowAnimated(GameObject* g) {
    g->SetActive(true);
    // Each showing starts from the hidden pose and eases in.
    if (auto* anim = g->GetComponent<platform::Animator>()) {
        auto hidden = anim->states.find("Hide");
        if (auto* rect = g->GetComponent<platform::UIRect>(); rect && hidden != anim->states.end()) {
            rect->offset = hidden->second.offset;
            rect->alpha = hidden->second.alpha;
        }
        anim->SetTrigger("Show");
    }
}

platform::Task MazeManager::WaitLevelTextAnimation() {
    const double end = platform::CurrentTime().time + kLevelTextSeconds;
    co_await platform::WaitSeconds(kLevelTextSeconds - kLevelTextFadeOut);
    for (platform::TextLabel* label : {levelText, totalLevelText})
        if (label)
            if (auto* anim = label->gameObject()->GetComponent<platform::Animator>()) anim->SetTrigger("Hide");
    co_await platform::WaitUntil([end] { return platform::CurrentTime().time + 1e-9 >= end; });
    if (levelText) levelText->gameObject()->SetActive(false);
    if (totalLevelText) totalLevelText->gameObject()->SetActive(false);
}

void MazeManager::SetPosition(platform::Vec3 position) {
    View().AppendPath(position);
    CheckDots();
}

void MazeManager::CheckDots() {
    // Won once the drawn path covers the board.
    const model::Level* level = CurrentLevel();
    const PlayerInputManager* input = PlayerInputManager::HasLiveInstance() ? PlayerInputManager::Instance() : nullptr;
    if (!level || !input || !input->DrawnPath().Covers(model::LevelBoard::Of(*level).View())) return;
    isPlaying = false;
    if (shell) shell->LevelWon();
    StartTask(WinSequence());
}

platform::Task MazeManager::WinSequence() {
    platform::log::Info("You Win!");
    if (winSound) winSound->Play();
    if (winBanner) ShowAnimated(winBanner);
    co_await platform::WaitSeconds(2.0);
    LoadNextLevel();
}

void MazeManager::LoadNextLevel() {
    CleanLevel();
    if (!shell || !shell->World()) return;
    const int noted = shell->LevelIndex();
    shell->NextLevel();
    if (shell->LevelIndex() != noted) GenerateLevel();
}

void MazeManager::ShowHelp() {
    if (shell) shell->HelpAsked();
    const model::Level* level = CurrentLevel();
    if (!level || !solution) return;
    static const std::vector<model::Coordinates> kNone;
    const auto& steps = level->Solution();
    View().ShowSolution(steps ? *steps : kNone, level->Height());
    if (solutionStart && solution->PositionCount() > 0) {
        solutionStart->SetLocalPosition(solution->GetPosition(0));
        solutionStart->SetActive(true);
    }
}

}  // namespace play
