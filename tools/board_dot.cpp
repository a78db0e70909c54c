#include "tools/board_dot.h"

#include "platform/graphics.h"

namespace tools {

void BoardDot::Setup(model::CellPtr cell) {
    cell_ = std::move(cell);
    if (!cell_) return;
    row_ = cell_->Row();
    column_ = cell_->Column();
    platform::GameObject* borders[4] = {topBorder, rightBorder, bottomBorder, leftBorder};
    for (int side = 0; side < 4; ++side)
        if (borders[side]) borders[side]->SetActive(cell_->HasWall(side));
}

void BoardDot::RemapReferences(const platform::CloneMap& m) {
    topBorder = m.Remap(topBorder);
    rightBorder = m.Remap(rightBorder);
    bottomBorder = m.Remap(bottomBorder);
    leftBorder = m.Remap(leftBorder);
}

platform::GameObject* MakeDotTemplate(platform::Scene& scene) {
    static const platform::Color kDot = platform::Color::Rgb(0x8fa0d8);
    static const platform::Color kWall = platform::Color::Rgb(0xffd166);
    platform::GameObject* dot = scene.CreateTemplate("Dot");
    dot->SetTag("Dot");
    auto* picture = dot->AddComponent<platform::Picture>();
    picture->shape = platform::Shape::Circle;
    picture->size = {0.32f, 0.32f};
    picture->color = kDot;
    picture->layer = 2;
    auto* component = dot->AddComponent<BoardDot>();
    auto border = [&](const char* name, platform::Vec3 at, platform::Vec2 size) {
        platform::GameObject* piece = dot->CreateChild(name);
        piece->SetLocalPosition(at);
        auto* p = piece->AddComponent<platform::Picture>();
        p->shape = platform::Shape::RoundedRect;
        p->size = size;
        p->color = kWall;
        p->layer = 3;
        piece->SetActive(false);
        return piece;
    };
    const float t = 0.1f, l = 1.1f;
    component->topBorder = border("TopBorder", {0, 0.5f, 0}, {l, t});
    component->rightBorder = border("RightBorder", {0.5f, 0, 0}, {t, l});
    component->bottomBorder = border("BottomBorder", {0, -0.5f, 0}, {l, t});
    component->leftBorder = border("LeftBorder", {-0.5f, 0, 0}, {t, l});
    return dot;
}

}  // namespace tools
