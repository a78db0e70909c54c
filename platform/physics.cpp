/*
 * Answers point and segment hit tests against circle colliders. Colliders enter a shared registry
 * when enabled and leave it when disabled or destroyed, and both queries scan that registry
 * instead of the scene. The registry holds plain pointers it does not own, so a collider must be
 * removed before its memory goes.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
// Enabled colliders, so that a hit test does not walk the scene.
std::vector<CircleCollider2D*>& Registry() {
    static std::vector<CircleCollider2D*> all;
    return all;
}
void Remove(CircleCollider2D* c) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
}
}  // namespace

void CircleCollider2D::OnEnable() { Registry().push_back(this); }
void CircleCollider2D::OnDisable() { Remove(this); }
// Removing a collider that is not listed does nothing, so this is harmless after OnDisable.
CircleCollider2D::~CircleCollider2D() { Remove(this); }

bool CircleCollider2D::Contains(Vec2 world) const {
    Vec3 c = gameObject()->WorldPosition();
    float dx = world.x - c.x, dy = world.y - c.y;
    // Comparing squares avoids a square root; a point exactly on the edge counts as inside.
    return dx * dx + dy * dy <= radius * radius;
}

CircleCollider2D* physics2d::OverlapPoint(Vec2 world) {
    CircleCollider2D* best = nullptr;
    float bestD = 0;
    for (CircleCollider2D* c : Registry()) {
        if (!c->IsActiveAndEnabled() || c->gameObject()->IsDestroyed() || !c->Contains(world)) continue;
        Vec3 p = c->gameObject()->WorldPosition();
        float d = (p.x - world.x) * (p.x - world.x) + (p.y - world.y) * (p.y - world.y);
        // On equal distances the collider registered earlier wins.
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

std::vector<CircleCollider2D*> physics2d::OverlapSegment(Vec2 from, Vec2 to) {
    struct Entry {
        float t, centreDistance;
        CircleCollider2D* collider;
    };
    std::vector<Entry> entries;
    const Vec2 d = to - from;
    const float a = d.x * d.x + d.y * d.y;
    for (CircleCollider2D* c : Registry()) {
        if (!c->IsActiveAndEnabled() || c->gameObject()->IsDestroyed()) continue;
        const Vec3 p = c->gameObject()->WorldPosition();
        const Vec2 f{from.x - p.x, from.y - p.y};
        // Zero or less means the segment starts inside or on the circle, which leaves t at 0.
        const float outside = f.x * f.x + f.y * f.y - c->radius * c->radius;
        float t = 0;
        if (outside > 0) {
            // Where |from + t d - centre| = radius first, for t in [0, 1].
            if (a == 0) continue;
            const float b = f.x * d.x + f.y * d.y;
            const float disc = b * b - a * outside;
            if (disc < 0) continue;
            // The smaller root is the entry point. From (0,0) to (10,0) with radius 1 at (5,0): a
            // is 100, b is -50, outside is 24, disc is 100, so t is 0.4, at x = 4.
            t = (-b - std::sqrt(disc)) / a;
            if (t < 0 || t > 1) continue;
        }
        entries.push_back({t, f.x * f.x + f.y * f.y, c});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.t != y.t ? x.t < y.t : x.centreDistance < y.centreDistance;
    });
    std::vector<CircleCollider2D*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.collider);
    return out;
}

}  // namespace platform
