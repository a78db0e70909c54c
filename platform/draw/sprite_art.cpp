#include "platform/draw/sprite_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/sprites.h"

namespace draw {
namespace {

constexpr float kPi = 3.14159265f;

struct V {
    float x, y;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator*(V a, float s) { return {a.x * s, a.y * s}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float Len(V a) { return std::sqrt(Dot(a, a)); }

// Signed distances (negative inside), in the units of the icon square (0..1, y down).
float Circle(V p, V c, float r) { return Len(p - c) - r; }
float Capsule(V p, V a, V b, float r) {
    V pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * h) - r;
}
float Box(V p, V lo, V hi, float round = 0) {
    V c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    V q{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
    V m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(m) + std::min(std::max(q.x, q.y), 0.0f) - round;
}
float Polygon(V p, const std::vector<V>& v) {
    float d = Dot(p - v[0], p - v[0]), s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V e = v[j] - v[i], w = p - v[i];
        V b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// An arc of radius r around c from angle a0 to a1 (radians, y down, a1 > a0), stroked 2w wide.
float Arc(V p, V c, float r, float a0, float a1, float w) {
    V q = p - c;
    float t = std::atan2(q.y, q.x);
    while (t < a0) t += 2 * kPi;
    while (t >= a0 + 2 * kPi) t -= 2 * kPi;
    if (t <= a1) return std::fabs(Len(q) - r) - w;
    V e0 = c + V{std::cos(a0), std::sin(a0)} * r, e1 = c + V{std::cos(a1), std::sin(a1)} * r;
    return std::min(Len(p - e0), Len(p - e1)) - w;
}
float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }

constexpr float kStroke = 0.045f;  // half the line width of the line icons

float Speaker(V p) {
    float body = Box(p, {0.14f, 0.38f}, {0.32f, 0.62f}, 0.03f);
    float cone = Polygon(p, {{0.28f, 0.38f}, {0.52f, 0.2f}, {0.52f, 0.8f}, {0.28f, 0.62f}}) - 0.015f;
    return Union(body, cone);
}

float Star(V p) {
    std::vector<V> v;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + float(i) * kPi / 5, r = i % 2 ? 0.17f : 0.4f;
        v.push_back({0.5f + r * std::cos(a), 0.54f + r * std::sin(a)});
    }
    return Polygon(p, v) - 0.02f;
}

using IconFn = float (*)(V);
const std::unordered_map<std::string, IconFn>& Icons() {
    static const std::unordered_map<std::string, IconFn> icons{
        {platform::sprites::kIconBack,
         [](V p) {
             float shaft = Capsule(p, {0.24f, 0.5f}, {0.78f, 0.5f}, kStroke);
             float head = Union(Capsule(p, {0.24f, 0.5f}, {0.46f, 0.28f}, kStroke),
                                Capsule(p, {0.24f, 0.5f}, {0.46f, 0.72f}, kStroke));
             return Union(shaft, head);
         }},
        {platform::sprites::kIconForward,
         [](V p) {
             const V q{1 - p.x, p.y};  // the back arrow, mirrored
             float shaft = Capsule(q, {0.24f, 0.5f}, {0.78f, 0.5f}, kStroke);
             float head = Union(Capsule(q, {0.24f, 0.5f}, {0.46f, 0.28f}, kStroke),
                                Capsule(q, {0.24f, 0.5f}, {0.46f, 0.72f}, kStroke));
             return Union(shaft, head);
         }},
        {platform::sprites::kIconSoundOn,
         [](V p) {
             V c{0.52f, 0.5f};
             float waves = Union(Arc(p, c, 0.14f, -0.8f, 0.8f, kStroke * 0.85f),
                                 Arc(p, c, 0.28f, -0.85f, 0.85f, kStroke * 0.85f));
             return Union(Speaker(p), waves);
         }},
        {platform::sprites::kIconSoundOff,
         [](V p) {
             float cross = Union(Capsule(p, {0.63f, 0.39f}, {0.85f, 0.61f}, kStroke * 0.85f),
                                 Capsule(p, {0.63f, 0.61f}, {0.85f, 0.39f}, kStroke * 0.85f));
             return Union(Speaker(p), cross);
         }},
        {platform::sprites::kIconHelp,
         [](V p) {
             V c{0.5f, 0.35f};
             float hook = Arc(p, c, 0.17f, 160 * kPi / 180, 400 * kPi / 180, kStroke * 1.1f);
             V end = c + V{std::cos(40 * kPi / 180), std::sin(40 * kPi / 180)} * 0.17f;
             float stem = Union(Capsule(p, end, {0.5f, 0.56f}, kStroke * 1.1f),
                                Capsule(p, {0.5f, 0.56f}, {0.5f, 0.62f}, kStroke * 1.1f));
             return Union(Union(hook, stem), Circle(p, {0.5f, 0.8f}, 0.062f));
         }},
        {platform::sprites::kIconHome,
         [](V p) {
             float roof = Polygon(p, {{0.5f, 0.13f}, {0.89f, 0.5f}, {0.11f, 0.5f}}) - 0.02f;
             float body = Box(p, {0.23f, 0.44f}, {0.77f, 0.86f}, 0.03f);
             float door = Box(p, {0.42f, 0.62f}, {0.58f, 0.95f}, 0.02f);
             return Cut(Union(roof, body), door);
         }},
        {platform::sprites::kIconPlay,
         [](V p) {
             return Polygon(p, {{0.34f, 0.22f}, {0.8f, 0.5f}, {0.34f, 0.78f}}) - 0.05f;
         }},
        {platform::sprites::kIconClose,
         [](V p) {
             return Union(Capsule(p, {0.27f, 0.27f}, {0.73f, 0.73f}, kStroke),
                          Capsule(p, {0.27f, 0.73f}, {0.73f, 0.27f}, kStroke));
         }},
        {platform::sprites::kIconLock,
         [](V p) {
             float body = Box(p, {0.24f, 0.45f}, {0.76f, 0.86f}, 0.06f);
             V c{0.5f, 0.37f};
             float shackle = Union(Arc(p, c, 0.16f, kPi, 2 * kPi, kStroke),
                                   Union(Capsule(p, {0.34f, 0.37f}, {0.34f, 0.47f}, kStroke),
                                         Capsule(p, {0.66f, 0.37f}, {0.66f, 0.47f}, kStroke)));
             float hole = Union(Circle(p, {0.5f, 0.61f}, 0.055f), Box(p, {0.48f, 0.61f}, {0.52f, 0.74f}));
             return Cut(Union(body, shackle), hole);
         }},
        {platform::sprites::kIconStar, Star},
        {platform::sprites::kIconGrid,
         [](V p) {
             float d = 1e9f;
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c) {
                     V lo{0.17f + 0.24f * float(c), 0.17f + 0.24f * float(r)};
                     d = Union(d, Box(p, lo, lo + V{0.18f, 0.18f}, 0.04f));
                 }
             return d;
         }},
        {platform::sprites::kIconSettings,
         [](V p) {
             V q = p - V{0.5f, 0.5f};
             float a = std::atan2(q.y, q.x), r = Len(q);
             // Eight teeth: the rim's radius steps between 0.31 and 0.4, softened.
             float tooth = std::clamp(std::cos(a * 8.0f) * 2.2f + 0.4f, -1.0f, 1.0f) * 0.5f + 0.5f;
             float wheel = r - (0.31f + 0.09f * tooth);
             return Cut(wheel, Circle(p, {0.5f, 0.5f}, 0.13f));
         }},
        {platform::sprites::kIconCheck,
         [](V p) {
             return Union(Capsule(p, {0.22f, 0.52f}, {0.42f, 0.72f}, kStroke * 1.4f),
                          Capsule(p, {0.42f, 0.72f}, {0.8f, 0.3f}, kStroke * 1.4f));
         }},
        {platform::sprites::kIconShowControls,
         [](V p) {
             return Union(Capsule(p, {0.27f, 0.3f}, {0.73f, 0.3f}, kStroke),
                          Union(Capsule(p, {0.27f, 0.5f}, {0.73f, 0.5f}, kStroke),
                                Capsule(p, {0.27f, 0.7f}, {0.73f, 0.7f}, kStroke)));
         }},
    };
    return icons;
}

// The byte nearest to v * 255, halves to even as std::lrint rounds, without a library call for
// every channel of every pixel: adding 2^23 leaves a float no fraction bits. Its own statement,
// so that the product is rounded before the sum (never fused).
uint8_t Byte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(scaled > 0)) return 0;  // and NaN
    constexpr float kShift = 8388608.0f;
    return uint8_t(int((scaled + kShift) - kShift));
}

void DrawIcon(IconFn fn, Image& img) {
    // Drawn in the centred square, so that the icon keeps its shape in any rectangle.
    float side = float(std::min(img.width, img.height));
    float ox = (float(img.width) - side) * 0.5f, oy = (float(img.height) - side) * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            V p{(float(x) + 0.5f - ox) / side, (float(y) + 0.5f - oy) / side};
            float cover = std::clamp(0.5f - fn(p) * side, 0.0f, 1.0f);
            uint8_t* px = img.At(x, y);
            px[0] = px[1] = px[2] = 255;
            px[3] = Byte(cover);
        }
}

void DrawGlow(Image& img) {
    float cx = float(img.width) * 0.5f, cy = float(img.height) * 0.5f, r = std::min(cx, cy);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float dx = (float(x) + 0.5f - cx) / r, dy = (float(y) + 0.5f - cy) / r;
            float r2 = dx * dx + dy * dy;
            float a = r2 >= 1 ? 0.0f : std::exp(-3.5f * r2) * (1 - r2);
            uint8_t* px = img.At(x, y);
            px[0] = px[1] = px[2] = 255;
            px[3] = Byte(a);
        }
}

// Backgrounds: a colour at (u, v) in 0..1 (v down); `aspect` is width / height, for shapes
// that should stay round.
struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Hex(unsigned h) { return {float((h >> 16) & 0xff) / 255, float((h >> 8) & 0xff) / 255, float(h & 0xff) / 255}; }
Rgb Lift(Rgb c, float k, Rgb tint = {1, 1, 1}) { return {c.r + k * tint.r, c.g + k * tint.g, c.b + k * tint.b}; }
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float SoftSpot(float x, float y, float cx, float cy, float r) {
    float d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
    return std::exp(-d2 * 2.0f);
}

using BackgroundFn = std::function<Rgb(float u, float v, float aspect)>;
const std::unordered_map<std::string, BackgroundFn>& Backgrounds() {
    static const std::unordered_map<std::string, BackgroundFn> all{
        {platform::sprites::kBg0,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0x33507a), Hex(0x1a2440), Smooth(v));
             float x = u * a;
             float glow = SoftSpot(x, v, 0.2f * a, 0.14f, 0.35f) + 0.8f * SoftSpot(x, v, 0.85f * a, 0.42f, 0.3f) +
                          0.7f * SoftSpot(x, v, 0.3f * a, 0.82f, 0.32f);
             return Lift(c, 0.045f * glow, Hex(0x9fc4ff));
         }},
        {platform::sprites::kBg1,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0x1f5a60), Hex(0x0e2b33), Smooth(v));
             float wave = std::sin(2 * kPi * (v * 3.2f + 0.12f * std::sin(2 * kPi * u * a * 0.9f)));
             return Lift(c, 0.022f * wave, Hex(0xa8f0e8));
         }},
        {platform::sprites::kBg2,
         [](float u, float v, float a) {
             float x = (u - 0.5f) * a, y = v - 0.3f;
             float d = std::sqrt(x * x + y * y);
             Rgb c = Mix(Hex(0x5a3d6e), Hex(0x22192f), Smooth(d / 0.85f));
             return c;
         }},
        {platform::sprites::kBg3,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0x2c4a3c), Hex(0x13231c), Smooth(v));
             float band = std::sin(2 * kPi * (u * a + v) * 2.2f);
             return Lift(c, 0.018f * band, Hex(0xc8f0d0));
         }},
        {platform::sprites::kBg4,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0x3a2833), Hex(0x5a3a47), Smooth(v));
             float x = (u - 0.5f) * a, y = v - 1.15f;
             float ring = std::sin(2 * kPi * std::sqrt(x * x + y * y) * 3.5f);
             return Lift(c, 0.02f * ring, Hex(0xffd0dc));
         }},
        {platform::sprites::kBg5,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0x2a2e5c), Hex(0x14162c), Smooth(v));
             float x = u * a;
             float glow = SoftSpot(x, v, 0.75f * a, 0.2f, 0.28f) + 0.9f * SoftSpot(x, v, 0.15f * a, 0.55f, 0.3f) +
                          0.6f * SoftSpot(x, v, 0.6f * a, 0.9f, 0.25f);
             return Lift(c, 0.04f * glow, Hex(0xc0b8ff));
         }},
        {platform::sprites::kBgLight0,
         [](float u, float v, float a) {
             Rgb c = Mix(Hex(0xf4f7fd), Hex(0xdfe6f3), Smooth(v));
             float x = u * a;
             return Lift(c, -0.02f * SoftSpot(x, v, 0.8f * a, 0.7f, 0.4f), Hex(0x90a8d0));
         }},
        {platform::sprites::kBgLight1,
         [](float u, float v, float a) {
             float x = (u - 0.5f) * a, y = v - 0.3f;
             return Mix(Hex(0xfaf6ee), Hex(0xe9e2d4), Smooth(std::sqrt(x * x + y * y) / 0.9f));
         }},
    };
    return all;
}

// The dither of a pixel: a hash of its place, to one of 65536 steps, each step's value worked out
// once (the same sums as per pixel, so the same bytes).
uint32_t NoiseStep(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 0xffff;
}
const std::vector<float>& Dither() {
    static const std::vector<float> table = [] {
        std::vector<float> t(0x10000);
        for (uint32_t k = 0; k < t.size(); ++k) t[k] = (float(k) / 65535.0f - 0.5f) / 255.0f;
        return t;
    }();
    return table;
}

void DrawBackground(const BackgroundFn& fn, Image& img) {
    // The pictures are soft: work them out on a coarse grid, blend up, and dither so that
    // the slow gradients show no bands.
    const int step = 4;
    const int gw = img.width / step + 2, gh = img.height / step + 2;
    const float aspect = float(img.width) / float(img.height);
    std::vector<Rgb> grid(size_t(gw) * size_t(gh));
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i)
            grid[size_t(j) * size_t(gw) + size_t(i)] =
                fn(float(i * step) / float(img.width), float(j * step) / float(img.height), aspect);
    // Across first: each grid row blended across once for every column (rows of pixels between
    // the same two grid rows share them), then down per pixel.
    std::vector<int> column(size_t(img.width));
    std::vector<float> across(size_t(img.width));
    for (int x = 0; x < img.width; ++x) {
        float fx = (float(x) + 0.5f) / step;
        column[size_t(x)] = std::min(int(fx), gw - 2);
        across[size_t(x)] = fx - float(column[size_t(x)]);
    }
    std::vector<Rgb> upper(size_t(img.width)), lower(size_t(img.width));
    auto blendRow = [&](int j, std::vector<Rgb>& out) {
        const Rgb* row = &grid[size_t(j) * size_t(gw)];
        for (int x = 0; x < img.width; ++x) {
            const Rgb* g = row + column[size_t(x)];
            out[size_t(x)] = Mix(g[0], g[1], across[size_t(x)]);
        }
    };
    const std::vector<float>& dither = Dither();
    int blended = -1;
    for (int y = 0; y < img.height; ++y) {
        float fy = (float(y) + 0.5f) / step;
        int j = std::min(int(fy), gh - 2);
        float ty = fy - float(j);
        if (j != blended) {
            if (j == blended + 1 && blended >= 0) {
                std::swap(upper, lower);
            } else {
                blendRow(j, upper);
            }
            blendRow(j + 1, lower);
            blended = j;
        }
        uint8_t* px = img.At(0, y);
        for (int x = 0; x < img.width; ++x, px += 4) {
            Rgb c = Mix(upper[size_t(x)], lower[size_t(x)], ty);
            float n = dither[NoiseStep(x, y)];
            px[0] = Byte(c.r + n);
            px[1] = Byte(c.g + n);
            px[2] = Byte(c.b + n);
            px[3] = 255;
        }
    }
}

}  // namespace

bool IsKnownSprite(const std::string& name) {
    return name == platform::sprites::kDotGlow || Icons().count(name) || Backgrounds().count(name);
}

bool DrawSprite(const std::string& name, int width, int height, Image& out) {
    out = {};
    if (width < 1 || height < 1 || !IsKnownSprite(name)) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (name == platform::sprites::kDotGlow)
        DrawGlow(out);
    else if (auto it = Icons().find(name); it != Icons().end())
        DrawIcon(it->second, out);
    else
        DrawBackground(Backgrounds().at(name), out);
    return true;
}

Image DrawMask(Mask mask, int width, int height, float param) {
    Image img;
    img.width = std::max(1, width);
    img.height = std::max(1, height);
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 255);
    const float cx = float(img.width) * 0.5f, cy = float(img.height) * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            V p{float(x) + 0.5f - cx, float(y) + 0.5f - cy};
            float d;
            if (mask == Mask::RoundedRect) {
                float r = std::clamp(param, 0.0f, std::min(cx, cy));
                d = Box(p, {-cx, -cy}, {cx, cy}, r);
            } else {
                // Ellipse distance, close enough near the edge (exact for circles).
                float k0 = Len({p.x / cx, p.y / cy}), k1 = Len({p.x / (cx * cx), p.y / (cy * cy)});
                d = k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(cx, cy);
                if (mask == Mask::Ring) d = std::max(d, -(d + param));
            }
            img.At(x, y)[3] = Byte(0.5f - d);
        }
    return img;
}

}  // namespace draw
