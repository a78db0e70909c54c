#include "platform/physics.h"

#include <algorithm>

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
CircleCollider2D::~CircleCollider2D() { Remove(this); }

bool CircleCollider2D::Contains(Vec2 world) const {
    Vec3 c = gameObject()->WorldPosition();
    float dx = world.x - c.x, dy = world.y - c.y;
    return dx * dx + dy * dy <= radius * radius;
}

CircleCollider2D* physics2d::OverlapPoint(Vec2 world) {
    CircleCollider2D* best = nullptr;
    float bestD = 0;
    for (CircleCollider2D* c : Registry()) {
        if (!c->IsActiveAndEnabled() || c->gameObject()->IsDestroyed() || !c->Contains(world)) continue;
        Vec3 p = c->gameObject()->WorldPosition();
        float d = (p.x - world.x) * (p.x - world.x) + (p.y - world.y) * (p.y - world.y);
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

}  // namespace platform
