#include "tools/scene_painter.h"

#include <algorithm>

namespace tools::sheet {

ScenePainter::ScenePainter(platform::Scene& scene, int width, int height, Color background) : scene_(scene) {
    auto* camera = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    // One unit a pixel: the camera looks at the picture's centre, pixel (x, y) is world (x, -y).
    camera->halfHeight = float(height) * 0.5f;
    camera->background = background;
    camera->gameObject()->SetLocalPosition({float(width) * 0.5f, -float(height) * 0.5f, 0});
    shapes_ = scene.CreateObject("Shapes");
    texts_ = scene.CreateObject("Texts");
    platform::Screen screen;
    screen.SetSize(width, height);
    uiScale_ = std::max(1e-6f, screen.UIScale());
}

platform::GameObject* ScenePainter::Piece(const char* name, float x, float y) {
    platform::GameObject* g = scene_.CreateObject(name, shapes_);
    g->SetLocalPosition({x, -y, 0});
    return g;
}

void ScenePainter::Rect(float x, float y, float w, float h, Color color) {
    auto* p = Piece("Rect", x + w * 0.5f, y + h * 0.5f)->AddComponent<platform::Picture>();
    p->shape = platform::Shape::Rect;
    p->size = {w, h};
    p->color = color;
}

void ScenePainter::Circle(float cx, float cy, float radius, Color color) {
    auto* p = Piece("Circle", cx, cy)->AddComponent<platform::Picture>();
    p->shape = platform::Shape::Circle;
    p->size = {radius * 2, radius * 2};
    p->color = color;
}

void ScenePainter::Line(const std::vector<Vec2>& points, float width, Color color) {
    auto* l = Piece("Line", 0, 0)->AddComponent<platform::Polyline>();
    l->width = width;
    l->color = color;
    l->SetPositionCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) l->SetPosition(int(i), {points[i].x, -points[i].y, 0});
}

void ScenePainter::Text(float x, float y, float w, float h, const std::string& text, float size, Color color,
                        platform::TextAlign align, bool bold) {
    platform::GameObject* g = scene_.CreateObject("Text", texts_);
    // UI sizes are reference pixels, scaled by the screen's UI scale when drawn.
    auto* rect = g->AddComponent<platform::UIRect>();
    rect->anchor = rect->pivot = {0, 0};
    rect->offset = {x / uiScale_, y / uiScale_};
    rect->size = {w / uiScale_, h / uiScale_};
    auto* label = g->AddComponent<platform::TextLabel>();
    label->text = text;
    label->fontSize = size / uiScale_;
    label->color = color;
    label->align = align;
    label->bold = bold;
}

}  // namespace tools::sheet
