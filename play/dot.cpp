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

void Dot::Refuse() {
    if (!refusal) return;
    if (!refusalKept_) {
        refusalColor_ = refusal->color;
        refusalSize_ = refusal->size;
        refusalKept_ = true;
    }
    StopAllTasks();
    if (picture) picture->size = (isSet ? selected : unselected).size;
    StartTask(FlashRefusal());
}

platform::Task Dot::FlashRefusal() {
    platform::GameObject* ring = refusal->gameObject();
    ring->SetActive(true);
    for (double t = 0; t < kRefuseSeconds; t += platform::CurrentTime().deltaTime) {
        const float k = float(t / kRefuseSeconds);
        // Two small shakes that die away, while the ring fades.
        ring->SetLocalPosition({0.06f * std::sin(k * 4 * kPi) * (1 - k), 0, 0});
        refusal->color = refusalColor_.WithAlpha(refusalColor_.a * (1 - k));
        refusal->size = refusalSize_ * (1 + 0.15f * k);
        co_await platform::NextFrame();
    }
    ring->SetLocalPosition({0, 0, 0});
    refusal->color = refusalColor_;
    refusal->size = refusalSize_;
    ring->SetActive(false);
}

void Dot::Celebrate(double delay) {
    if (!picture) return;
    StopAllTasks();
    if (refusal && refusalKept_) refusal->gameObject()->SetActive(false);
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

}  // namespace play
