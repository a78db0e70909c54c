#include "tools/dot_template.h"

#include "play/dot_template.h"

namespace tools {

platform::GameObject* MakeDotTemplate(platform::Scene& scene) {
    static const platform::Color kDot = platform::Color::Rgb(0x8fa0d8);
    static const platform::Color kWall = platform::Color::Rgb(0xffd166);
    play::DotStyle style;
    style.unselected = {platform::Shape::Circle, "", {0.32f, 0.32f}, kDot};
    style.selected = style.unselected;
    style.wall = {platform::Shape::RoundedRect, "", {1.1f, 0.1f}, kWall, 3};
    return play::MakeDotTemplate(scene, style);
}

}  // namespace tools
