/*
 * Turns the scene's drawing components into a flat list of pixel commands, and that list into a
 * hash. Build empties the previous frame's lists, walks both scenes with Collect, sorts what it
 * gathered and passes each item to Emit, which appends at most one command. Line points share one
 * array and are referred to by index, since the array may move as it grows. Items and commands
 * point into the components, so drawing and hashing must happen before those components change or
 * go away.
 */
#include "platform/draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace draw {

using platform::Camera;
using platform::Picture;
using platform::Polyline;
using platform::TextLabel;
using platform::UIImage;
using platform::UIRect;

// Alpha is multiplied in before clamping, and values are rounded, not cut off: 0.5 gives 127.5 and
// so 128.
Rgba ToRgba(platform::Color c, float alpha) {
    auto b = [](float v) { return uint8_t(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

DrawList::Kind DrawList::KindOf(const std::type_info& type) {
    // Exact types: the drawing components are copied as themselves (Behaviour<T>), so nothing
    // derives from them. One lookup per type: comparing type_info may compare names.
    auto it = kinds_.find(&type);
    if (it != kinds_.end()) return it->second;
    Kind k = type == typeid(Picture)     ? Kind::Picture
             : type == typeid(Polyline)  ? Kind::Polyline
             : type == typeid(UIImage)   ? Kind::Image
             : type == typeid(TextLabel) ? Kind::Label
             : type == typeid(Camera)    ? Kind::Camera
                                         : Kind::Other;
    return kinds_.emplace(&type, k).first->second;
}

// Walks depth first, an object before its children. An inactive object ends the walk for its whole
// subtree. The item count at the time of insertion becomes seq, which preserves this hierarchy
// order through the sort.
void DrawList::Collect(const platform::GameObject& object) {
    if (!object.ActiveInHierarchy()) return;
    const UIRect* rect = nullptr;
    bool rectLooked = false;
    for (auto& c : object.Components()) {
        const platform::Component* comp = c.get();
        // typeid needs the dereferenced object to give the dynamic type; the pointer would give
        // the same static type for each component.
        Kind kind = KindOf(typeid(*comp));
        if (kind == Kind::Other) continue;
        if (kind == Kind::Camera) {
            // The first camera in hierarchy order, as Camera::Main() finds it.
            if (!camera_ && !comp->IsDestroyed()) camera_ = static_cast<const Camera*>(comp);
            continue;
        }
        // Cameras have been dealt with above, so this test does not decide which camera is used.
        if (!comp->IsActiveAndEnabled()) continue;
        if (kind == Kind::Picture) {
            items_.push_back({1, static_cast<const Picture*>(comp)->layer, int(items_.size()), kind, comp});
        } else if (kind == Kind::Polyline) {
            items_.push_back({1, static_cast<const Polyline*>(comp)->layer, int(items_.size()), kind, comp});
        } else {
            // Looked up at most once per object, and only when it has a UI element; the flag also
            // remembers that there was no UIRect.
            if (!rectLooked) {
                rect = object.GetComponent<UIRect>();
                rectLooked = true;
            }
            // Layer -1 goes to group 0, behind the world; layer 0 goes to group 2, in front of it.
            // Without a UIRect the element is dropped, which Emit relies on.
            if (rect) items_.push_back({rect->layer < 0 ? 0 : 2, rect->layer, int(items_.size()), kind, comp});
        }
    }
    for (int i = 0; i < object.ChildCount(); ++i) Collect(*object.Child(i));
}

void DrawList::Build(const platform::Engine& engine, const platform::Screen& screen) {
    items_.clear();
    cmds_.clear();
    points_.clear();
    width_ = screen.Width();
    height_ = screen.Height();
    // Must be reset before the walk, because Collect keeps the first camera it finds.
    camera_ = nullptr;
    // The active scene comes first so that its items get the lower seq numbers. Either scene may
    // be null.
    for (platform::Scene* scene : {engine.ActiveScene(), engine.PersistentScene()})
        if (scene)
            for (auto& root : scene->Roots()) Collect(*root);
    const Camera* camera = camera_;
    // Built once, to give the background of a default camera when the scene has none.
    static const platform::Color kDefaultBackground = Camera().background;
    background_ = camera ? camera->background : kDefaultBackground;
    // std::sort is not stable; the unique seq settles ties, so equal layers do not swap places
    // between frames.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.seq < b.seq;
    });
    const float uiScale = screen.UIScale();
    View view;
    if (camera) {
        // Three probes recover the whole affine map. If the world origin lands on (400, 300) with
        // ex = (50, 0) and ey = (0, -50), the point (2, 1) maps to (500, 250). A camera that
        // rotated about z would still fit, but one with perspective would not.
        view.origin = camera->WorldToScreen({0, 0, 0});
        view.ex = camera->WorldToScreen({1, 0, 0}) - view.origin;
        view.ey = camera->WorldToScreen({0, 1, 0}) - view.origin;
        view.ppu = camera->PixelsPerUnit();
    }
    // Without a camera the view is null, and Emit then skips world items but still draws the UI.
    for (const Item& item : items_) Emit(item, camera ? &view : nullptr, uiScale);
}

// Fills one command and appends it at the end; an early return means the item draws nothing.
void DrawList::Emit(const Item& item, const View* view, float uiScale) {
    const platform::Component* comp = item.component;
    DrawCmd cmd;
    if (item.kind == Kind::Picture) {
        auto* p = static_cast<const Picture*>(comp);
        if (!view || p->color.a <= 0) return;
        float ppu = view->ppu;
        platform::Vec2 c = (*view)(p->gameObject()->WorldPosition());
        // A negative size draws like its positive counterpart, without mirroring.
        cmd.w = std::fabs(p->size.x) * ppu;
        cmd.h = std::fabs(p->size.y) * ppu;
        if (cmd.w <= 0 || cmd.h <= 0) return;
        // The object's position is the centre of the picture, while commands hold the top-left
        // corner.
        cmd.x = c.x - cmd.w * 0.5f;
        cmd.y = c.y - cmd.h * 0.5f;
        cmd.color = ToRgba(p->color);
        float small = std::min(cmd.w, cmd.h);
        switch (p->shape) {
            case platform::Shape::Rect: cmd.op = DrawOp::Rect; break;
            case platform::Shape::Circle:
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::Ellipse;
                break;
            case platform::Shape::Ring:
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::Ring;
                // In pixels: a smaller side of 50 gives a line of 6, a side of 10 would give 1.2
                // and is raised to 1.5.
                cmd.param = std::max(1.5f, 0.12f * small);
                break;
            case platform::Shape::RoundedRect:
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::RoundedRect;
                // A negative cornerRadius selects the default quarter of the smaller side. Zero or
                // more is a radius in world units, capped at half the smaller side: at 40 px the
                // default is 10 and the cap 20.
                cmd.param = p->cornerRadius >= 0 ? std::min(p->cornerRadius * ppu, 0.5f * small) : 0.25f * small;
                break;
            case platform::Shape::Sprite:
                if (p->sprite.empty()) return;
                cmd.op = DrawOp::Sprite;
                cmd.text = &p->sprite;
                break;
        }
    } else if (item.kind == Kind::Polyline) {
        auto* l = static_cast<const Polyline*>(comp);
        if (!view || l->color.a <= 0 || l->PositionCount() == 0 || l->width <= 0) return;
        cmd.op = DrawOp::Line;
        cmd.color = ToRgba(l->color);
        cmd.param = l->width * view->ppu;
        cmd.first = uint32_t(points_.size());
        // Points are offsets from the position of the object that Space() returns; its rotation
        // and scale play no part here.
        platform::Vec3 origin = l->Space()->WorldPosition();
        for (const platform::Vec3& pt : l->Points()) points_.push_back((*view)(origin + pt));
        cmd.count = uint32_t(points_.size()) - cmd.first;
    } else {
        // Not null here, since Collect only keeps UI elements whose object has a UIRect.
        const UIRect* rect = comp->gameObject()->GetComponent<UIRect>();
        UIRect::Rect r = rect->ScreenRect();
        if (r.w <= 0 || r.h <= 0) return;
        cmd.x = r.x;
        cmd.y = r.y;
        cmd.w = r.w;
        cmd.h = r.h;
        float alpha = rect->EffectiveAlpha();
        if (item.kind == Kind::Image) {
            auto* img = static_cast<const UIImage*>(comp);
            cmd.color = ToRgba(img->color, alpha);
            // A sprite name takes precedence over a corner radius, which is then ignored.
            if (!img->sprite.empty()) {
                cmd.op = DrawOp::Sprite;
                cmd.text = &img->sprite;
            } else if (img->cornerRadius > 0) {
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::RoundedRect;
                cmd.param = img->cornerRadius * uiScale;
            } else {
                cmd.op = DrawOp::Rect;
            }
        } else {
            auto* t = static_cast<const TextLabel*>(comp);
            if (t->text.empty()) return;
            cmd.op = DrawOp::Text;
            cmd.color = ToRgba(t->color, alpha);
            cmd.text = &t->text;
            // The font size stays in reference pixels and the scale travels beside it, unlike the
            // corner radius above, which is already multiplied.
            cmd.param = t->fontSize;
            cmd.scale = uiScale;
            cmd.align = t->align;
            cmd.bold = t->bold;
        }
    }
    // Catches what the earlier checks let through: a tiny alpha that rounds to 0, such as 0.001,
    // or a UI element faded out by its effective alpha.
    if (cmd.color.a == 0) return;
    cmds_.push_back(cmd);
}

namespace {
// Word-wise FNV-1a: enough to tell one frame's picture from the next.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // Mixing before multiplying makes the result depend on the order of the words, so two swapped
    // commands hash differently.
    void Word(uint32_t w) { h = (h ^ w) * 1099511628211ull; }
    void Float(float f) {
        uint32_t w;
        // Hashes the bit pattern, so 0.0 and -0.0 count as different.
        std::memcpy(&w, &f, sizeof w);
        Word(w);
    }
    void Text(const std::string& s) {
        size_t i = 0;
        for (; i + 4 <= s.size(); i += 4) {
            uint32_t w;
            std::memcpy(&w, s.data() + i, 4);
            Word(w);
        }
        // The tail has at most three bytes, leaving the top byte of a little-endian word free for
        // the low byte of the length. "abc" gives 0x03636261. The length also tells apart strings
        // that differ only in trailing zero bytes.
        uint32_t rest = 0;
        std::memcpy(&rest, s.data() + i, s.size() - i);
        Word(rest ^ uint32_t(s.size()) << 24);
    }
};
uint32_t Pack(Rgba c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; }
}  // namespace

uint64_t DrawList::Hash() const {
    Hasher f;
    f.Word(uint32_t(width_));
    f.Word(uint32_t(height_));
    // Hashed as the rounded bytes, so a background change too small to alter a byte leaves the
    // hash alone.
    f.Word(Pack(ToRgba(background_)));
    for (const DrawCmd& c : cmds_) {
        f.Word(uint32_t(c.op) | uint32_t(c.mask) << 8 | uint32_t(c.align) << 16 | uint32_t(c.bold) << 24);
        f.Word(Pack(c.color));
        for (float v : {c.x, c.y, c.w, c.h, c.param, c.scale}) f.Float(v);
        f.Word(c.count);
        // Hashes the characters, not the address, so equal text in another component gives the
        // same value. The pointer must still be valid here.
        if (c.text) f.Text(*c.text);
    }
    for (const platform::Vec2& p : points_) {
        f.Float(p.x);
        f.Float(p.y);
    }
    return f.h;
}

}  // namespace draw
