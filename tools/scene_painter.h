#pragma once
// Draws a Painter's picture as scene objects that the platform's renderer turns into pixels: one
// object per shape, in call order, under a camera that maps one world unit to one pixel of a
// width x height picture. Texts are UI labels, drawn over every shape.
#include "platform/core/scene.h"
#include "tools/world_sheet.h"

namespace tools::sheet {

class ScenePainter : public Painter {
public:
    ScenePainter(platform::Scene& scene, int width, int height, Color background = colors::kSheet);

    void Rect(float x, float y, float w, float h, Color color) override;
    void Circle(float cx, float cy, float radius, Color color) override;
    void Line(const std::vector<Vec2>& points, float width, Color color) override;
    void Text(float x, float y, float w, float h, const std::string& text, float size, Color color,
              platform::TextAlign align, bool bold = false) override;

private:
    platform::GameObject* Piece(const char* name, float x, float y);

    platform::Scene& scene_;
    platform::GameObject* shapes_ = nullptr;
    platform::GameObject* texts_ = nullptr;
    float uiScale_ = 1;
};

}  // namespace tools::sheet
