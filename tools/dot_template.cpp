#include "tools/dot_template.h"

#include "play/dot.h"
#include "platform/graphics.h"

namespace tools {

platform::GameObject* MakeDotTemplate(platform::Scene& scene) {
    static const platform::Color kDot = platform::Color::Rgb(0x8fa0d8);
    static const platform::Color kWall = platform::Color::Rgb(0xffd166);
    platform::GameObject* t = scene.CreateTemplate("Dot");
    t->SetTag("Dot");
    auto* dot = t->AddComponent<play::Dot>();
    dot->unselected = {platform::Shape::Circle, "", {0.32f, 0.32f}, kDot};
    dot->selected = dot->unselected;
    dot->picture = t->AddComponent<platform::Picture>();
    dot->picture->shape = platform::Shape::Circle;
    dot->picture->size = dot->unselected.size;
    dot->picture->color = kDot;
    dot->picture->layer = 2;
    auto border = [&](const char* name, platform::Vec3 at, platform::Vec2 size) {
        platform::GameObject* piece = scene.CreateObject(name, t);
        piece->SetLocalPosition(at);
        auto* p = piece->AddComponent<platform::Picture>();
        p->shape = platform::Shape::RoundedRect;
        p->size = size;
        p->color = kWall;
        p->layer = 3;
        piece->SetActive(false);
        return piece;
    };
    const float thick = 0.1f, length = 1.1f;
    dot->topBorder = border("TopBorder", {0, 0.5f, 0}, {length, thick});
    dot->rightBorder = border("RightBorder", {0.5f, 0, 0}, {thick, length});
    dot->bottomBorder = border("BottomBorder", {0, -0.5f, 0}, {length, thick});
    dot->leftBorder = border("LeftBorder", {-0.5f, 0, 0}, {thick, length});
    return t;
}

}  // namespace tools
