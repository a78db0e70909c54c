#include "play/maze_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/path.h"
#include "platform/core/log.h"
#include "platform/localisation.h"
#include "play/dot.h"

namespace play {

using platform::GameObject;

namespace {
// The labels' fade-out at the end of their time on screen.
constexpr double kLevelTextSeconds = 2.1;
constexpr double kLevelTextFadeOut = 0.35;
constexpr double kWinPauseSeconds = 2.0;
// The wave along a won path reaches its last dot within about 0.7 s, however long the path.
double WaveStep(size_t dots) { return dots < 2 ? 0 : std::min(0.06, 0.7 / double(dots - 1)); }
}  // namespace

void MazeManager::OnEnable() {
    if (refusalCue && !refusalKept_) {
        refusalColor_ = refusalCue->color;
        refusalSize_ = refusalCue->size;
        refusalKept_ = true;
    }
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

void MazeManager::Clear(unsigned what) {
    // One order for every clearing: the level's parts, the container, then the path.
    if (what & kLevelParts) {
        dots.clear();
        if (refusalCue) {
            ++refusalGeneration_;
            refusalCue->gameObject()->SetActive(false);
            if (refusalKept_) {
                refusalCue->color = refusalColor_;
                refusalCue->size = refusalSize_;
            }
        }
        View().ClearSolution();
        if (solutionStart) solutionStart->SetActive(false);
        if (hint) hint->SetPositionCount(0);
        if (hintWrong) hintWrong->SetActive(false);
        if (winBanner) winBanner->SetActive(false);
    }
    if (what & kContainer) View().Clear();
    if (what & kLead) HideLead();
    if (what & kMoves) {
        path_.Clear();
        pathDots_.clear();
    }
    if (what & kPlayerLine) View().ClearPath();
    if (what & kDotMarks)
        for (Dot* dot : dots)
            if (!dot->IsDestroyed() && !dot->gameObject()->IsDestroyed()) dot->Reset();
    if (what & (kMoves | kLevelParts)) MarkEnds();
}

void MazeManager::MarkEnds() {
    // Every change of the path comes here: a hint given for the old one is gone.
    if (hint) hint->SetPositionCount(0);
    if (hintWrong) hintWrong->SetActive(false);
    const bool shown = isPlaying && !pathDots_.empty();
    const platform::Vec3 origin = gameObject()->LocalPosition();
    if (startMark) {
        startMark->SetActive(shown);
        if (shown) startMark->SetLocalPosition(origin + pathDots_.front()->gameObject()->LocalPosition());
    }
    if (headMark) {
        // A path of one dot has its start for its head: the start mark says both.
        headMark->SetActive(shown && pathDots_.size() > 1);
        if (shown) headMark->SetLocalPosition(origin + pathDots_.back()->gameObject()->LocalPosition());
    }
}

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
    if (backdrop)
        backdrop->size = {float(level.Width()) + 2 * backdropMargin, float(level.Height()) + 2 * backdropMargin};

    // A path left over from the previous board names dots that are going away.
    CleanMoves();

    dots = view.AddDots(level.Cells());
    if (std::exchange(arriving_, false))
        for (Dot* dot : dots) dot->Arrive(0.02 * double(dot->Row() + dot->Column()));
    shell->LevelLaidOut();

    if (caption) caption->gameObject()->SetActive(false);  // it takes the level number's place once that has gone
    if (!shell->IsTutorial()) {
        ShowLevelNumber(level, int(levels.size()));
        StartTask(WaitLevelTextAnimation());
    }
    isPlaying = true;
}

void MazeManager::ShowLevelNumber(const model::Level& level, int count) {
    const LevelNumber number = shell->NumberOf(shell->LevelIndex(), count);
    ShowLabel(levelText, number.number);
    ShowLabel(totalLevelText, number.total);
    if (levelWord && !number.word.empty()) levelWord->text = number.word;
    if (levelSlash && !number.slash) levelSlash->SetActive(false);
    shell->LevelNumberShown();
    if (caption) caption->text = shell->CaptionOf(level, number);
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
    if (caption) ShowAnimated(caption->gameObject());
}

void MazeManager::SetPosition(platform::Vec3 position) {
    View().AppendPath(position);
    CheckDots();
}

void MazeManager::CheckDots() {
    // Won once the drawn path covers the board.
    const model::Level* level = CurrentLevel();
    if (!level || !path_.Covers(model::LevelBoard::Of(*level).View())) return;
    isPlaying = false;
    HideLead();
    MarkEnds();  // the wave along the path shows it whole
    if (shell) shell->LevelWon();
    StartTask(WinSequence());
}

platform::Task MazeManager::WinSequence() {
    platform::log::Info("You Win!");
    if (winSound) winSound->Play();
    // A wave runs along the path from its first dot to its last, then the banner comes; the
    // pause as a whole stays two seconds.
    wave_ = 0;
    {
        const auto& path = pathDots_;
        const double step = WaveStep(path.size());
        for (size_t i = 0; i < path.size(); ++i) path[i]->Celebrate(step * double(i));
        if (!path.empty()) wave_ = step * double(path.size() - 1) + Dot::kCelebrateSeconds;
    }
    const double wave = wave_;
    inWinPause_ = true;
    skipPause_ = false;
    const double start = platform::CurrentTime().time;
    auto until = [this, start](double seconds) {
        return [this, start, seconds] { return skipPause_ || platform::CurrentTime().time + 1e-9 >= start + seconds; };
    };
    if (wave > 0) co_await platform::WaitUntil(until(wave));
    if (winBanner && !skipPause_) ShowAnimated(winBanner);
    if (!skipPause_) co_await platform::WaitUntil(until(kWinPauseSeconds));
    inWinPause_ = false;
    LoadNextLevel();
}

void MazeManager::SkipWinPause() {
    if (inWinPause_) skipPause_ = true;
}

void MazeManager::ReadRules() {
    const model::Level* level = CurrentLevel();
    rules_ = level ? model::LevelBoard::Of(*level) : model::LevelBoard{};
    options_ = shell ? shell->PathRules() : model::PathOptions{};
}

void MazeManager::Append(Dot* dot) {
    dot->PrepareTone(int(pathDots_.size()));
    dot->Set();
    pathDots_.push_back(dot);
    SetPosition(dot->gameObject()->LocalPosition());
}

model::Move MazeManager::Touch(Dot* dot) {
    if (path_.Empty()) ReadRules();
    const model::Move move = path_.Touch(rules_.View(), {dot->Row(), dot->Column()}, options_);
    switch (move) {
        case model::Move::Extended:
        case model::Move::Restarted:
            if (!pathDots_.empty()) {
                pathDots_.clear();
                Clear(kPlayerLine | kDotMarks);
            }
            Append(dot);
            break;
        case model::Move::Cut: {
            const size_t keep = size_t(path_.Length());
            for (size_t i = keep; i < pathDots_.size(); ++i) pathDots_[i]->Reset();
            pathDots_.resize(keep);
            if (line) line->SetPositionCount(int(keep));
            break;
        }
        default: break;
    }
    MarkEnds();
    return move;
}

model::Refusal MazeManager::Offer(Dot* dot) {
    if (path_.Empty()) ReadRules();
    model::Refusal refusal = model::Refusal::None;
    const model::Move move = path_.Apply(rules_.View(), {dot->Row(), dot->Column()}, options_, &refusal);
    if (move == model::Move::Undone) {
        // Drag back to undo: the last dot comes off the path, silently.
        pathDots_.back()->Reset();
        pathDots_.pop_back();
        if (line) line->SetPositionCount(line->PositionCount() - 1);
        MarkEnds();
        return model::Refusal::None;
    }
    if (move == model::Move::Extended) {
        Append(dot);
        MarkEnds();
    }
    return refusal;
}

void MazeManager::FingerLifted() {
    if (isPlaying && options_.keepOnLift && !path_.Empty()) {
        HideLead();
        return;
    }
    CleanMoves();
    HideLead();
    if (isPlaying) ResetMoves();
}

bool MazeManager::PathContains(platform::Vec3 position) const {
    for (const Dot* dot : pathDots_)
        if (dot->gameObject()->LocalPosition() == position) return true;
    return false;
}

std::vector<platform::Vec3> MazeManager::PathPositions() const {
    std::vector<platform::Vec3> out;
    out.reserve(pathDots_.size());
    for (const Dot* dot : pathDots_) out.push_back(dot->gameObject()->LocalPosition());
    return out;
}

void MazeManager::StepRefused(Dot* dot) {
    if (dot && refusalCue) StartTask(FlashRefusal(dot->gameObject()->LocalPosition(), ++refusalGeneration_));
    if (refusalSound) refusalSound->Play();
}

platform::Task MazeManager::FlashRefusal(platform::Vec3 at, int generation) {
    GameObject* ring = refusalCue->gameObject();
    const platform::Color color = refusalColor_;
    const platform::Vec2 size = refusalSize_;
    const platform::Vec3 origin = gameObject()->LocalPosition() + at;
    ring->SetActive(true);
    for (double t = 0; t < kRefusalSeconds; t += platform::CurrentTime().deltaTime) {
        const float k = float(t / kRefusalSeconds);
        // Two small shakes that die away, while the ring fades and widens a little.
        ring->SetLocalPosition(origin + platform::Vec3{0.06f * std::sin(k * 4 * 3.14159265f) * (1 - k), 0, 0});
        refusalCue->color = color.WithAlpha(color.a * (1 - k));
        refusalCue->size = size * (1 + 0.15f * k);
        co_await platform::NextFrame();
        if (generation != refusalGeneration_) co_return;  // a newer cue has the ring
    }
    refusalCue->color = color;
    refusalCue->size = size;
    ring->SetActive(false);
}

void MazeManager::ShowLead(platform::Vec3 last, platform::Vec2 finger) {
    if (!lead) return;
    const platform::Vec3 origin = gameObject()->WorldPosition();
    lead->SetPositionCount(2);
    lead->SetPosition(0, last);
    lead->SetPosition(1, {finger.x - origin.x, finger.y - origin.y, 0});
}

void MazeManager::HideLead() {
    if (lead) lead->SetPositionCount(0);
}

void MazeManager::LoadNextLevel() {
    arriving_ = true;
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

void MazeManager::ShowNextStep() {
    const model::Level* level = CurrentLevel();
    if (!level || !isPlaying) return;
    if (shell) shell->NextStepAsked();
    static const std::vector<model::Coordinates> kNone;
    const auto& steps = level->Solution();
    const model::NextStepHint h = model::HintNextSteps(path_.Cells(), steps ? *steps : kNone, kHintSteps);
    auto at = [](model::Coordinates c) { return platform::Vec3{float(c.Column()), -float(c.Row()), 0}; };
    if (h.wrong) {
        platform::log::Info("Next step: off the solution at " + std::to_string(h.firstWrong.Row()) + "-" +
                            std::to_string(h.firstWrong.Column()));
        if (hintWrong) {
            hintWrong->SetLocalPosition(gameObject()->LocalPosition() + at(h.firstWrong));
            hintWrong->SetActive(true);
        }
        return;
    }
    if (!hint || h.next.empty()) return;
    std::vector<platform::Vec3> points;
    if (h.agreeing > 0) points.push_back(at(path_.Cells()[size_t(h.agreeing - 1)]));
    for (const model::Coordinates& c : h.next) points.push_back(at(c));
    hint->SetPositionCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) hint->SetPosition(int(i), points[i]);
    platform::log::Info("Next step: " + std::to_string(h.next.size()) + " dots shown");
}

}  // namespace play
