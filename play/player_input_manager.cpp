#include "play/player_input_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/physics.h"
#include "play/dot.h"
#include "play/maze_manager.h"

namespace play {

using platform::TouchInput;
using platform::Vec3;

namespace {
MazeManager* Board() { return MazeManager::HasLiveInstance() ? MazeManager::Instance() : nullptr; }
std::string RowColumn(const Dot* dot) { return std::to_string(dot->Row()) + "-" + std::to_string(dot->Column()); }
model::Coordinates CellOf(const Dot* dot) { return {dot->Row(), dot->Column()}; }
}  // namespace

void PlayerInputManager::OnEnable() {
    if (auto* touch = platform::Engine::Current().Service<TouchInput>()) {
        tokens_[0] = touch->Subscribe(TouchInput::Event::Down, [this](const platform::Finger& f) { OnFingerDown(f); });
        tokens_[1] = touch->Subscribe(TouchInput::Event::Update, [this](const platform::Finger& f) { OnFingerSet(f); });
        tokens_[2] = touch->Subscribe(TouchInput::Event::Up, [this](const platform::Finger& f) { OnFingerUp(f); });
    }
    positions = {};
    path.Clear();
}

void PlayerInputManager::OnDisable() {
    auto* engine = platform::Engine::CurrentOrNull();
    auto* touch = engine ? engine->Service<TouchInput>() : nullptr;
    for (int& token : tokens_) {
        if (touch && token) touch->Unsubscribe(token);
        token = 0;
    }
}

void PlayerInputManager::ForgetPath() { ClearPath(); }

void PlayerInputManager::ClearPath() {
    positions.clear();
    dots.clear();
    path.Clear();
}

bool PlayerInputManager::CheckIfCointains(Vec3 position) const {
    for (const Vec3& p : positions)
        if (p == position) return true;
    return false;
}

const platform::Camera* PlayerInputManager::MainCamera() {
    const uint64_t frame = platform::CurrentTime().frameCount;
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
    MazeManager* board = Board();
    if (!board || !board->IsPlaying()) return;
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
    if (board->shell) board->shell->DrawingStarted();
    platform::log::Info("Started on: " + RowColumn(dot));
    if (path.Empty()) {
        const model::Level* level = board->CurrentLevel();
        rules_ = level ? model::LevelBoard::Of(*level) : model::LevelBoard{};
        options_ = board->shell ? board->shell->PathRules() : model::PathOptions{};
    }
    Offer(*board, dot);
    if (board->IsPlaying() && !positions.empty()) board->ShowLead(positions.back(), *fingerWorld_);
}

void PlayerInputManager::OnFingerSet(const platform::Finger& f) {
    if (f.startedOverGui) return;
    if (!finger || *finger != f.id) {
        platform::log::Error("Not same finger");
        return;
    }
    MazeManager* board = Board();
    if (!board || !board->IsPlaying() || positions.empty()) return;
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
        const model::Refusal refusal = Offer(*board, dot);
        // A refused step is shown where the finger arrives on a dot, once a frame; resting on the
        // path's own last dot is no step at all.
        if (refusal == model::Refusal::None || !entered || cued) return;
        if (refusal == model::Refusal::OnPath && !dots.empty() && dots.back() == dot) return;
        cued = true;
        board->StepRefused(dot);
    };
    if (!(from == to))
        for (platform::CircleCollider2D* hit : platform::physics2d::OverlapSegment(from, to)) {
            Dot* dot = DotOf(hit);
            if (!dot || dot == previous || dot == offered) continue;
            offer(dot, true);
            if (!board->IsPlaying() || positions.empty()) return;
        }
    if (Dot* dot = DotAt(to); dot && dot != offered) offer(dot, dot != previous);
    if (board->IsPlaying() && !positions.empty()) board->ShowLead(positions.back(), to);
}

model::Refusal PlayerInputManager::Offer(MazeManager& board, Dot* dot) {
    model::Refusal refusal = model::Refusal::None;
    const model::Move move = path.Apply(rules_.View(), CellOf(dot), options_, &refusal);
    if (move == model::Move::Undone) {
        // Drag back to undo: the last dot comes off the path, silently.
        dots.back()->Reset();
        dots.pop_back();
        positions.pop_back();
        if (board.line) board.line->SetPositionCount(board.line->PositionCount() - 1);
        return model::Refusal::None;
    }
    if (move != model::Move::Extended) return refusal;
    Vec3 position = dot->gameObject()->LocalPosition();
    dot->PrepareTone(int(positions.size()));
    dot->Set();
    positions.push_back(position);
    dots.push_back(dot);
    board.SetPosition(position);
    return refusal;
}

void PlayerInputManager::OnFingerUp(const platform::Finger& f) {
    if (f.startedOverGui) return;
    finger.reset();
    fingerWorld_.reset();
    ClearPath();
    MazeManager* board = Board();
    if (board) board->HideLead();
    if (board && board->IsPlaying()) board->ResetMoves();
}

}  // namespace play
