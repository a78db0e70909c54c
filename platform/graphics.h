#pragma once
// Drawing components. They hold what is drawn; the platform's renderer reads them and never
// changes them, and the headless platform leaves them for tests to assert on.
//
// Draw order: UI elements (UIImage, TextLabel) of negative layer (backgrounds), then every world
// drawable (Picture, Polyline) by ascending layer, then the other UI elements by ascending layer;
// within one layer in hierarchy order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/screen.h"

namespace platform {

// Built-in shapes; Sprite draws the named picture of the sprite library (generated pictures:
// backgrounds, icons).
enum class Shape { Circle, Ring, Rect, RoundedRect, Sprite };

// A picture in the world (board units), centred on its object's world position.
class Picture : public Behaviour<Picture> {
public:
    Shape shape = Shape::Circle;
    std::string sprite;  // for Shape::Sprite
    Vec2 size{1, 1};     // world units
    Color color;
    int layer = 0;
    // For Shape::RoundedRect, world units; below 0: a quarter of the shorter side.
    float cornerRadius = -1;
};

// A polyline whose points are in the local coordinates of `space` (its own object when unset).
class Polyline : public Behaviour<Polyline> {
public:
    Ref<GameObject> space;
    float width = 0.2f;  // world units
    Color color;
    int layer = 0;

    int PositionCount() const { return int(points_.size()); }
    void SetPositionCount(int n) { points_.resize(size_t(n < 0 ? 0 : n)); }
    void SetPosition(int i, Vec3 p) { points_.at(size_t(i)) = p; }
    Vec3 GetPosition(int i) const { return points_.at(size_t(i)); }
    const std::vector<Vec3>& Points() const { return points_; }
    GameObject* Space() const { return space ? space : gameObject(); }

private:
    std::vector<Vec3> points_;
};

// Orthographic camera looking down -z at its object's position; `halfHeight` world units from
// the centre to the top of the screen.
class Camera : public Behaviour<Camera> {
public:
    float halfHeight = 5;
    Color background = Color::Rgb(0x1d2433);

    static Camera* Main();                  // the first active camera
    Vec3 ScreenToWorld(Vec2 screen) const;  // at depth 0
    Vec2 WorldToScreen(Vec3 world) const;
    float PixelsPerUnit() const;
    // Sets halfHeight so that a board of w x h units plus `margin` units around it fits the
    // screen area between `topPx` and `bottomPx` reference pixels of UI bars.
    void Fit(float w, float h, float margin, float topPx = 0, float bottomPx = 0);
};

// Layout of a UI element: anchored to its parent's rectangle (the screen for a root), in
// reference pixels. Anchor (0,0) is the parent's top-left, (1,1) its bottom-right.
class UIRect : public Behaviour<UIRect> {
public:
    Vec2 anchor{0.5f, 0.5f};  // where the pivot sits in the parent rectangle
    Vec2 pivot{0.5f, 0.5f};   // which point of this rectangle sits there
    Vec2 offset{0, 0};        // reference pixels added to the anchor point
    Vec2 size{100, 100};      // reference pixels; a negative component stretches: parent size + it
    float alpha = 1;          // multiplies the alpha of this element and everything below it
    int layer = 0;

    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    };
    Rect ScreenRect() const;  // pixels
    float EffectiveAlpha() const;
};

// A filled UI rectangle (or the named sprite), optionally rounded. With blocksTouches set, a
// touch that begins over it counts as beginning over the user interface.
class UIImage : public Behaviour<UIImage> {
public:
    Color color;
    std::string sprite;
    float cornerRadius = 0;  // reference pixels
    bool blocksTouches = true;
};

enum class TextAlign { Left, Center, Right };

// A text label. It understands <br> as a line break and <size=N>...</size> as a font size in
// reference pixels; <b>...</b> is bold.
class TextLabel : public Behaviour<TextLabel> {
public:
    std::string text;
    float fontSize = 40;  // reference pixels
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // The key of the localisation service that set `text`, and the text shown for a key that
    // has no translation.
    std::string translationKey;
    std::string fallbackText;
};

struct TextRun {
    std::string text;
    float size;
    bool bold;
};
using TextLine = std::vector<TextRun>;
std::vector<TextLine> ParseRichText(const std::string& text, float baseSize, bool baseBold);

// Calls onClick when a touch that began on it ends on it. Its area is its UIRect.
class Button : public Behaviour<Button> {
public:
    std::function<void()> onClick;
    bool interactable = true;
    bool pressed = false;  // a touch is down on it
    void Click() {
        if (interactable && onClick) onClick();
    }
};

// Named triggers that move its object's UIRect offset and alpha to a state over `duration`.
class Animator : public Behaviour<Animator> {
public:
    struct State {
        Vec2 offset;
        float alpha = 1;
        float duration = 0.25f;
    };
    std::map<std::string, State> states;

    void SetTrigger(const std::string& name);
    const std::string& CurrentState() const { return current_; }
    bool Animating() const { return t_ < 1; }
    void Update() override;

private:
    std::string current_;
    Vec2 fromOffset_, toOffset_;
    float fromAlpha_ = 1, toAlpha_ = 1, duration_ = 0, t_ = 1;
};

// The topmost active element at a screen point, for touches.
UIImage* UiBlockerAt(Vec2 screen);
Button* ButtonAt(Vec2 screen);

}  // namespace platform
