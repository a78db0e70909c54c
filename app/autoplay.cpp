/*
 * Runs a small state machine once per frame: BeforeFrame notices a scene change, uses up any
 * pending wait, then acts on the home screen or on a live board. Progress is kept in step_, the
 * next solution dot, and down_, whether the finger is pressed; both start over when the scene or
 * the level changes. The wait set after an action spaces it from the next.
 */
#include "app/autoplay.h"

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/world_selection.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "play/maze_manager.h"

namespace app {

void Autoplay::BeforeFrame() {
    platform::Scene* scene = engine_.ActiveScene();
    if (!scene) return;
    if (scene != scene_) {
        // A new scene: whatever was under way is gone with the old one.
        scene_ = scene;
        if (down_) Lift();
        step_ = 0;
        // With no level remembered, the first playable board of the new scene counts as a new
        // level and gets its own pause.
        level_ = nullptr;
        wait_ = kPauseFrames;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (scene->Name() == Costanti::MAIN_MENU_SCENE)
        OnHome();
    else if (play::MazeManager::HasLiveInstance())
        OnBoard();
}

void Autoplay::OnHome() {
    auto worlds = engine_.FindObjectsOfType<WorldController>();
    if (worlds.empty()) return;
    const platform::UIRect* rect = nullptr;
    // The button's own object may have no rectangle, so the search climbs to the nearest parent
    // that has one.
    for (platform::GameObject* g = worlds.front()->gameObject(); g && !rect; g = g->Parent())
        rect = g->GetComponent<platform::UIRect>();
    auto* touch = engine_.Service<platform::TouchInput>();
    if (!rect || !touch) return;
    auto r = rect->ScreenRect();
    platform::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    touch->TouchBegan(kFingerId, centre);
    touch->TouchEnded(kFingerId, centre);
    ++taps_;
    wait_ = 4 * kPauseFrames;  // the scene change takes over from here
}

bool Autoplay::DotScreen(int row, int column, platform::Vec2& out) const {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera || !play::MazeManager::HasLiveInstance()) return false;
    platform::Vec3 origin = play::MazeManager::Instance()->gameObject()->WorldPosition();
    // Cells are one unit apart and rows grow downwards: row 2, column 3 lies at the origin plus
    // (3, -2, 0).
    out = camera->WorldToScreen(origin + platform::Vec3{float(column), -float(row), 0});
    return true;
}

void Autoplay::Lift() {
    if (auto* touch = engine_.Service<platform::TouchInput>()) touch->TouchEnded(kFingerId, last_);
    down_ = false;
}

void Autoplay::OnBoard() {
    play::MazeManager* maze = play::MazeManager::Instance();
    const model::Level* level = maze->CurrentLevel();
    const int index = MyApplication::HasLiveInstance() ? MyApplication::Instance()->LevelIndex() : -1;
    if (!maze->IsPlaying() || !level || !level->Solution() || level->Solution()->empty()) {
        // Won (or nothing to draw): lift, and start afresh on the next level.
        if (down_) Lift();
        step_ = 0;
        return;
    }
    // A change of either level or index restarts the drawing from its first dot.
    if (level != level_ || index != levelIndex_) {
        level_ = level;
        levelIndex_ = index;
        step_ = 0;
        if (down_) Lift();
        wait_ = kPauseFrames;
        return;
    }
    auto* touch = engine_.Service<platform::TouchInput>();
    const auto& solution = *level->Solution();
    if (!touch) return;
    if (step_ >= int(solution.size())) {
        // Drawn to the end and still playing (a stored solution that does not cover the board):
        // lift and try again.
        if (down_) Lift();
        step_ = 0;
        wait_ = kPauseFrames;
        return;
    }
    platform::Vec2 p;
    if (!DotScreen(solution[size_t(step_)].Row(), solution[size_t(step_)].Column(), p)) return;
    if (step_ == 0)
        touch->TouchBegan(kFingerId, p);
    else
        touch->TouchMoved(kFingerId, p);
    down_ = true;
    last_ = p;
    ++step_;
    if (step_ == int(solution.size())) ++drawn_;
    // One frame is skipped after each dot: with kFramesPerDot at 2 the wait is 1, so dots fall on
    // every other frame.
    wait_ = kFramesPerDot - 1;
}

}  // namespace app
