#include "play/player_input_manager.h"

#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/physics.h"
#include "play/dot.h"
#include "play/maze_manager.h"

namespace play {

using platform::TouchInput;
using platform::Vec3;

namespace {
std::string RowColumn(const Dot* dot) { return std::to_string(dot->Row()) + "-" + std::to_string(dot->Column()); }
const model::Path kNoPath;
const std::vector<Dot*> kNoDots;
}  // namespace

void PlayerInputManager::OnEnable() {
    if (auto* touch = platform::Engine::Current().Service<TouchInput>()) {
        tokens_[0] = touch->Subscribe(TouchInput::Event::Down, [this](const platform::Finger& f) { OnFingerDown(f); });
        tokens_[1] = touch->Subscribe(TouchInput::Event::Update, [this](const platform::Finger& f) { OnFingerSet(f); });
        tokens_[2] = touch->Subscribe(TouchInput::Event::Up, [this](const platform::Finger& f) { OnFingerUp(f); });
    }
}

void PlayerInputManager::OnDisable() {
    // The engine may already be gone at shutdown, so its absence is accepted here. The tokens are
    // zeroed either way, and zero marks a slot without a subscription.
    auto* engine = platform::Engine::CurrentOrNull();
    auto* touch = engine ? engine->Service<TouchInput>() : nullptr;
    for (int& token : tokens_) {
        if (touch && token) touch->Unsubscribe(token);
        token = 0;
    }
}

std::vector<Vec3> PlayerInputManager::Positions() const { return board ? board->PathPositions() : std::vector<Vec3>{}; }
const std::vector<Dot*>& PlayerInputManager::PathDots() const { return board ? board->PathDots() : kNoDots; }
const model::Path& PlayerInputManager::DrawnPath() const { return board ? board->DrawnPath() : kNoPath; }

bool PlayerInputManager::CheckIfCointains(Vec3 position) const { return board && board->PathContains(position); }

MazeManager* PlayerInputManager::PlayingBoard() const {
    MazeManager* b = board;
    return b && !b->IsDestroyed() && b->IsPlaying() ? b : nullptr;
}

const platform::Camera* PlayerInputManager::MainCamera() {
    const uint64_t frame = platform::CurrentTime().frameCount;
    // The frame number is part of the test because the main camera can change between frames;
    // within one frame the pointer is reused.
    if (!mainCamera_ || mainCameraFrame_ != frame) {
        mainCamera_ = platform::Camera::Main();
        mainCameraFrame_ = frame;
    }
    return mainCamera_;
}

Dot* PlayerInputManager::DotOf(platform::CircleCollider2D* hit) {
    if (!hit || hit->gameObject()->Tag() != "Dot") return nullptr;
    return hit->gameObject()->GetComponent<Dot>();
}

Dot* PlayerInputManager::DotAt(platform::Vec2 world) { return DotOf(platform::physics2d::OverlapPoint(world)); }

void PlayerInputManager::OnFingerDown(const platform::Finger& f) {
    if (f.startedOverGui) return;
    if (finger) return;
    MazeManager* maze = PlayingBoard();
    if (!maze) {
        // In the pause after a win a tap (down and up in place) goes on at once; see OnFingerUp.
        MazeManager* won = board;
        if (won && !won->IsDestroyed() && won->InWinPause()) pauseTap_ = f.id;
        return;
    }
    finger = f.id;
    const platform::Camera* view = MainCamera();
    Dot* dot = nullptr;
    if (view) {
        fingerWorld_ = f.GetWorldPosition(view).xy();
        dot = DotAt(*fingerWorld_);
    }
    if (!dot) {
        platform::log::Info("Click outside dot");
        return;
    }
    if (maze->shell) maze->shell->DrawingStarted();
    platform::log::Info("Started on: " + RowColumn(dot));
    maze->Touch(dot);
    const auto& path = maze->PathDots();
    if (maze->IsPlaying() && !path.empty()) maze->ShowLead(path.back()->gameObject()->LocalPosition(), *fingerWorld_);
}

void PlayerInputManager::OnFingerSet(const platform::Finger& f) {
    if (f.startedOverGui) return;
    if (!finger || *finger != f.id) {
        platform::log::Error("Not same finger");
        return;
    }
    MazeManager* maze = PlayingBoard();
    if (!maze || maze->DrawnPath().Empty()) return;
    const platform::Camera* view = MainCamera();
    if (!view) return;
    const platform::Vec2 to = f.GetWorldPosition(view).xy();
    const platform::Vec2 from = fingerWorld_ ? *fingerWorld_ : to;
    fingerWorld_ = to;

    // A fast finger can cross several cells between two frames. Each dot its way enters is
    // offered to the rule in the order entered, as a slow drag would offer them frame by frame;
    // the dot it ends on is offered once a frame, also when the finger rests there.
    Dot* previous = DotAt(from);
    Dot* offered = nullptr;
    bool cued = false;
    auto offer = [&](Dot* dot, bool entered) {
        offered = dot;
        platform::log::Info(RowColumn(dot));
        const model::Refusal refusal = maze->Offer(dot);
        // A refused step is shown where the finger arrives on a dot, once a frame; resting on the
        // path's own last dot is no step at all.
        if (refusal == model::Refusal::None || !entered || cued) return;
        if (refusal == model::Refusal::OnPath && !maze->PathDots().empty() && maze->PathDots().back() == dot) return;
        cued = true;
        maze->StepRefused(dot);
    };
    // One rule for a fast diagonal: a way that ends, within one frame, on a diagonal neighbour of
    // the path's last dot is a diagonal step. It is refused, with the cue on the dot reached, and
    // the corner dots the way grazes are not entered: a slow finger that passes the corner draws
    // nothing either.
    Dot* reached = DotAt(to);
    bool diagonal = false;
    if (reached) {
        const model::Coordinates last = maze->DrawnPath().Last();
        diagonal = std::abs(reached->Row() - last.Row()) == 1 && std::abs(reached->Column() - last.Column()) == 1;
    }
    if (!(from == to) && !diagonal)
        for (platform::CircleCollider2D* hit : platform::physics2d::OverlapSegment(from, to)) {
            Dot* dot = DotOf(hit);
            if (!dot || dot == previous || dot == offered) continue;
            offer(dot, true);
            if (!maze->IsPlaying() || maze->DrawnPath().Empty()) return;
        }
    if (reached && reached != offered) offer(reached, reached != previous);
    const auto& path = maze->PathDots();
    if (maze->IsPlaying() && !path.empty()) maze->ShowLead(path.back()->gameObject()->LocalPosition(), to);
}

void PlayerInputManager::OnFingerUp(const platform::Finger& f) {
    if (f.startedOverGui) return;
    finger.reset();
    fingerWorld_.reset();
    MazeManager* maze = board;
    if (!maze || maze->IsDestroyed()) return;
    maze->FingerLifted();
    const bool tap = pauseTap_ == f.id && (f.screenPosition - f.startScreenPosition).Length() <= kTapSlopPx;
    pauseTap_.reset();
    if (tap) maze->SkipWinPause();
}

}  // namespace play
