#pragma once
// The dot template: the scene object that a board copies once per cell. It carries the Dot with
// its picture, the four wall pieces along the cell's edges (half a unit from the centre, hidden
// until Setup shows them), and, as the style asks, a tile under the dot, a glow shown while the dot
// is on the path, the dot's sound and its hit area. The game and the tools make theirs here, each
// in its own style.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core/scene.h"
#include "play/dot.h"

namespace play {

// One picture of the template, in board units.
struct DotPiece {
    platform::Shape shape = platform::Shape::Rect;
    std::string sprite;
    platform::Vec2 size{1, 1};
    platform::Color color;
    int layer = 0;
};

struct DotStyle {
    Dot::Look unselected;
    Dot::Look selected;
    int dotLayer = 2;
    // The top and bottom pieces at this size; the side pieces turned upright.
    DotPiece wall;
    std::optional<DotPiece> tile;
    std::optional<DotPiece> glow;
    // Tones by step along the path; null: the dot has no audio player.
    std::shared_ptr<const std::vector<platform::ClipPtr>> tones;
    float volume = 1;
    float touchRadius = 0;  // 0: no hit area (a dot that is only shown)
};

platform::GameObject* MakeDotTemplate(platform::Scene& scene, const DotStyle& style);

}  // namespace play
