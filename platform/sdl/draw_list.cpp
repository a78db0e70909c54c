#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl {

using platform::Camera;
using platform::Picture;
using platform::Polyline;
using platform::TextLabel;
using platform::UIImage;
using platform::UIRect;

Rgba ToRgba(platform::Color c, float alpha) {
    auto b = [](float v) { return uint8_t(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

void DrawList::Collect(const platform::GameObject& object) {
    if (!object.ActiveInHierarchy()) return;
    const UIRect* rect = nullptr;
    bool rectLooked = false;
    for (auto& c : object.Components()) {
        const platform::Component* comp = c.get();
        if (!comp->IsActiveAndEnabled()) continue;
        if (auto* p = dynamic_cast<const Picture*>(comp)) {
            items_.push_back({1, p->layer, int(items_.size()), comp});
        } else if (auto* l = dynamic_cast<const Polyline*>(comp)) {
            items_.push_back({1, l->layer, int(items_.size()), comp});
        } else if (dynamic_cast<const UIImage*>(comp) || dynamic_cast<const TextLabel*>(comp)) {
            if (!rectLooked) {
                rect = object.GetComponent<UIRect>();
                rectLooked = true;
            }
            if (rect) items_.push_back({rect->layer < 0 ? 0 : 2, rect->layer, int(items_.size()), comp});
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
    const Camera* camera = Camera::Main();
    static const platform::Color kDefaultBackground = Camera().background;
    background_ = camera ? camera->background : kDefaultBackground;
    for (platform::Scene* scene : {engine.ActiveScene(), engine.PersistentScene()})
        if (scene)
            for (auto& root : scene->Roots()) Collect(*root);
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.seq < b.seq;
    });
    const float uiScale = screen.UIScale();
    for (const Item& item : items_) Emit(item, camera, uiScale);
}

void DrawList::Emit(const Item& item, const Camera* camera, float uiScale) {
    const platform::Component* comp = item.component;
    DrawCmd cmd;
    if (auto* p = dynamic_cast<const Picture*>(comp)) {
        if (!camera || p->color.a <= 0) return;
        float ppu = camera->PixelsPerUnit();
        platform::Vec2 c = camera->WorldToScreen(p->gameObject()->WorldPosition());
        cmd.w = std::fabs(p->size.x) * ppu;
        cmd.h = std::fabs(p->size.y) * ppu;
        if (cmd.w <= 0 || cmd.h <= 0) return;
        cmd.x = c.x - cmd.w * 0.5f;
        cmd.y = c.y - cmd.h * 0.5f;
        cmd.color = ToRgba(p->color);
        float small = std::min(cmd.w, cmd.h);
        switch (p->shape) {
            case platform::Shape::Rect: cmd.op = DrawOp::Rect; break;
            case platform::Shape::Circle: cmd.op = DrawOp::Mask; cmd.mask = Mask::Ellipse; break;
            case platform::Shape::Ring:
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::Ring;
                cmd.param = std::max(1.5f, 0.12f * small);
                break;
            case platform::Shape::RoundedRect:
                cmd.op = DrawOp::Mask;
                cmd.mask = Mask::RoundedRect;
                cmd.param = 0.25f * small;
                break;
            case platform::Shape::Sprite:
                if (p->sprite.empty()) return;
                cmd.op = DrawOp::Sprite;
                cmd.text = &p->sprite;
                break;
        }
    } else if (auto* l = dynamic_cast<const Polyline*>(comp)) {
        if (!camera || l->color.a <= 0 || l->PositionCount() == 0 || l->width <= 0) return;
        cmd.op = DrawOp::Line;
        cmd.color = ToRgba(l->color);
        cmd.param = l->width * camera->PixelsPerUnit();
        cmd.first = uint32_t(points_.size());
        platform::Vec3 origin = l->Space()->WorldPosition();
        for (const platform::Vec3& pt : l->Points()) points_.push_back(camera->WorldToScreen(origin + pt));
        cmd.count = uint32_t(points_.size()) - cmd.first;
    } else {
        const UIRect* rect = comp->gameObject()->GetComponent<UIRect>();
        UIRect::Rect r = rect->ScreenRect();
        if (r.w <= 0 || r.h <= 0) return;
        cmd.x = r.x;
        cmd.y = r.y;
        cmd.w = r.w;
        cmd.h = r.h;
        float alpha = rect->EffectiveAlpha();
        if (auto* img = dynamic_cast<const UIImage*>(comp)) {
            cmd.color = ToRgba(img->color, alpha);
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
            cmd.param = t->fontSize;
            cmd.scale = uiScale;
            cmd.align = t->align;
            cmd.bold = t->bold;
        }
    }
    if (cmd.color.a == 0) return;
    cmds_.push_back(cmd);
}

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Pod(const T& v) {
        Bytes(&v, sizeof v);
    }
};
}  // namespace

uint64_t DrawList::Hash() const {
    Fnv f;
    f.Pod(width_);
    f.Pod(height_);
    Rgba bg = ToRgba(background_);
    f.Pod(bg);
    for (const DrawCmd& c : cmds_) {
        // Field by field: the struct's padding is not part of what is drawn.
        f.Pod(c.op);
        f.Pod(c.mask);
        f.Pod(c.align);
        f.Pod(c.bold);
        f.Pod(c.color);
        float v[] = {c.x, c.y, c.w, c.h, c.param, c.scale};
        f.Bytes(v, sizeof v);
        f.Pod(c.count);
        if (c.text) f.Bytes(c.text->data(), c.text->size());
    }
    f.Bytes(points_.data(), points_.size() * sizeof(platform::Vec2));
    return f.h;
}

}  // namespace sdl
