#include "platform/graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
Screen& ScreenOf() {
    static Screen fallback;
    Screen* s = Engine::Current().Service<Screen>();
    return s ? *s : fallback;
}
}  // namespace

Camera* Camera::Main() { return Engine::Current().FindObjectOfType<Camera>(); }

float Camera::PixelsPerUnit() const { return float(ScreenOf().Height()) / (2 * halfHeight); }

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    const Screen& s = ScreenOf();
    float ppu = PixelsPerUnit();
    Vec3 c = gameObject()->WorldPosition();
    return {c.x + (screen.x - s.Width() * 0.5f) / ppu, c.y - (screen.y - s.Height() * 0.5f) / ppu, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    const Screen& s = ScreenOf();
    float ppu = PixelsPerUnit();
    Vec3 c = gameObject()->WorldPosition();
    return {s.Width() * 0.5f + (world.x - c.x) * ppu, s.Height() * 0.5f - (world.y - c.y) * ppu};
}

void Camera::Fit(float w, float h, float margin, float topPx, float bottomPx) {
    const Screen& s = ScreenOf();
    float scale = s.UIScale();
    float freeH = std::max(1.0f, s.Height() - (topPx + bottomPx) * scale);
    float freeW = float(std::max(1, s.Width()));
    // Units per pixel needed in each direction; the larger wins.
    float upp = std::max((w + 2 * margin) / freeW, (h + 2 * margin) / freeH);
    halfHeight = upp * s.Height() * 0.5f;
    // Shift so that the board's centre (the origin) sits in the middle of the free area.
    float shiftPx = (topPx - bottomPx) * scale * 0.5f;
    Vec3 p = gameObject()->LocalPosition();
    gameObject()->SetLocalPosition({p.x, shiftPx * upp, p.z});
}

UIRect::Rect UIRect::ScreenRect() const {
    Rect parent;
    const UIRect* parentRect = nullptr;
    for (GameObject* g = gameObject()->Parent(); g && !parentRect; g = g->Parent())
        parentRect = g->GetComponent<UIRect>();
    const Screen& s = ScreenOf();
    float scale = s.UIScale();
    if (parentRect) {
        parent = parentRect->ScreenRect();
    } else {
        parent = {0, 0, float(s.Width()), float(s.Height())};
    }
    float w = size.x < 0 ? parent.w + size.x * scale : size.x * scale;
    float h = size.y < 0 ? parent.h + size.y * scale : size.y * scale;
    float ax = parent.x + anchor.x * parent.w + offset.x * scale;
    float ay = parent.y + anchor.y * parent.h + offset.y * scale;
    return {ax - pivot.x * w, ay - pivot.y * h, w, h};
}

float UIRect::EffectiveAlpha() const {
    float a = alpha;
    for (GameObject* g = gameObject()->Parent(); g; g = g->Parent())
        if (auto* r = g->GetComponent<UIRect>()) a *= r->alpha;
    return a;
}

std::vector<TextLine> ParseRichText(const std::string& text, float baseSize, bool baseBold) {
    std::vector<TextLine> lines(1);
    std::vector<float> sizes{baseSize};
    std::vector<bool> bolds{baseBold};
    std::string run;
    auto flush = [&] {
        if (!run.empty()) lines.back().push_back({run, sizes.back(), bolds.back()});
        run.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "br" || tag == "br/" || tag == "br /") {
                    flush();
                    lines.emplace_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    flush();
                    char* end = nullptr;
                    float v = std::strtof(tag.c_str() + 5, &end);
                    sizes.push_back(end && end != tag.c_str() + 5 && v > 0 ? v : sizes.back());
                } else if (tag == "/size") {
                    flush();
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (tag == "b") {
                    flush();
                    bolds.push_back(true);
                } else if (tag == "/b") {
                    flush();
                    if (bolds.size() > 1) bolds.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        if (text[i] == '\n') {
            flush();
            lines.emplace_back();
            ++i;
            continue;
        }
        run += text[i++];
    }
    flush();
    return lines;
}

void Animator::SetTrigger(const std::string& name) {
    auto it = states.find(name);
    if (it == states.end()) return;
    auto* rect = gameObject()->GetComponent<UIRect>();
    fromOffset_ = rect ? rect->offset : Vec2{};
    fromAlpha_ = rect ? rect->alpha : 1;
    toOffset_ = it->second.offset;
    toAlpha_ = it->second.alpha;
    duration_ = it->second.duration;
    current_ = name;
    t_ = 0;
    if (duration_ <= 0) {
        t_ = 1;
        if (rect) {
            rect->offset = toOffset_;
            rect->alpha = toAlpha_;
        }
    }
}

void Animator::Update() {
    if (t_ >= 1) return;
    t_ = std::min(1.0f, t_ + UnscaledDeltaTime() / duration_);
    float e = 1 - (1 - t_) * (1 - t_) * (1 - t_);  // ease out
    if (auto* rect = gameObject()->GetComponent<UIRect>()) {
        rect->offset = fromOffset_ + (toOffset_ - fromOffset_) * e;
        rect->alpha = fromAlpha_ + (toAlpha_ - fromAlpha_) * e;
    }
}

namespace {
// UI elements in draw order, topmost last.
template <class T>
std::vector<T*> UiInOrder() {
    auto all = Engine::Current().FindObjectsOfType<T>();
    std::vector<std::pair<int, T*>> keyed;
    for (T* t : all)
        if (t->IsActiveAndEnabled())
            if (auto* r = t->gameObject()->template GetComponent<UIRect>()) keyed.push_back({r->layer, t});
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<T*> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}
}  // namespace

UIImage* UiBlockerAt(Vec2 screen) {
    auto images = UiInOrder<UIImage>();
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        UIImage* img = *it;
        if (!img->blocksTouches) continue;
        auto* r = img->gameObject()->GetComponent<UIRect>();
        if (r->ScreenRect().Contains(screen)) return img;
    }
    return nullptr;
}

Button* ButtonAt(Vec2 screen) {
    // The button must be the topmost blocker there (a panel over a button hides it).
    UIImage* top = UiBlockerAt(screen);
    auto buttons = UiInOrder<Button>();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        Button* b = *it;
        auto* r = b->gameObject()->GetComponent<UIRect>();
        if (!r->ScreenRect().Contains(screen)) continue;
        auto* img = b->gameObject()->GetComponent<UIImage>();
        if (top && img != top) {
            auto* tr = top->gameObject()->GetComponent<UIRect>();
            if (tr->layer > r->layer) return nullptr;
        }
        return b;
    }
    return nullptr;
}

}  // namespace platform
