#pragma once
// What one frame draws, read from the drawing components (graphics.h) in draw order and turned
// into screen pixels. Building it only reads the scene; the renderer then draws the list.
//
// Draw order: UI elements (UIImage, TextLabel) whose UIRect.layer is below 0 (backdrops), then
// the world drawables (Picture, Polyline) by ascending layer, then the other UI elements by
// ascending layer; within one layer in hierarchy order (the active scene's objects before the
// ones kept across scene changes). Only active and enabled components draw; UI elements need a
// UIRect and world drawables a camera (Camera::Main()).
//
// Shapes of a Picture (size in world units): Circle fills the ellipse in its size, Ring is that
// ellipse's outline with a line 12 % of the smaller side wide (at least 1.5 px), RoundedRect
// rounds its corners by a quarter of the smaller side, Rect is plain, Sprite draws the named
// generated picture (platform/sprites.h) tinted by the colour.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/draw/sprite_art.h"
#include "platform/graphics.h"

namespace draw {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Rgba, Rgba) = default;
};
Rgba ToRgba(platform::Color c, float alpha = 1);

enum class DrawOp : uint8_t { Rect, Mask, Sprite, Line, Text };

struct DrawCmd {
    DrawOp op = DrawOp::Rect;
    Mask mask = Mask::Ellipse;                                // Mask
    platform::TextAlign align = platform::TextAlign::Center;  // Text
    bool bold = false;                                        // Text
    Rgba color;
    float x = 0, y = 0, w = 0, h = 0;  // pixels, top-left and size (Line: unused)
    float param = 0;  // Mask: ring line width or corner radius; Line: width; Text: font size (reference px)
    float scale = 1;  // Text: UI scale
    uint32_t first = 0, count = 0;      // Line: its points in DrawList::Points()
    const std::string* text = nullptr;  // Sprite: the name; Text: the text (owned by the component)
};

class DrawList {
public:
    // Reads the scene of the engine; `screen` gives the pixel size.
    void Build(const platform::Engine& engine, const platform::Screen& screen);

    platform::Color Background() const { return background_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<DrawCmd>& Commands() const { return cmds_; }
    const std::vector<platform::Vec2>& Points() const { return points_; }
    // Changes whenever anything drawn changes (a frame that hashes the same looks the same).
    uint64_t Hash() const;

private:
    enum class Kind : uint8_t { Other, Picture, Polyline, Image, Label, Camera };
    Kind KindOf(const std::type_info& type);
    struct Item {
        int group;  // 0 backdrop UI, 1 world, 2 UI
        int layer;
        int seq;
        Kind kind;
        const platform::Component* component;
    };
    // World to screen pixels: the camera's map, which is affine (orthographic, no rotation).
    struct View {
        platform::Vec2 origin, ex, ey;
        float ppu = 1;
        platform::Vec2 operator()(platform::Vec3 p) const { return origin + ex * p.x + ey * p.y; }
    };
    void Collect(const platform::GameObject& object);
    void Emit(const Item& item, const View* view, float uiScale);

    std::unordered_map<const std::type_info*, Kind> kinds_;
    const platform::Camera* camera_ = nullptr;
    std::vector<Item> items_;
    std::vector<DrawCmd> cmds_;
    std::vector<platform::Vec2> points_;
    platform::Color background_;
    int width_ = 0, height_ = 0;
};

}  // namespace draw
