#include "play/dot.h"

#include <cmath>

namespace play {

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

void Dot::Setup(model::CellPtr c) {
    cell = std::move(c);
    row = cell->Row();
    column = cell->Column();
    platform::GameObject* borders[4] = {topBorder, rightBorder, bottomBorder, leftBorder};
    for (int side = 0; side < 4; ++side)
        if (borders[side]) borders[side]->SetActive(cell->HasWall(side));
}

void Dot::Show(const Look& look) {
    if (!picture) return;
    picture->shape = look.shape;
    picture->sprite = look.sprite;
    picture->size = look.size;
    picture->color = look.color;
}

void Dot::Set() {
    Show(selected);
    isSet = true;
    if (highlight) highlight->SetActive(true);
    if (audio) audio->Play();
}

void Dot::Reset() {
    Show(unselected);
    isSet = false;
    if (highlight) highlight->SetActive(false);
}

void Dot::PrepareTone(int step) {
    if (!audio || !tones || tones->empty()) return;
    audio->clip = (*tones)[size_t(step) % tones->size()];
}

void Dot::Celebrate(double delay) {
    if (!picture) return;
    StopAllTasks();
    StartTask(Swell(delay));
}

platform::Task Dot::Swell(double delay) {
    if (delay > 0) co_await platform::WaitSeconds(delay);
    const platform::Vec2 base = (isSet ? selected : unselected).size;
    for (double t = 0; t < kCelebrateSeconds; t += platform::CurrentTime().deltaTime) {
        picture->size = base * (1 + 0.5f * std::sin(float(t / kCelebrateSeconds) * kPi));
        co_await platform::NextFrame();
    }
    picture->size = base;
}

void Dot::Arrive(double delay) {
    if (!picture) return;
    StopAllTasks();
    StartTask(Grow(delay));
}

platform::Task Dot::Grow(double delay) {
    // The look may change meanwhile (a finger sets the dot): each frame scales the current one.
    auto look = [this]() -> const Look& { return isSet ? selected : unselected; };
    picture->size = look().size * 0.2f;
    if (delay > 0) co_await platform::WaitSeconds(delay);
    for (double t = 0; t < kArriveSeconds; t += platform::CurrentTime().deltaTime) {
        const float k = float(t / kArriveSeconds);
        picture->size = look().size * (0.2f + 0.8f * (1 - (1 - k) * (1 - k)));
        co_await platform::NextFrame();
    }
    picture->size = look().size;
}

}  // namespace play
