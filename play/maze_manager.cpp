#include "play/maze_manager.h"

#include <algorithm>

#include "app/audio.h"
#include "app/costanti.h"
#include "app/menu_action_button.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "model/path.h"
#include "platform/core/log.h"
#include "play/dot.h"
#include "play/player_input_manager.h"

namespace play {

using platform::Engine;
using platform::GameObject;

namespace {
// The labels' fade-out at the end of their time on screen.
constexpr double kLevelTextSeconds = 2.1;
constexpr double kLevelTextFadeOut = 0.35;

app::MyApplication* App() {
    return app::MyApplication::HasLiveInstance() ? app::MyApplication::Instance() : nullptr;
}
app::MyAnalyticsEventManager* Analytics() {
    return app::MyAnalyticsEventManager::HasLiveInstance() ? app::MyAnalyticsEventManager::Instance() : nullptr;
}
}  // namespace

void MazeManager::RemapReferences(const platform::CloneMap& m) {
    line = m.Remap(line);
    solution = m.Remap(solution);
    winSound = m.Remap(winSound);
    levelText = m.Remap(levelText);
    totalLevelText = m.Remap(totalLevelText);
    backdrop = m.Remap(backdrop);
    solutionStart = m.Remap(solutionStart);
    winBanner = m.Remap(winBanner);
}

void MazeManager::OnEnable() {
    CleanLevel();
    GenerateLevel();
}

const model::Level* MazeManager::CurrentLevel() const {
    app::MyApplication* a = App();
    if (!a) return nullptr;
    const auto& levels = a->World().Levels();
    int i = a->LevelIndex();
    if (i < 0 || i >= int(levels.size())) return nullptr;
    return &levels[size_t(i)];
}

void MazeManager::CleanLevel() {
    dots.clear();
    if (solution) solution->SetPositionCount(0);
    if (solutionStart) solutionStart->SetActive(false);
    if (winBanner) winBanner->SetActive(false);
    CleanContainer();
    ResetMoves();
}

void MazeManager::CleanContainer() {
    GameObject* container = gameObject();
    Engine& engine = Engine::Current();
    const int n = container->ChildCount();
    for (int i = 0; i < n; ++i) engine.Destroy(container->Child(i));
}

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

void MazeManager::CleanPlayerLine() {
    if (line) line->SetPositionCount(0);
}

void MazeManager::SendHome(const std::string& reason) {
    platform::log::Error("The board cannot be laid out, going home: " + reason);
    if (app::SceneLoader* loader = app::SceneLoader::Find())
        loader->LoadSceneAsync(app::Costanti::MAIN_MENU_SCENE);
    else
        Engine::Current().LoadScene(app::Costanti::MAIN_MENU_SCENE);
}

void MazeManager::GenerateLevel() {
    app::MyApplication* a = App();
    if (!a) {
        SendHome("no application object");
        return;
    }
    const auto& levels = a->World().Levels();
    if (levels.empty()) {
        SendHome("no world loaded");
        return;
    }
    // A stored index can outlive the levels of its file (a file that lost levels): play the last.
    if (a->LevelIndex() >= int(levels.size()) || a->LevelIndex() < 0) {
        int fixed = a->LevelIndex() < 0 ? 0 : int(levels.size()) - 1;
        platform::log::Warning("Level index " + std::to_string(a->LevelIndex()) + " outside the world, playing level " +
                               std::to_string(fixed + 1));
        a->SetLevelIndex(fixed);
    }
    const model::Level& level = levels[size_t(a->LevelIndex())];
    if (auto* analytics = Analytics()) analytics->LevelStart();

    const float w = float(level.Width());
    const float h = float(level.Height());
    gameObject()->SetLocalPosition({(1 - w) / 2, (h - 1) / 2, 0});
    if (solution) solution->gameObject()->SetLocalPosition({(1 - w) / 2, (1 - h) / 2, 0});
    if (backdrop) backdrop->size = {w + 0.3f, h + 0.3f};

    // A path left over from the previous board names dots that are going away.
    if (PlayerInputManager::HasLiveInstance()) PlayerInputManager::Instance()->ForgetPath();

    Engine& engine = Engine::Current();
    dots.reserve(level.Cells().size());
    if (dotTemplate) {
        for (const model::CellPtr& cell : level.Cells()) {
            GameObject* copy = engine.Instantiate(*dotTemplate, gameObject());
            copy->SetLocalPosition({float(cell->Column()), -float(cell->Row()), 0});
            Dot* dot = copy->GetComponent<Dot>();
            if (!dot) continue;
            dot->Setup(cell);
            dots.push_back(dot);
        }
    }
    if (app::BackgroundImage::HasLiveInstance()) app::BackgroundImage::Instance()->UpdateImage();

    if (!a->IsTutorial()) {
        ShowLabel(levelText, std::to_string(a->LevelIndex() + 1));
        ShowLabel(totalLevelText, std::to_string(levels.size()));
        if (app::MenuActionButton::HasLiveInstance()) app::MenuActionButton::Instance()->Show();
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
    if (line) {
        int n = line->PositionCount();
        line->SetPositionCount(n + 1);
        line->SetPosition(n, position);
    }
    CheckDots();
}

void MazeManager::CheckDots() {
    // Won once the drawn path covers the board.
    const model::Level* level = CurrentLevel();
    const PlayerInputManager* input = PlayerInputManager::HasLiveInstance() ? PlayerInputManager::Instance() : nullptr;
    if (!level || !input || !input->DrawnPath().Covers(model::LevelBoard::Of(*level).View())) return;
    isPlaying = false;
    if (auto* analytics = Analytics()) analytics->LevelComplete();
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
    app::MyApplication* a = App();
    if (!a) return;
    const int noted = a->LevelIndex();
    a->NextLevel();
    if (a->LevelIndex() != noted) GenerateLevel();
}

void MazeManager::ShowHelp() {
    if (auto* analytics = Analytics()) analytics->HelpAsked();
    const model::Level* level = CurrentLevel();
    if (!level || !solution) return;
    const auto& steps = level->Solution();
    const int count = steps ? int(steps->size()) : 0;
    solution->SetPositionCount(count);
    const int h = level->Height();
    for (int i = 0; i < count; ++i) {
        const model::Coordinates& c = (*steps)[size_t(i)];
        solution->SetPosition(i, {float(c.Column()), float(h - 1 - c.Row()), 0});
    }
    if (solutionStart && count > 0) {
        solutionStart->SetLocalPosition(solution->GetPosition(0));
        solutionStart->SetActive(true);
    }
}

}  // namespace play
