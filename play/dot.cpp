#include "play/dot.h"

namespace play {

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

}  // namespace play
